# Small helpers so that every library and test folder is declared the same way.
#
# qv_library(NAME DIRS dir... [DEPS target...])
#   A static library built from every .cpp in the given folders (relative to
#   the current source dir). The repository root is the include root, so code
#   includes "engine/base/ref.h", "framework/qvStage.h" and so on.
#
# qv_test(NAME DIRS dir... [DEPS target...])
#   A GoogleTest binary from every .cpp in the folders, run headless under CTest.

function(qv_library name)
  cmake_parse_arguments(QV "" "" "DIRS;DEPS" ${ARGN})
  set(srcs "")
  foreach(d ${QV_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${found})
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${QV_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${QV_DEPS})
  endif()
endfunction()

function(qv_test name)
  cmake_parse_arguments(QV "" "" "DIRS;DEPS" ${ARGN})
  set(srcs "")
  foreach(d ${QV_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${found})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${QV_DEPS} qv_test_main GTest::gmock)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QV_TEST_ROOT=${PROJECT_BINARY_DIR}")
endfunction()
