# Helpers that declare a target once and, for code that computes with Real, a second time for
# the software-real build. A REAL target NAME gets a twin NAME_nofpu (executables: NAME-nofpu)
# compiled with SHDIAL_SOFT_REAL=1; the twin links the _nofpu twins of its dependencies where
# they exist, so one dependency list serves both.

set(SHDIAL_SRC_DIR ${CMAKE_SOURCE_DIR}/src)

# The twin is chosen when the build is generated, not when the target is declared: a dependency
# declared later in the tree (db/index after db/table) still gets its twin. Linking the FPU
# variant into a twin would not fail: both define the same symbols with another Real.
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

function(_shdial_variants out real)
  set(v "")
  if(real AND SHDIAL_NOFPU)
    list(APPEND v "_nofpu")
  endif()
  set(${out} ${v} PARENT_SCOPE)
endfunction()

# shdial_library(NAME [REAL] SOURCES ... [DEPS ...])
function(shdial_library name)
  cmake_parse_arguments(A "REAL" "" "SOURCES;DEPS" ${ARGN})
  _shdial_variants(variants ${A_REAL})
  foreach(suffix IN ITEMS "" ${variants})
    add_library(${name}${suffix} STATIC ${A_SOURCES})
    target_include_directories(${name}${suffix} PUBLIC ${SHDIAL_SRC_DIR})
    _shdial_map_deps(deps "${suffix}" ${A_DEPS})
    target_link_libraries(${name}${suffix} PUBLIC ${deps})
    if(suffix STREQUAL "_nofpu")
      target_compile_definitions(${name}${suffix} PUBLIC SHDIAL_SOFT_REAL=1)
    endif()
  endforeach()
endfunction()

# shdial_executable(NAME [REAL] SOURCES ... [DEPS ...]); the twin is NAME-nofpu.
function(shdial_executable name)
  cmake_parse_arguments(A "REAL" "" "SOURCES;DEPS" ${ARGN})
  _shdial_variants(variants ${A_REAL})
  foreach(suffix IN ITEMS "" ${variants})
    if(suffix STREQUAL "_nofpu")
      set(target ${name}-nofpu)
    else()
      set(target ${name})
    endif()
    add_executable(${target} ${A_SOURCES})
    target_include_directories(${target} PRIVATE ${SHDIAL_SRC_DIR})
    _shdial_map_deps(deps "${suffix}" ${A_DEPS})
    target_link_libraries(${target} PRIVATE ${deps})
    if(suffix STREQUAL "_nofpu")
      target_compile_definitions(${target} PRIVATE SHDIAL_SOFT_REAL=1)
    endif()
  endforeach()
endfunction()

# shdial_test(NAME [REAL] SOURCES ... [DEPS ...] [LABELS ...])
# Tests of REAL code run in both builds; their names carry the prefix "fpu." or "nofpu.".
function(shdial_test name)
  cmake_parse_arguments(A "REAL" "" "SOURCES;DEPS;LABELS" ${ARGN})
  _shdial_variants(variants ${A_REAL})
  foreach(suffix IN ITEMS "" ${variants})
    set(target ${name}${suffix})
    add_executable(${target} ${A_SOURCES})
    target_include_directories(${target} PRIVATE ${SHDIAL_SRC_DIR})
    _shdial_map_deps(deps "${suffix}" ${A_DEPS})
    target_link_libraries(${target} PRIVATE ${deps} GTest::gtest GTest::gtest_main GTest::gmock)
    if(suffix STREQUAL "_nofpu")
      target_compile_definitions(${target} PRIVATE SHDIAL_SOFT_REAL=1)
      set(prefix "nofpu.")
    else()
      set(prefix "fpu.")
    endif()
    gtest_discover_tests(${target} TEST_PREFIX ${prefix} DISCOVERY_TIMEOUT 60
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

# shdial_fuzz_target(NAME SOURCE file DEPS ... SEEDS dir): a libFuzzer program (clang; the fuzz
# build instruments every library) and a short ctest run of it over the committed seeds, with
# new inputs going to a corpus in the build tree.
function(shdial_fuzz_target name)
  cmake_parse_arguments(A "" "SOURCE;SEEDS" "DEPS" ${ARGN})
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
    COMMAND ${name} -max_total_time=20 -timeout=10 -rss_limit_mb=2048
            -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${name}_ ${corpus} ${A_SEEDS})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED ${name}_corpus LABELS fuzz)
endfunction()
