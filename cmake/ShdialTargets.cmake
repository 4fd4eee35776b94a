# Helpers that declare a target once and, for code that computes with Real, a second time for
# the software-real build. A REAL target NAME is compiled with SHDIAL_SOFT_REAL=0 (Real is double)
# and, when SHDIAL_NOFPU is on, has a twin NAME-nofpu (libraries, tests and programs alike)
# compiled with SHDIAL_SOFT_REAL=1. The definition is private to each REAL target: code that
# includes pc/real.h without being declared REAL stops with #error, so no target can take
# a flavour from a dependency. A twin links the twins of its dependencies where they exist, so one
# dependency list serves both.

set(SHDIAL_SRC_DIR ${CMAKE_SOURCE_DIR}/src)
set(SHDIAL_TWIN_SUFFIX "-nofpu")

# The twin is chosen when the build is generated, not when the target is declared: a dependency
# declared later in the tree (db/table after db/index) still gets its twin.
function(_shdial_map_deps out suffix)
  set(mapped)
  foreach(dep IN LISTS ARGN)
    if(suffix)
      list(APPEND mapped "$<IF:$<TARGET_EXISTS:${dep}${suffix}>,${dep}${suffix},${dep}>")
    else()
      list(APPEND mapped ${dep})
    endif()
  endforeach()
  set(${out} ${mapped} PARENT_SCOPE)
endfunction()

# Compile definitions a CMakeLists gives to the first variant of a REAL target after declaring
# it reach the twin too.
function(_shdial_copy_definitions name twin)
  get_target_property(defs ${name} COMPILE_DEFINITIONS)
  get_target_property(twin_defs ${twin} COMPILE_DEFINITIONS)
  if(NOT defs)
    return()
  endif()
  foreach(def IN LISTS defs)
    if(NOT def MATCHES "^SHDIAL_SOFT_REAL=" AND NOT def IN_LIST twin_defs)
      set_property(TARGET ${twin} APPEND PROPERTY COMPILE_DEFINITIONS "${def}")
    endif()
  endforeach()
endfunction()

# Stops the configuration when a twin would link an FPU-flavour REAL target, directly or through
# a library that is not REAL (which links the FPU variants of its dependencies).
function(_shdial_check_flavour twin target)
  get_target_property(flavour ${target} SHDIAL_FLAVOUR)
  if(flavour STREQUAL "fpu")
    message(FATAL_ERROR "${twin} links ${target}, the FPU flavour; declare what leads to it REAL")
  endif()
  get_target_property(deps ${target} SHDIAL_DEPS)
  if(NOT deps)
    return()
  endif()
  foreach(dep IN LISTS deps)
    if(flavour STREQUAL "soft" AND TARGET ${dep}${SHDIAL_TWIN_SUFFIX})
      set(dep ${dep}${SHDIAL_TWIN_SUFFIX})
    endif()
    if(TARGET ${dep})
      _shdial_check_flavour(${twin} ${dep})
    endif()
  endforeach()
endfunction()

# Run once the whole tree is read, when every dependency is declared.
function(_shdial_finish_twin name twin)
  _shdial_copy_definitions(${name} ${twin})
  _shdial_check_flavour(${twin} ${twin})
endfunction()

# _shdial_variants(NAME KIND REAL SOURCES DEPS [LINK ...]): declares the target (and its twin)
# and leaves the names declared in ${NAME}_VARIANTS for the caller. KIND is LIBRARY or
# EXECUTABLE; LINK are libraries every variant links as they are.
function(_shdial_variants name kind real sources deps)
  cmake_parse_arguments(A "" "" "LINK" ${ARGN})
  set(twins)
  if(real AND SHDIAL_NOFPU)
    set(twins ${SHDIAL_TWIN_SUFFIX})
  endif()
  set(declared)
  foreach(suffix IN ITEMS "" ${twins})
    set(target ${name}${suffix})
    _shdial_map_deps(mapped "${suffix}" ${deps})
    if(kind STREQUAL "LIBRARY")
      add_library(${target} STATIC ${sources})
      target_include_directories(${target} PUBLIC ${SHDIAL_SRC_DIR})
      target_link_libraries(${target} PUBLIC ${mapped} ${A_LINK})
    else()
      add_executable(${target} ${sources})
      target_include_directories(${target} PRIVATE ${SHDIAL_SRC_DIR})
      target_link_libraries(${target} PRIVATE ${mapped} ${A_LINK})
    endif()
    if(real)
      if(suffix)
        target_compile_definitions(${target} PRIVATE SHDIAL_SOFT_REAL=1)
        set_target_properties(${target} PROPERTIES SHDIAL_FLAVOUR soft)
        cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]]
          CALL _shdial_finish_twin [[${name}]] [[${target}]])")
      else()
        target_compile_definitions(${target} PRIVATE SHDIAL_SOFT_REAL=0)
        set_target_properties(${target} PROPERTIES SHDIAL_FLAVOUR fpu)
      endif()
    else()
      set_target_properties(${target} PROPERTIES SHDIAL_FLAVOUR none)
    endif()
    set_target_properties(${target} PROPERTIES SHDIAL_DEPS "${deps}")
    list(APPEND declared ${target})
  endforeach()
  set(${name}_VARIANTS ${declared} PARENT_SCOPE)
endfunction()

