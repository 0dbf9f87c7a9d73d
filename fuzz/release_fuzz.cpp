// Release-document decoding: never crashes, never looks past the body limit.
#include <string_view>

#include "fuzz_target.hpp"
#include "rules/release.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kv::rules;
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const auto whole = decodeRelease(body);
  // Bytes past the limit cannot change the outcome.
  if (body.size() > releaseBodyLimit) {
    const auto limited = decodeRelease(body.substr(0, releaseBodyLimit));
    kv_fuzz_check(whole.has_value() == limited.has_value());
    if (whole && limited) {
      kv_fuzz_check(whole->tag == limited->tag && whole->files == limited->files);
    }
  }
  return 0;
}
