shdial_library(platform_program
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/program.cpp)

shdial_library(platform_files
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/files.cpp
  DEPS platform_program)

shdial_library(platform_heap
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/heap.cpp)

shdial_test(platform_files_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/files_test.cpp ${CMAKE_CURRENT_LIST_DIR}/heap_test.cpp
  DEPS platform_files platform_heap)
