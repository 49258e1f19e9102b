# Checking builds of the host code (a second build directory, clang):
# CONSOLE_SANITIZE compiles everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, any finding fatal; CONSOLE_FUZZ adds the
# coverage instrumentation libFuzzer needs and builds the fuzz targets
# (emulator/fuzz).
option(CONSOLE_SANITIZE "Build the host code with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(CONSOLE_FUZZ "Build the libFuzzer targets (clang)" OFF)

if(CONSOLE_SANITIZE)
  # -O1: far quicker to run than -O0; line tables name the places in a
  # report at a fraction of full debug information's cost. The alignment
  # and pointer-overflow checks are left out: they more than double the
  # build of the instruction loop, whose memory accesses go through memcpy
  # and offsets checked against the region anyway.
  set(CMAKE_CXX_FLAGS_SANITIZE "-O1 -gline-tables-only")
  set(CMAKE_C_FLAGS_SANITIZE "-O1 -gline-tables-only")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize=alignment,pointer-overflow
                      -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(CONSOLE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "CONSOLE_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
