# libFuzzer target over index files.
if(SHDIAL_FUZZ)
  shdial_fuzz_target(db_index_fuzz
    SOURCE ${CMAKE_CURRENT_LIST_DIR}/fuzz/tbx_fuzz.cpp
    DEPS db_index
    SEEDS ${CMAKE_CURRENT_LIST_DIR}/fuzz/seeds)
endif()
