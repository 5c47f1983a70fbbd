# Shared build settings and helpers for every target of the suite.

add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                    -Wno-missing-field-initializers)

# Line tables only (-g1): enough for the sanitizers' and the debugger's stack
# traces with file and line, at a fraction of the compile and link time of
# full debug information.
add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-g1>)

if(TOLK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TOLK_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  set(TOLK_SANITIZE ON)
  # Coverage for libFuzzer in every library the targets run through.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(TOLK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(TOLK_SANITIZE_THREAD)
  if(TOLK_SANITIZE)
    message(FATAL_ERROR "TOLK_SANITIZE_THREAD and TOLK_SANITIZE exclude each other")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# Sources of a target: every .cpp below the given folders, tests excluded.
function(tolk_collect_sources out)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(FILTER found EXCLUDE REGEX "/(tests|testsupport)/")
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# One GoogleTest program per tests folder; every test runs as its own CTest
# case (label "single"), and the whole program runs once more in one process
# (the case <name>.Whole, label "whole"), so that no test passes only in a
# process of its own: the fixture must leave nothing behind for the next test. The
# whole run fails when the program ran fewer tests than it lists.
# Programs below <dir>/helpers/ are not part of it (see tolk_add_test_helper).
# After the libraries, WHOLE_AREAS name filter [name filter ...] splits the
# whole-program run of a large program by area (see below); ENVIRONMENT
# var=value [...] sets variables for every case of the program.
function(tolk_add_tests name dir)
  tolk_add_test_program(${name} ${dir} GTest::gtest_main ${ARGN})
endfunction()

# The same for the tests of Qt widgets: their main starts an offscreen
# QApplication with a fixed look first (TolkCommon/controls/testsupport).
function(tolk_add_qt_tests name dir)
  tolk_add_test_program(${name} ${dir} TolkQtTestMain ${ARGN})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
endfunction()

function(tolk_add_test_program name dir main)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "WHOLE_AREAS;ENVIRONMENT")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/helpers/")
  add_executable(${name} ${sources})
  tolk_keep_in_build_folder(${name})
  target_link_libraries(${name} PRIVATE ${arg_UNPARSED_ARGUMENTS} TolkTestSupport GTest::gtest
                                        ${main})
  set(properties TIMEOUT 120 LABELS single)
  if(arg_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${arg_ENVIRONMENT}")
  endif()
  if(TOLK_SANITIZE)
    # The whole-program run checks for leaks at its end and for globals
    # defined twice at every library's load, for the same tests and the
    # programs they start; a single case run by hand leaves both checks out,
    # which are half of a case's time under the sanitizers.
    list(APPEND properties ENVIRONMENT_MODIFICATION
         "ASAN_OPTIONS=string_append::detect_leaks=0:detect_odr_violation=0")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
  if(NOT arg_WHOLE_AREAS)
    tolk_add_whole_case(${name}.Whole ${name} "*")
    if(arg_ENVIRONMENT)
      set_tests_properties(${name}.Whole PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
    endif()
    return()
  endif()
  # A large program's whole run is split by area, so that no one process
  # sets the wall time of the suite: each area (a name and a gtest filter)
  # runs its tests in one process, <name>.Whole.<area>, and the tests that
  # no area names run together in <name>.Whole.Rest.
  set(areas ${arg_WHOLE_AREAS})
  set(named)
  while(areas)
    list(POP_FRONT areas area filter)
    tolk_add_whole_case(${name}.Whole.${area} ${name} "${filter}")
    list(APPEND named ${filter})
  endwhile()
  list(JOIN named ":" all_named)
  tolk_add_whole_case(${name}.Whole.Rest ${name} "*-${all_named}")
endfunction()

# One run of a test program's tests that match `filter`, all in one process.
# The case fails when the program ran fewer of them than it lists; the
# program's own time-out ends it a little before CTest's does.
function(tolk_add_whole_case case program filter)
  add_test(NAME ${case}
           COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DFILTER=${filter}
                   -DREPORT=${CMAKE_CURRENT_BINARY_DIR}/${case}.xml -DTIMEOUT=890
                   -P ${PROJECT_SOURCE_DIR}/cmake/RunWholeProgram.cmake)
  # A high cost starts the long case first, beside the short ones.
  set_tests_properties(${case} PROPERTIES TIMEOUT 900 LABELS whole COST 10000)
endfunction()

# Fails the configuration when one of the targets links Qt, directly or
# through the libraries it links: the suite's server libraries never do.
function(tolk_forbid_qt)
  foreach(target IN LISTS ARGN)
    if(TARGET ${target})
      set(seen)
      set(queue ${target})
      while(queue)
        list(POP_FRONT queue current)
        if(current IN_LIST seen OR NOT TARGET ${current})
          continue()
        endif()
        list(APPEND seen ${current})
        get_target_property(aliased ${current} ALIASED_TARGET)
        if(aliased)
          set(current ${aliased})
        endif()
        if(current MATCHES "^Qt[0-9]*::")
          message(FATAL_ERROR "${target} must not link Qt (it reaches ${current})")
        endif()
        get_target_property(type ${current} TYPE)
        set(links)
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
          get_target_property(direct ${current} LINK_LIBRARIES)
          if(direct)
            list(APPEND links ${direct})
          endif()
        endif()
        get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
        if(interface)
          list(APPEND links ${interface})
        endif()
        foreach(link IN LISTS links)
          if(link MATCHES "^Qt[0-9]*::" OR link MATCHES "libQt[0-9]")
            message(FATAL_ERROR "${target} must not link Qt (${current} links ${link})")
          endif()
          if(TARGET ${link})
            list(APPEND queue ${link})
          endif()
        endforeach()
      endwhile()
    endif()
  endforeach()
endfunction()

# A small program that the tests of `tests` start as a second process, or a
# shared library that they load at run time (an in-process COM server). The
# test program finds it through the macro <name>_PATH (see
# tolk_build_tree_paths).
function(tolk_add_test_helper tests name source)
  add_executable(${name} ${source})
  tolk_attach_test_helper(${tests} ${name} ${ARGN})
endfunction()

function(tolk_add_test_module tests name source)
  add_library(${name} MODULE ${source})
  tolk_attach_test_helper(${tests} ${name} ${ARGN})
endfunction()

function(tolk_attach_test_helper tests name)
  tolk_keep_in_build_folder(${name})
  target_link_libraries(${name} PRIVATE ${ARGN})
  add_dependencies(${tests} ${name})
  tolk_build_tree_paths(${tests} ${name}_PATH $<TARGET_FILE:${name}>)
endfunction()

# tolk_build_tree_paths(program MACRO path [MACRO path ...]): the files of
# the build and source trees that a test program starts, loads or reads
# (`path`: a path or $<TARGET_FILE:target>). Each MACRO of the program's
# generated header "BuildTreePaths.h" gives the absolute path at run time,
# from the program's own folder and the path relative to it. No compile line
# and no header holds the folder the trees lie in, so that the compiler cache
# serves another clone of the sources (CI's) as well.
function(tolk_build_tree_paths program)
  get_target_property(defined ${program} TOLK_BUILD_TREE_PATHS)
  if(NOT defined)
    get_target_property(binary_dir ${program} BINARY_DIR)
    set(header_dir ${binary_dir}/${program}_paths)
    file(GENERATE OUTPUT ${header_dir}/BuildTreePaths.h
         CONTENT "// Generated by the build (tolk_build_tree_paths).\n#pragma once\n\n\
#include \"Platform/testsupport/BuildTreePath.h\"\n\n\
$<JOIN:$<TARGET_GENEX_EVAL:${program},$<TARGET_PROPERTY:${program},TOLK_BUILD_TREE_PATHS>>,\n>\n")
    target_include_directories(${program} PRIVATE ${header_dir})
  endif()
  set(items ${ARGN})
  while(items)
    list(POP_FRONT items macro path)
    set(relative "$<PATH:RELATIVE_PATH,${path},$<TARGET_FILE_DIR:${program}>>")
    set_property(TARGET ${program} APPEND PROPERTY TOLK_BUILD_TREE_PATHS
                 "#define ${macro} ::tolk::testing::BuildTreePath(\"${relative}\")")
  endwhile()
endfunction()

# A target that is no part of the suite (a test, a helper of tests, a fuzz
# target, a benchmark) stays in the build folder of its directory.
function(tolk_keep_in_build_folder target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                                             LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# Code that only tests run (the targets whose sources all lie in tests/,
# testsupport/, shots/ or fuzz/ folders, besides the sources the build
# generates) is built without optimisation, which compiles it faster; the
# product code it runs, the benchmarks and the simulators keep the
# configuration's optimisation. Called once, after every target is defined.
function(tolk_build_test_code_unoptimised)
  set(folders ${PROJECT_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      get_target_property(sources ${target} SOURCES)
      if(type STREQUAL "UTILITY" OR type STREQUAL "INTERFACE_LIBRARY" OR NOT sources)
        continue()
      endif()
      list(FILTER sources EXCLUDE REGEX "(^|/)(tests|testsupport|shots|fuzz)/")
      list(FILTER sources EXCLUDE REGEX "^${PROJECT_BINARY_DIR}/")
      if(NOT sources)
        target_compile_options(${target} PRIVATE -O0)
      endif()
    endforeach()
  endwhile()
endfunction()
