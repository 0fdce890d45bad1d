# Every test of the build carries a label (tests/CMakeLists.txt says which
# and what for): lists the tests that have none of them and fails naming
# each. Runs ctest -N in the build folder, which discovers the GoogleTest
# cases as a run would.
#
# With ZX_EVERY_TEST_LABEL set (the Windows build: "windows"), every test
# must carry that label as well.
#
#   cmake -DZX_CTEST=<ctest> -DZX_BUILD=<build folder> [-DZX_EVERY_TEST_LABEL=<label>]
#         -P tests/labels_check.cmake
if(NOT ZX_CTEST OR NOT ZX_BUILD)
  message(FATAL_ERROR "set ZX_CTEST and ZX_BUILD")
endif()
execute_process(COMMAND ${ZX_CTEST} -N -LE "^(unit|mel|e2e|python|cli|windows|fuzz|slow)$"
                WORKING_DIRECTORY ${ZX_BUILD} OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ctest -N failed in ${ZX_BUILD}")
endif()
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]+" unlabelled "${listing}")
list(LENGTH unlabelled count)
if(count GREATER 0)
  foreach(test IN LISTS unlabelled)
    message("${test}: no label")
  endforeach()
  message(FATAL_ERROR "${count} test(s) without a label")
endif()
if(ZX_EVERY_TEST_LABEL)
  execute_process(COMMAND ${ZX_CTEST} -N -LE "^${ZX_EVERY_TEST_LABEL}$"
                  WORKING_DIRECTORY ${ZX_BUILD} OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
  string(REGEX MATCHALL "Test +#[0-9]+: [^\n]+" missing "${listing}")
  list(LENGTH missing count)
  if(count GREATER 0)
    foreach(test IN LISTS missing)
      message("${test}: no label ${ZX_EVERY_TEST_LABEL}")
    endforeach()
    message(FATAL_ERROR "${count} test(s) without the label ${ZX_EVERY_TEST_LABEL}")
  endif()
endif()
string(REGEX MATCH "Total Tests: ([0-9]+)" total "${listing}")
message("every test has a label")
