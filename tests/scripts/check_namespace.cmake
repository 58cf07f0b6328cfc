# scripts/check-namespace over a small tree of game files: exactly the
# declarations outside namespace quvora are reported, none of what may stand
# outside (the preprocessor, engine forward declarations, extern "C", braces
# in comments and strings). Run as:
#   cmake -DQV_SOURCE=<source tree> -P check_namespace.cmake
cmake_policy(VERSION 3.20)

execute_process(COMMAND ${QV_SOURCE}/scripts/check-namespace ${QV_SOURCE}/tests/scripts/namespace
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(rc EQUAL 0)
  message(FATAL_ERROR "check-namespace passed a tree with declarations outside the namespace:\n${out}${err}")
endif()
string(REGEX MATCHALL "[a-z_]+/[A-Za-z]+\\.(h|cpp):[0-9]+" reported "${out}")
set(expected battle/Outside.h:7 battle/Outside.h:13 state/Helpers.cpp:3 state/Helpers.cpp:13)
if(NOT reported STREQUAL expected)
  message(FATAL_ERROR "check-namespace reported\n  ${reported}\nexpected\n  ${expected}\nits output:\n${out}${err}")
endif()
message(STATUS "check-namespace reports what stands outside, and only that")
