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
#
# A Windows module (zx.mll) is read with the toolchain's objdump instead: its
# export table (names demangled with the toolchain's c++filt), and its
# imports, which must name no DLL of the compiler's runtime (that runtime is
# linked in, so nothing has to travel with it).
#
#   cmake -DZX_OBJDUMP=<objdump> -DZX_CXXFILT=<c++filt> -DZX_BUILD=... -DZX_PREFIX=... -P tests/exports_check.cmake
if(NOT (ZX_NM OR (ZX_OBJDUMP AND ZX_CXXFILT)) OR NOT ZX_BUILD OR NOT ZX_PREFIX)
  message(FATAL_ERROR "set ZX_NM (or ZX_OBJDUMP and ZX_CXXFILT), ZX_BUILD and ZX_PREFIX")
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

if(ZX_OBJDUMP)
  execute_process(COMMAND ${ZX_OBJDUMP} -p ${module} OUTPUT_VARIABLE dump RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ZX_OBJDUMP} failed on ${module}: ${err}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
  foreach(import IN LISTS imports)
    string(TOLOWER "${import}" lower)
    if(lower MATCHES "libstdc|libgcc|libwinpthread")
      message(FATAL_ERROR "${module} needs the compiler's runtime beside it: ${import}")
    endif()
  endforeach()
  # The names of the export table: the lines "[   n] name" after its heading.
  string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n([^\n]+\n)*" table "${dump}")
  string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" entries "${table}")
  set(raw "")
  set(names "")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^\\[ *[0-9]+\\] " "" name "${entry}")
    list(APPEND raw "${name}")
    string(APPEND names "${name}\n")
  endforeach()
  # c++filt answers one line per name, in order.
  file(WRITE "${ZX_PREFIX}/exports.txt" "${names}")
  execute_process(COMMAND ${ZX_CXXFILT} INPUT_FILE "${ZX_PREFIX}/exports.txt" OUTPUT_VARIABLE shown_names
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ZX_CXXFILT} failed")
  endif()
  string(REGEX REPLACE "\n$" "" shown_names "${shown_names}")
  string(REPLACE "\n" ";" demangled "${shown_names}")
else()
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
endif()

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
