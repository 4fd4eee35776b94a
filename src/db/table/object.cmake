# The table object with its indexes, memo fields, pack and memo upkeep: above db/index, which
# stands on the table files of db_table.
shdial_library(db_table_object REAL
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dbf_table.cpp ${CMAKE_CURRENT_LIST_DIR}/memo_scratch.cpp
          ${CMAKE_CURRENT_LIST_DIR}/pack.cpp
  DEPS db_index db_table)

shdial_test(db_table_object_test REAL
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dbf_table_test.cpp ${CMAKE_CURRENT_LIST_DIR}/model_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/fault_test.cpp
  DEPS db_table_object)