# shdial_library(NAME [REAL] SOURCES ... [DEPS ...])
function(shdial_library name)
  cmake_parse_arguments(A "REAL" "" "SOURCES;DEPS" ${ARGN})
  _shdial_variants(${name} LIBRARY "${A_REAL}" "${A_SOURCES}" "${A_DEPS}")
endfunction()

# shdial_executable(NAME [REAL] SOURCES ... [DEPS ...])
function(shdial_executable name)
  cmake_parse_arguments(A "REAL" "" "SOURCES;DEPS" ${ARGN})
  _shdial_variants(${name} EXECUTABLE "${A_REAL}" "${A_SOURCES}" "${A_DEPS}")
endfunction()

# Test code is compiled for what each build proves. The optimised build proves the libraries'
# optimised code, which the tests only call: their own objects are neither optimised nor carry
# debug information. The sanitizer build keeps line tables in them, all that a sanitizer's
# report and a backtrace read; its libraries keep full debug information, and so does a plain
# Debug build, for following a failure in a debugger.
# Every test compiles with -pthread (the framework runs on threads, and libraries such as Cairo
# ask for it), so that _REENTRANT is defined alike for the precompiled header and each test.
set(SHDIAL_TEST_COMPILE_OPTIONS "$<$<CONFIG:RelWithDebInfo>:-g0;-O0>" -pthread)
if(SHDIAL_SANITIZE)
  list(APPEND SHDIAL_TEST_COMPILE_OPTIONS -g1)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # GCC 12, inlining std::string's operator+ out of the precompiled header, reports copies past
  # the end of strings that are long enough (-Warray-bounds, -Wstringop-overflow: the -Wrestrict
  # false positive's kin); the sanitizer build checks the tests' bounds as they run.
  list(APPEND SHDIAL_TEST_COMPILE_OPTIONS -Wno-array-bounds -Wno-stringop-overflow)
endif()

# The test framework's headers, compiled once into a precompiled header that every test reuses.
# A precompiled header serves only compiles with the options it was made with; the tests' own
# definitions (SHDIAL_SOFT_REAL and the paths of their data) do not reach the framework's
# headers, so one serves both builds' tests.
function(_shdial_test_pch)
  if(TARGET shdial_test_pch)
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/shdial_test_pch.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// The test framework's precompiled header.\n")
  add_library(shdial_test_pch OBJECT ${source})
  target_link_libraries(shdial_test_pch PRIVATE GTest::gtest GTest::gmock)
  target_compile_options(shdial_test_pch PRIVATE ${SHDIAL_TEST_COMPILE_OPTIONS})
  target_precompile_headers(shdial_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
endfunction()

# shdial_test(NAME [REAL] SOURCES ... [DEPS ...] [LABELS ...])
# Tests of REAL code run in both builds; their names carry the prefix "fpu." or "nofpu.". Other
# tests run once, without a prefix.
function(shdial_test name)
  cmake_parse_arguments(A "REAL" "" "SOURCES;DEPS;LABELS" ${ARGN})
  _shdial_variants(${name} EXECUTABLE "${A_REAL}" "${A_SOURCES}" "${A_DEPS}"
    LINK GTest::gtest GTest::gtest_main GTest::gmock)
  _shdial_test_pch()
  foreach(target IN LISTS ${name}_VARIANTS)
    target_compile_options(${target} PRIVATE ${SHDIAL_TEST_COMPILE_OPTIONS})
    target_precompile_headers(${target} REUSE_FROM shdial_test_pch)
    if(SHDIAL_TEST_UNITY)
      # All of a test program's sources in one compile: the headers they share, and the inline
      # code of the standard library and the framework that each of them would emit again, are
      # compiled once. Helpers of two files of one program need names of their own.
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
    endif()
    set(prefix_option)
    if(A_REAL AND target STREQUAL name)
      set(prefix_option TEST_PREFIX "fpu.")
    elseif(A_REAL)
      set(prefix_option TEST_PREFIX "nofpu.")
    endif()
    gtest_discover_tests(${target} ${prefix_option} DISCOVERY_TIMEOUT 60
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      PROPERTIES LABELS "${A_LABELS}")
  endforeach()
endfunction()

# Adds every direct subdirectory of the current source directory that has a CMakeLists.txt.
function(shdial_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# shdial_fuzz_target(NAME SOURCE file DEPS ... SEEDS dir RUNS n): a libFuzzer program (clang;
# the fuzz build instruments every library) and a short ctest run of it over the committed
# seeds, with new inputs going to a corpus in the build tree. The run tries RUNS inputs, about
# twenty seconds' worth on a quiet machine, however busy the machine is; four minutes stop it
# all the same.
function(shdial_fuzz_target name)
  cmake_parse_arguments(A "" "SOURCE;SEEDS;RUNS" "DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCE})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  if(NOT TARGET fuzz_targets)
    add_custom_target(fuzz_targets)
  endif()
  add_dependencies(fuzz_targets ${name})

  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
  add_test(NAME ${name}.corpus COMMAND ${CMAKE_COMMAND} -E make_directory ${corpus})
  set_tests_properties(${name}.corpus PROPERTIES FIXTURES_SETUP ${name}_corpus LABELS fuzz)
  add_test(NAME ${name}
    COMMAND ${name} -runs=${A_RUNS} -max_total_time=240 -timeout=10 -rss_limit_mb=2048
            -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${name}_ ${corpus} ${A_SEEDS})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED ${name}_corpus LABELS fuzz)
endfunction()
