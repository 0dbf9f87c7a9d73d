// URL parsing and canonical writing, and what externalUrlToOpen lets through.
#include <string>
#include <string_view>

#include "fuzz_target.hpp"
#include "rules/external_url.hpp"
#include "rules/url.hpp"

namespace {

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  using namespace kv::rules;

  // The canonical form is a fixed point: it parses, and writes back to itself.
  if (const auto url = parseUrl(input)) {
    const std::string canonical = writeUrl(*url);
    const auto again = parseUrl(canonical);
    kv_fuzz_check(again.has_value());
    kv_fuzz_check(writeUrl(*again) == canonical);
  }

  // Only http(s) with a host ever leaves externalUrlToOpen, and never a control character. A blank
  // may only stand in the query, which passes exactly as the page wrote it.
  const std::string opened = externalUrlToOpen(std::string("kv:open:").append(input));
  if (!opened.empty()) {
    const std::string_view out(opened);
    const bool http = out.starts_with("http://"), https = out.starts_with("https://");
    kv_fuzz_check(http || https);
    const auto rest = out.substr(http ? 7 : 8);
    kv_fuzz_check(!rest.empty() && rest.front() != '/');
    const auto queryStart = out.find('?');
    for (std::size_t i = 0; i < out.size(); ++i) {
      const auto c = static_cast<unsigned char>(out[i]);
      kv_fuzz_check(!isControl(c));
      if (c == ' ') kv_fuzz_check(queryStart != std::string_view::npos && i > queryStart);
    }
    const auto reparsed = parseUrl(opened);
    kv_fuzz_check(reparsed.has_value() && writeUrl(*reparsed) == opened);
  }
  return 0;
}
