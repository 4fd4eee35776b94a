# libFuzzer target over index files (clang; the fuzz build instruments every library).
if(SHDIAL_FUZZ)
  add_executable(db_index_fuzz ${CMAKE_CURRENT_LIST_DIR}/fuzz/tbx_fuzz.cpp)
  target_link_libraries(db_index_fuzz PRIVATE db_index)
  target_link_options(db_index_fuzz PRIVATE -fsanitize=fuzzer)
  if(NOT TARGET fuzz_targets)
    add_custom_target(fuzz_targets)
  endif()
  add_dependencies(fuzz_targets db_index_fuzz)

  # A short run over the committed seeds; new inputs go to a corpus in the build tree.
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/db_index_fuzz_corpus)
  add_test(NAME fuzz.db_index.corpus COMMAND ${CMAKE_COMMAND} -E make_directory ${corpus})
  set_tests_properties(fuzz.db_index.corpus PROPERTIES FIXTURES_SETUP db_index_corpus LABELS fuzz)
  add_test(NAME fuzz.db_index
    COMMAND db_index_fuzz -max_total_time=20 -timeout=10 -rss_limit_mb=2048
            -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/db_index_fuzz_
            ${corpus} ${CMAKE_CURRENT_LIST_DIR}/fuzz/seeds)
  set_tests_properties(fuzz.db_index PROPERTIES FIXTURES_REQUIRED db_index_corpus LABELS fuzz)
endif()
