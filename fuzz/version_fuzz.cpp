// Version comparison is a strict order: never both ways, never a version newer than itself.
#include <string_view>

#include "fuzz_target.hpp"
#include "rules/version.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kv::rules;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto split = input.find('\n');
  const auto a = input.substr(0, split);
  // Without a line break the whole input is a and b is empty.
  const auto b = split == std::string_view::npos ? std::string_view{} : input.substr(split + 1);

  kv_fuzz_check(!(isNewerVersion(a, b) && isNewerVersion(b, a)));
  kv_fuzz_check(!isNewerVersion(a, a));
  const auto va = parseVersion(a), vb = parseVersion(b);
  if (va && vb) {
    // When both parse, the text comparison must agree with the order of the parsed versions.
    kv_fuzz_check(isNewerVersion(a, b) == (*va > *vb));
    kv_fuzz_check(va->major >= 0 && va->minor >= 0 && va->patch >= 0);
  } else {
    // If either side does not parse, a must not count as newer.
    kv_fuzz_check(!isNewerVersion(a, b));
  }
  return 0;
}
