# The formatting check: every C++ source of the repository reads as
# clang-format (with the root .clang-format) would write it. Prints each file
# that differs and fails when there is one; passes with a note when
# clang-format is not installed.
#
#   cmake -DZX_SOURCE_DIR=<repository> [-DZX_CLANG_FORMAT=<program>] -P tests/formatting_check.cmake
if(NOT ZX_SOURCE_DIR)
  message(FATAL_ERROR "set ZX_SOURCE_DIR to the repository")
endif()
if(NOT ZX_CLANG_FORMAT)
  find_program(ZX_CLANG_FORMAT NAMES clang-format clang-format-14 clang-format-15 clang-format-16)
endif()
if(NOT ZX_CLANG_FORMAT)
  message("clang-format is not installed: formatting not checked")
  return()
endif()

set(sources "")
foreach(folder src tests tools bench fuzz platform examples python)
  file(GLOB_RECURSE found "${ZX_SOURCE_DIR}/${folder}/*.h" "${ZX_SOURCE_DIR}/${folder}/*.cc"
       "${ZX_SOURCE_DIR}/${folder}/*.cpp")
  list(APPEND sources ${found})
endforeach()
list(SORT sources)

set(unformatted 0)
foreach(file IN LISTS sources)
  execute_process(COMMAND "${ZX_CLANG_FORMAT}" --dry-run --Werror "--style=file" "${file}"
                  WORKING_DIRECTORY "${ZX_SOURCE_DIR}"
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    file(RELATIVE_PATH rel "${ZX_SOURCE_DIR}" "${file}")
    string(REGEX MATCH "[^\n]*:[0-9]+:[0-9]+:" where "${err}")
    message("${rel}: not formatted (${where} first difference); run clang-format -i ${rel}")
    math(EXPR unformatted "${unformatted} + 1")
  endif()
endforeach()
list(LENGTH sources total)
if(unformatted GREATER 0)
  message(FATAL_ERROR "${unformatted} of ${total} files are not formatted")
endif()
message("${total} files formatted")
