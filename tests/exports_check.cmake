# The installed plug-in module exports its entry points and nothing else:
# any other dynamic symbol could clash with the host's own or another
# plug-in's inside the host's process. Installs the build into a fresh
# folder, finds the plug-in where the Maya module layout puts it, lists its
# defined dynamic symbols with nm, and fails, naming each, on anything but
#   initializePlugin(<API namespace>::MObject)     (C++ names, as MFnPlugin.h
#   uninitializePlugin(<API namespace>::MObject)    declares them)
#   MApiVersion
# and on any of the three missing.
#
#   cmake -DZX_NM=<nm> -DZX_BUILD=<build folder> -DZX_PREFIX=<scratch folder> -P tests/exports_check.cmake
if(NOT ZX_NM OR NOT ZX_BUILD OR NOT ZX_PREFIX)
  message(FATAL_ERROR "set ZX_NM, ZX_BUILD and ZX_PREFIX")
endif()
file(REMOVE_RECURSE "${ZX_PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install ${ZX_BUILD} --prefix ${ZX_PREFIX}
                OUTPUT_QUIET RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "installing ${ZX_BUILD} failed: ${err}")
endif()
file(GLOB module "${ZX_PREFIX}/zx/plug-ins/zx.*")
if(NOT module)
  message(FATAL_ERROR "no plug-in in ${ZX_PREFIX}/zx/plug-ins")
endif()

# nm in symbol table order, once as exported and once demangled: the rows
# pair up.
foreach(form raw demangled)
  set(flags -D --defined-only --no-sort --format=posix)
  if(form STREQUAL "demangled")
    list(APPEND flags --demangle)
  endif()
  execute_process(COMMAND ${ZX_NM} ${flags} ${module} OUTPUT_VARIABLE listing RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ZX_NM} failed on ${module}: ${err}")
  endif()
  string(REPLACE "\n" ";" rows "${listing}")
  set(${form} "")
  foreach(row IN LISTS rows)
    # A demangled name holds blanks only inside its parentheses; the type
    # letter and the address follow the last ") " or the first blank.
    if(row MATCHES "^(.*\\)|[^ ]+) [A-Za-z] ")
      list(APPEND ${form} "${CMAKE_MATCH_1}")
    endif()
  endforeach()
endforeach()

set(found_init OFF)
set(found_fini OFF)
set(found_api OFF)
set(extra "")
set(i 0)
foreach(name IN LISTS raw)
  list(GET demangled ${i} shown)
  math(EXPR i "${i} + 1")
  if(name STREQUAL "MApiVersion")
    set(found_api ON)
  elseif(name MATCHES "^_Z" AND shown MATCHES "^initializePlugin\\(([A-Za-z0-9_]+::)*MObject\\)$")
    set(found_init ON)
  elseif(name MATCHES "^_Z" AND shown MATCHES "^uninitializePlugin\\(([A-Za-z0-9_]+::)*MObject\\)$")
    set(found_fini ON)
  else()
    list(APPEND extra "${shown}")
  endif()
endforeach()
foreach(what init fini api)
  if(NOT found_${what})
    message(FATAL_ERROR "${module} does not export ${what} as declared (exports: ${demangled})")
  endif()
endforeach()
if(extra)
  list(LENGTH extra n)
  list(SUBLIST extra 0 20 shown)
  list(JOIN shown "\n  " shown_text)
  message(FATAL_ERROR "${module} exports ${n} symbol(s) besides its entry points:\n  ${shown_text}")
endif()
file(REMOVE_RECURSE "${ZX_PREFIX}")
message("exports hold: ${demangled}")
