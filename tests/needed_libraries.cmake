# Fails unless the program's dynamic section asks for nothing but the C
# library, its math library and the dynamic loader, so that the engine runs on
# any system that has the C library, without the compiler's runtime libraries.
#
#   cmake -DPROGRAM=path/to/skarvel -P needed_libraries.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT PROGRAM)
  message(FATAL_ERROR "give the program to check with -DPROGRAM=...")
endif()
execute_process(COMMAND readelf -d "${PROGRAM}"
  OUTPUT_VARIABLE dynamic ERROR_VARIABLE problem RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf -d ${PROGRAM} failed: ${problem}")
endif()
if(dynamic MATCHES "There is no dynamic section")
  message(STATUS "${PROGRAM} is linked statically")
  return()
endif()

string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*" entries "${dynamic}")
set(needed "")
set(foreign "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE ".*\\[(.*)\\].*" "\\1" library "${entry}")
  list(APPEND needed "${library}")
  if(NOT library MATCHES "^(libc|libm|ld-linux[-a-z0-9_]*)\\.so\\.[0-9]+$")
    list(APPEND foreign "${library}")
  endif()
endforeach()
if(NOT "libc.so.6" IN_LIST needed)
  message(FATAL_ERROR "no C library among the needed entries of ${PROGRAM}:\n${dynamic}")
endif()
if(foreign)
  message(FATAL_ERROR "${PROGRAM} needs ${foreign} at run time (needed: ${needed})")
endif()
message(STATUS "${PROGRAM} needs ${needed}")
