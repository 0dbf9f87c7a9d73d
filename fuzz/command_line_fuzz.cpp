// The command-line parser: any arguments end in run, help or one of the four fault lines.
#include <string>
#include <string_view>
#include <vector>

#include "client/command_line.hpp"
#include "fuzz_target.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using kv::client::ParsedCommandLine;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args;  // one argument per NUL-separated piece
  for (std::size_t start = 0; start <= input.size();) {
    const auto end = std::min(input.find('\0', start), input.size());
    args.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }

  const ParsedCommandLine parsed = kv::client::parseCommandLine(args);
  if (parsed.outcome == ParsedCommandLine::Outcome::fault) {
    const std::string_view message(parsed.message);
    kv_fuzz_check(message.starts_with("flag provided but not defined: -") ||
                  message.starts_with("flag needs an argument: -") ||
                  message.starts_with("invalid boolean value \"") ||
                  message.starts_with("bad flag syntax: "));
  } else {
    kv_fuzz_check(parsed.message.empty());
  }
  // The address is taken as given: never longer than what was passed in.
  kv_fuzz_check(parsed.options.url.size() <= input.size());
  return 0;
}
