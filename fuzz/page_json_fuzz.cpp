// The page-script data object: decodes back to its input (invalid UTF-8 replaced) and holds
// nothing raw that could end a string literal or the script around it.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "fuzz_target.hpp"
#include "rules/page_script.hpp"

namespace {

bool validUtf8(std::string_view s) {
  try {
    (void)nlohmann::json(std::string(s)).dump();  // throws on invalid UTF-8
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto split = input.find('\0');
  const std::string label(input.substr(0, split));
  const std::string latest(split == std::string_view::npos ? "" : input.substr(split + 1));

  const std::string text = kv::rules::scriptSafeJson({{"label", label}, {"latest", latest}});
  for (const std::string_view raw : {"<", ">", "&", "\u2028", "\u2029", "\n", "\r"})
    kv_fuzz_check(text.find(raw) == std::string::npos);

  const auto decoded = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  kv_fuzz_check(decoded.is_object() && decoded.size() == 2);
  if (validUtf8(label)) kv_fuzz_check(decoded["label"] == label);
  if (validUtf8(latest)) kv_fuzz_check(decoded["latest"] == latest);
  return 0;
}
