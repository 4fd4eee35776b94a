# The FPU check of the FPU build.
shdial_library(platform_cpu
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/cpu.cpp)

shdial_test(platform_cpu_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/cpu_test.cpp
  DEPS platform_cpu)
