# Shared build settings and helpers for every target of the suite.

add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                    -Wno-missing-field-initializers)

if(TOLK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Sources of a target: every .cpp below the given folders, tests excluded.
function(tolk_collect_sources out)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(FILTER found EXCLUDE REGEX "/tests/")
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# One GoogleTest program per tests folder; every test runs as its own CTest
# case, so process-wide state never leaks from one test into the next.
# Programs below <dir>/helpers/ are not part of it (see tolk_add_test_helper).
function(tolk_add_tests name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/helpers/")
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} TolkTestSupport GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()

# A small program that the tests of `tests` start as a second process, or a
# shared library that they load at run time (an in-process COM server). The
# test program finds it through the macro <name>_PATH.
function(tolk_add_test_helper tests name source)
  add_executable(${name} ${source})
  tolk_attach_test_helper(${tests} ${name} ${ARGN})
endfunction()

function(tolk_add_test_module tests name source)
  add_library(${name} MODULE ${source})
  tolk_attach_test_helper(${tests} ${name} ${ARGN})
endfunction()

function(tolk_attach_test_helper tests name)
  target_link_libraries(${name} PRIVATE ${ARGN})
  add_dependencies(${tests} ${name})
  target_compile_definitions(${tests} PRIVATE ${name}_PATH="$<TARGET_FILE:${name}>")
endfunction()
