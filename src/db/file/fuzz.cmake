# libFuzzer target over table files.
if(SHDIAL_FUZZ)
  shdial_fuzz_target(db_file_fuzz
    SOURCE ${CMAKE_CURRENT_LIST_DIR}/fuzz/dbf_fuzz.cpp
    DEPS db_file
    SEEDS ${CMAKE_CURRENT_LIST_DIR}/fuzz/seeds)
endif()
