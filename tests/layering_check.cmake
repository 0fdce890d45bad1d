# The layering check: every #include "folder/..." in src/ names the
# includer's own folder or one below it in src/LAYERS (a quoted include
# that names no folder of src/LAYERS, such as "../model/x.h" or a bare
# "x.h", could hide an upward one and is refused too), the Maya API is
# included by src/plugin alone, the stand-in's host-only header
# (<mayahost/...>) by no file of src/, no file declares a class of the Maya
# API itself (class MObject;), and the system headers that belong to the OS
# layer are included by src/os alone. Inside src/os, the Windows half
# (files named *_win.*) includes no POSIX header, the POSIX half (*_posix.*)
# no Windows header, and the shared files neither, so that each half builds
# where the other cannot. Header names are compared in lower case, as
# Windows file systems do. A tool of tools/ includes src/ and its own folder
# only. The public C API's header (<zx/...>) is included by src/api
# alone. The library writes nothing to the console itself: no file of src/
# but the log sink (util/zx_log.cc) calls printf, puts, fwrite and their
# kin or names stdout, stderr, std::cout or std::cerr (snprintf, which
# writes into memory, is no console write). Prints file:line: for each
# breach and fails when there is one.
#
#   cmake -DZX_SOURCE_DIR=<repository> -P tests/layering_check.cmake
if(NOT ZX_SOURCE_DIR)
  message(FATAL_ERROR "set ZX_SOURCE_DIR to the repository")
endif()
set(src "${ZX_SOURCE_DIR}/src")

# Floors from src/LAYERS: a number per folder, lowest first.
file(STRINGS "${src}/LAYERS" layer_lines)
set(floor 0)
set(known_folders "")
foreach(line IN LISTS layer_lines)
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  string(REPLACE " " ";" names "${line}")
  foreach(name IN LISTS names)
    if(NOT name STREQUAL "")
      set(floor_of_${name} ${floor})
      list(APPEND known_folders ${name})
    endif()
  endforeach()
  math(EXPR floor "${floor} + 1")
endforeach()

# The system headers that only the OS layer may include: the POSIX ones and
# the Windows ones (and the OS layer's own Windows header, os/zx_os_win.h).
set(posix_headers
  "unistd\\.h" "sys/" "pwd\\.h" "grp\\.h" "netdb\\.h" "arpa/" "netinet/" "net/" "netpacket/"
  "ifaddrs\\.h" "fcntl\\.h" "dirent\\.h" "poll\\.h" "signal\\.h" "dlfcn\\.h")
set(windows_headers
  "windows\\.h" "win[a-z0-9]*\\.h" "ws2[a-z0-9]*\\.h" "iphlpapi\\.h" "shlobj\\.h" "shellapi\\.h"
  "ntsecapi\\.h" "versionhelpers\\.h" "lm\\.h" "io\\.h" "direct\\.h" "process\\.h")
list(JOIN posix_headers "|" posix_pattern)
list(JOIN windows_headers "|" windows_pattern)

