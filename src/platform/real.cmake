shdial_library(platform_real REAL
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/real.cpp
  DEPS platform_program)

shdial_test(platform_real_test REAL
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/real_test.cpp
  DEPS platform_real)
