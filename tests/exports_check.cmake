# The plug-in module exports its entry points and nothing else: any other
# dynamic symbol could clash with the host's own or another plug-in's inside
# the host's process. Lists the module's defined dynamic symbols with nm and
# fails, naming each, on anything outside the allowed list.
#
#   cmake -DZX_NM=<nm> -DZX_MODULE=<zx.so> -P tests/exports_check.cmake
#
# A Windows module (zx.mll) is read with the toolchain's objdump instead: its
# export table, and its imports, which must name no DLL of the compiler's
# runtime (that runtime is linked in, so nothing has to travel with it).
#
#   cmake -DZX_OBJDUMP=<objdump> -DZX_MODULE=<zx.mll> -P tests/exports_check.cmake
set(allowed initializePlugin uninitializePlugin MApiVersion)
if(NOT (ZX_NM OR ZX_OBJDUMP) OR NOT ZX_MODULE)
  message(FATAL_ERROR "set ZX_NM (or ZX_OBJDUMP) and ZX_MODULE")
endif()
if(ZX_OBJDUMP)
  execute_process(COMMAND ${ZX_OBJDUMP} -p ${ZX_MODULE} OUTPUT_VARIABLE dump RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ZX_OBJDUMP} failed on ${ZX_MODULE}: ${err}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
  foreach(import IN LISTS imports)
    string(TOLOWER "${import}" lower)
    if(lower MATCHES "libstdc|libgcc|libwinpthread")
      message(FATAL_ERROR "${ZX_MODULE} needs the compiler's runtime beside it: ${import}")
    endif()
  endforeach()
  # The names of the export table: the lines "[   n] name" after its heading.
  string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n([^\n]+\n)*" table "${dump}")
  string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" entries "${table}")
  set(listing "")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^\\[ *[0-9]+\\] " "" name "${entry}")
    string(APPEND listing "${name}\n")
  endforeach()
else()
  execute_process(COMMAND ${ZX_NM} -D --defined-only --format=posix ${ZX_MODULE}
                  OUTPUT_VARIABLE listing RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ZX_NM} failed on ${ZX_MODULE}: ${err}")
  endif()
endif()
string(REPLACE "\n" ";" rows "${listing}")
set(found "")
set(extra "")
foreach(row IN LISTS rows)
  if(row STREQUAL "")
    continue()
  endif()
  string(REGEX MATCH "^[^ ]+" name "${row}")
  list(APPEND found ${name})
  list(FIND allowed ${name} at)
  if(at EQUAL -1)
    list(APPEND extra ${name})
  endif()
endforeach()
foreach(name IN LISTS allowed)
  list(FIND found ${name} at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${ZX_MODULE} does not export ${name}")
  endif()
endforeach()
if(extra)
  list(LENGTH extra n)
  list(SUBLIST extra 0 20 shown)
  list(JOIN shown "\n  " shown_text)
  message(FATAL_ERROR "${ZX_MODULE} exports ${n} symbol(s) besides its entry points:\n  ${shown_text}")
endif()
message("exports hold: ${allowed}")
