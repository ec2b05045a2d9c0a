# Coverage-guided fuzzing with libFuzzer (tests/fuzz/). It needs clang and its
# libFuzzer runtime; with any other compiler, or a clang without the runtime,
# the harnesses are skipped with a status line and the rest builds as usual.
option(KEEL_FUZZ "Build the libFuzzer harnesses (clang only)" OFF)

set(KEEL_FUZZ_ENABLED OFF)
if(KEEL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(STATUS "Fuzz harnesses skipped: ${CMAKE_CXX_COMPILER_ID} has no libFuzzer (use clang)")
  else()
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_FLAGS "-fsanitize=fuzzer")
    check_cxx_source_compiles([[
      #include <cstddef>
      #include <cstdint>
      extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }
    ]] KEEL_HAVE_LIBFUZZER)
    unset(CMAKE_REQUIRED_FLAGS)
    if(KEEL_HAVE_LIBFUZZER)
      set(KEEL_FUZZ_ENABLED ON)
      # Coverage for every library the harnesses reach (and its run-time for
      # every program linked here); the harnesses themselves link libFuzzer's
      # driver with -fsanitize=fuzzer.
      add_compile_options(-fsanitize=fuzzer-no-link)
      # clang 14 cannot assemble the function-type check together with the
      # coverage tables ("Cannot represent a difference across sections").
      if(KEEL_SANITIZE)
        add_compile_options(-fno-sanitize=function)
      endif()
      add_link_options(-fsanitize=fuzzer-no-link)
    else()
      message(STATUS "Fuzz harnesses skipped: this clang cannot link libFuzzer "
                     "(on Debian: libclang-rt-14-dev)")
    endif()
  endif()
endif()
