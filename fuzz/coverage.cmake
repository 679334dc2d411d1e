# Everything configured after this is instrumented for clang's libFuzzer (inline 8-bit counters, comparison
# tracing) and runs under ASan and UBSan; the fuzz targets link libFuzzer itself (fuzz/CMakeLists.txt).
if(NOT KUVARI_SANITIZE)
  message(FATAL_ERROR "KUVARI_FUZZ needs KUVARI_SANITIZE=ON: the fuzzers look for memory and undefined-behaviour faults")
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "KUVARI_FUZZ needs clang (clang-19 with libclang-rt-19-dev): scripts/fuzz-common.sh picks it")
endif()
add_compile_options(-fsanitize=fuzzer-no-link -fsanitize=float-cast-overflow)
add_link_options(-fsanitize=float-cast-overflow)

# cpp-httplib compiled from its single header (the release Debian ships), so that its request parser is
# instrumented too; the platform's pkg-config lookup finds this target already defined and keeps it.
find_package(PkgConfig REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(BROTLI REQUIRED IMPORTED_TARGET libbrotlienc libbrotlidec)
add_library(PkgConfig::HTTPLIB INTERFACE IMPORTED GLOBAL)
target_include_directories(PkgConfig::HTTPLIB INTERFACE ${CMAKE_SOURCE_DIR}/fuzz/third_party/cpp-httplib)
target_compile_definitions(PkgConfig::HTTPLIB INTERFACE CPPHTTPLIB_OPENSSL_SUPPORT CPPHTTPLIB_ZLIB_SUPPORT
  CPPHTTPLIB_BROTLI_SUPPORT)
target_link_libraries(PkgConfig::HTTPLIB INTERFACE OpenSSL::SSL OpenSSL::Crypto ZLIB::ZLIB PkgConfig::BROTLI)
