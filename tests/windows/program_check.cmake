# Runs one Windows program under the emulator and checks both its exit
# status and its standard output (CR-LF line ends read as LF).
#
#   cmake -DZX_EMULATOR=wine "-DZX_COMMAND=prog.exe;arg;..." -DZX_STATUS=0 -DZX_EXPECT=<regex> -P program_check.cmake
#
# The test fails, showing what the program printed, when the status differs
# or the output does not match ZX_EXPECT.
if(NOT ZX_COMMAND OR NOT DEFINED ZX_STATUS OR NOT DEFINED ZX_EXPECT)
  message(FATAL_ERROR "set ZX_COMMAND, ZX_STATUS and ZX_EXPECT")
endif()
execute_process(COMMAND ${ZX_EMULATOR} ${ZX_COMMAND} RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE err TIMEOUT 120)
string(REPLACE "\r\n" "\n" out "${out}")
if(NOT status STREQUAL "${ZX_STATUS}")
  message(FATAL_ERROR "exit status ${status}, expected ${ZX_STATUS}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(NOT out MATCHES "${ZX_EXPECT}")
  message(FATAL_ERROR "stdout does not match ${ZX_EXPECT}:\n${out}\nstderr:\n${err}")
endif()
message(STATUS "ok:\n${out}")
