#pragma once
// Every fuzz target defines this entry point; it must never crash, leak or read out of
// bounds, and it aborts (via kv_fuzz_check) when an invariant of the code under test fails.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

#define kv_fuzz_check(condition)                                                  \
  do {                                                                            \
    if (!(condition)) {                                                           \
      std::fprintf(stderr, "%s:%d: invariant failed: %s\n", __FILE__, __LINE__,   \
                   #condition);                                                   \
      std::abort();                                                               \
    }                                                                             \
  } while (false)