set(breaches 0)
file(GLOB_RECURSE sources RELATIVE "${src}" "${src}/*.h" "${src}/*.cc")
list(SORT sources)
foreach(rel IN LISTS sources)
  string(REGEX MATCH "^[^/]+" folder "${rel}")
  if(NOT DEFINED floor_of_${folder})
    message("src/${rel}:1: folder ${folder} is not named in src/LAYERS")
    math(EXPR breaches "${breaches} + 1")
    continue()
  endif()
  file(STRINGS "${src}/${rel}" lines)
  set(lineno 0)
  foreach(line IN LISTS lines)
    math(EXPR lineno "${lineno} + 1")
    # The Maya API's classes live in its versioned namespace: a class of
    # our own by one of their names would be a different class.
    if(line MATCHES "^[ \t]*(class|struct)[ \t]+(M[A-Z][A-Za-z0-9_]*)[ \t]*;")
      message("src/${rel}:${lineno}: ${folder} declares ${CMAKE_MATCH_2} itself; include its Maya header")
      math(EXPR breaches "${breaches} + 1")
      continue()
    endif()
    # Console writes, outside the log sink: the code before any "//".
    if(NOT rel STREQUAL "util/zx_log.cc")
      string(REGEX REPLACE "//.*$" "" code "${line}")
      if(code MATCHES "(^|[^A-Za-z0-9_])(printf|fprintf|vprintf|vfprintf|puts|fputs|fputc|putchar|putc|fwrite|perror|stdout|stderr|std::cout|std::cerr|std::clog)([^A-Za-z0-9_]|$)")
        message("src/${rel}:${lineno}: ${folder} writes to the console itself (${CMAKE_MATCH_2}); write through the log sink")
        math(EXPR breaches "${breaches} + 1")
      endif()
    endif()
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<zx/" AND NOT folder STREQUAL "api")
      message("src/${rel}:${lineno}: ${folder} includes the public C API's header, which src/api alone implements")
      math(EXPR breaches "${breaches} + 1")
    endif()
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]")
      continue()
    endif()
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"")
      set(target "")
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^/\"]+)/")
        set(target "${CMAKE_MATCH_1}")
      endif()
      if(NOT DEFINED floor_of_${target})
        string(REGEX MATCH "\"[^\"]*\"" header "${line}")
        message("src/${rel}:${lineno}: ${folder} includes ${header}, which names no folder of src/LAYERS")
        math(EXPR breaches "${breaches} + 1")
      elseif(NOT target STREQUAL folder)
        if(floor_of_${target} GREATER floor_of_${folder})
          message("src/${rel}:${lineno}: ${folder} includes ${target}")
          math(EXPR breaches "${breaches} + 1")
        elseif(floor_of_${target} EQUAL floor_of_${folder})
          message("src/${rel}:${lineno}: ${folder} includes ${target} on its own floor")
          math(EXPR breaches "${breaches} + 1")
        endif()
      endif()
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<mayahost/")
      message("src/${rel}:${lineno}: ${folder} includes the stand-in's host-only header")
      math(EXPR breaches "${breaches} + 1")
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<maya/")
      if(NOT folder STREQUAL "plugin")
        message("src/${rel}:${lineno}: ${folder} includes the Maya API")
        math(EXPR breaches "${breaches} + 1")
      endif()
    endif()
    # The system headers: by the OS layer's halves alone.
    string(TOLOWER "${line}" lower)
    set(family "")
    if(lower MATCHES "^[ \t]*#[ \t]*include[ \t]*<(${posix_pattern})")
      set(family POSIX)
    elseif(lower MATCHES "^[ \t]*#[ \t]*include[ \t]*(<(${windows_pattern})|\"os/zx_os_win\\.h\")")
      set(family Windows)
    endif()
    if(family)
      string(REGEX MATCH "[<\"][^>\"]*[>\"]" header "${line}")
      set(half "")
      if(rel MATCHES "_win\\.[a-z]+$")
        set(half Windows)
      elseif(rel MATCHES "_posix\\.[a-z]+$")
        set(half POSIX)
      endif()
      if(NOT folder STREQUAL "os")
        message("src/${rel}:${lineno}: ${folder} includes the system header ${header}")
        math(EXPR breaches "${breaches} + 1")
      elseif(NOT half STREQUAL family)
        set(suffix posix)
        if(family STREQUAL "Windows")
          set(suffix win)
        endif()
        message("src/${rel}:${lineno}: ${header} belongs to the ${family} half of src/os (files named *_${suffix}.*)")
        math(EXPR breaches "${breaches} + 1")
      endif()
    endif()
  endforeach()
endforeach()

# tools/: a tool includes src/ (by the folders of src/LAYERS) and its own
# folder, never another tool (a quoted include must name a file of src/ or
# of the tool's own folder). src/ cannot include a tool: "tools/..." and
# bare names are refused above.
set(tools "${ZX_SOURCE_DIR}/tools")
set(tool_files_checked 0)
file(GLOB tool_names RELATIVE "${tools}" "${tools}/*")
list(SORT tool_names)
foreach(tool IN LISTS tool_names)
  if(NOT IS_DIRECTORY "${tools}/${tool}")
    continue()
  endif()
  file(GLOB_RECURSE tool_sources RELATIVE "${tools}/${tool}" "${tools}/${tool}/*.h" "${tools}/${tool}/*.cc")
  list(SORT tool_sources)
  foreach(rel IN LISTS tool_sources)
    math(EXPR tool_files_checked "${tool_files_checked} + 1")
    file(STRINGS "${tools}/${tool}/${rel}" lines)
    set(lineno 0)
    foreach(line IN LISTS lines)
      math(EXPR lineno "${lineno} + 1")
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
        continue()
      endif()
      set(header "${CMAKE_MATCH_1}")
      set(target "")
      if(header MATCHES "^([^/]+)/")
        set(target "${CMAKE_MATCH_1}")
      endif()
      if(EXISTS "${tools}/${tool}/${header}" AND NOT header MATCHES "\\.\\.")
        continue()
      endif()
      if(DEFINED floor_of_${target} AND EXISTS "${src}/${header}" AND NOT header MATCHES "\\.\\.")
        continue()
      endif()
      message("tools/${tool}/${rel}:${lineno}: ${tool} includes \"${header}\", which is neither in src/ nor in its own folder")
      math(EXPR breaches "${breaches} + 1")
    endforeach()
  endforeach()
endforeach()

if(breaches GREATER 0)
  message(FATAL_ERROR "${breaches} include(s) break the layers of src/LAYERS or the tools' bounds")
endif()
list(LENGTH sources checked)
message("layers hold: ${checked} files of src/ and ${tool_files_checked} of tools/ checked")
