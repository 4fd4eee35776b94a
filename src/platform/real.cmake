# The software 6-byte real: integer arithmetic only, the same library in both builds (the
# benchmarks and the agreement tools compare it with double in one program).
shdial_library(platform_real48
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/real48.cpp
  DEPS platform_program)

shdial_library(platform_real REAL
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/real.cpp
  DEPS platform_real48 platform_program)

shdial_test(platform_real48_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/real48_test.cpp
  DEPS platform_real48 platform_real)
# It measures Real48 against the FPU's double: Real is double here, in both builds.
target_compile_definitions(platform_real48_test PRIVATE SHDIAL_SOFT_REAL=0)

shdial_test(platform_real_test REAL
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/real_test.cpp
  DEPS platform_real)

# The software real and everything platform_real-nofpu adds to it run without a floating-point
# unit: no x87 or SSE floating-point instruction may appear in their code.
find_program(SHDIAL_OBJDUMP objdump)
if(SHDIAL_OBJDUMP)
  set(_integer_only $<TARGET_FILE:platform_real48>)
  if(TARGET platform_real-nofpu)
    list(APPEND _integer_only $<TARGET_FILE:platform_real-nofpu>)
  endif()
  add_test(NAME platform_real48_integer_only
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/integer_only_check.sh ${SHDIAL_OBJDUMP} ${_integer_only})
endif()
