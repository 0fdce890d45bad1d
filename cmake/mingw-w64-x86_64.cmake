# Cross-builds for 64-bit Windows with Debian's mingw-w64 (the POSIX thread
# model, so std::thread and std::mutex work). The runtime is linked
# statically: zx.mll and the programs load without mingw's DLLs beside them.
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# ZX_WINDOWS_DEPS (default: <build folder>/deps) is where scripts/windows.sh
# installs Expat and GoogleTest built with this same toolchain.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZX_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZX_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZX_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZX_MINGW_TRIPLE}-windres)

if(NOT ZX_WINDOWS_DEPS)
  set(ZX_WINDOWS_DEPS "${CMAKE_BINARY_DIR}/deps")
endif()
set(ZX_WINDOWS_DEPS "${ZX_WINDOWS_DEPS}" CACHE PATH "Expat and GoogleTest built for Windows")

set(CMAKE_FIND_ROOT_PATH /usr/${ZX_MINGW_TRIPLE} "${ZX_WINDOWS_DEPS}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# zlib as a static library, so no zlib1.dll has to travel with the plug-in.
set(ZLIB_USE_STATIC_LIBS ON)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Test programs run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
