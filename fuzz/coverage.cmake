# Everything configured after this is instrumented for libFuzzer. GCC offers trace-pc (one call per basic
# block) and trace-cmp; fuzz/coverage_shim.cpp turns the first into the counters libFuzzer reads.
if(NOT KUVARI_SANITIZE)
  message(FATAL_ERROR "KUVARI_FUZZ needs KUVARI_SANITIZE=ON: the fuzzers look for memory and undefined-behaviour faults")
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  message(FATAL_ERROR "KUVARI_FUZZ is written for GCC's -fsanitize-coverage=trace-pc")
endif()
add_compile_options(-fsanitize-coverage=trace-pc,trace-cmp -fsanitize=float-cast-overflow)
# Coverage calls at -O1 make GCC guess uninitialised reads inside libstdc++'s regex compiler.
add_compile_options(-Wno-maybe-uninitialized)
add_link_options(-fsanitize=float-cast-overflow)
