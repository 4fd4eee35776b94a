shdial_library(platform_program
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/program.cpp)
