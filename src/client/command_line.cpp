/*
 * Turns the arguments into options, a help request or a fault message, in one pass from left to
 * right. The first fault or help request ends the pass and drops the options read so far;
 * otherwise a repeated option keeps its last value. The usage text is built separately, for the
 * caller to print.
 */
#include "client/command_line.hpp"

#include <array>
#include <optional>

#include "build_config.hpp"
#include "client/quote.hpp"

namespace kv::client {
namespace {

std::optional<bool> parseBool(std::string_view text) {
  static constexpr std::array<std::string_view, 6> yes{"1", "t", "T", "true", "TRUE", "True"};
  static constexpr std::array<std::string_view, 6> no{"0", "f", "F", "false", "FALSE", "False"};
  for (std::string_view word : yes)
    if (text == word) return true;
  for (std::string_view word : no)
    if (text == word) return false;
  return std::nullopt;
}

ParsedCommandLine fault(std::string message) {
  return {ParsedCommandLine::Outcome::fault, {}, std::move(message)};
}

}  // namespace

ParsedCommandLine parseCommandLine(std::span<const std::string> args) {
  ParsedCommandLine parsed;
  for (std::size_t at = 0; at < args.size();) {
    const std::string& arg = args[at];
    // A lone "-" and an empty argument count as non-options and end the pass without a fault.
    if (arg.size() < 2 || arg[0] != '-') break;
    std::size_t dashes = 1;
    if (arg[1] == '-') {
      if (arg.size() == 2) break;  // "--" ends the options
      dashes = 2;
    }
    std::string_view name = std::string_view(arg).substr(dashes);
    if (name.empty() || name[0] == '-' || name[0] == '=') return fault("bad flag syntax: " + arg);
    // From here at points to the next argument, which only -url may consume as its value.
    ++at;

    std::optional<std::string_view> value;
    if (const auto equals = name.find('='); equals != std::string_view::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    }

    if (name == "url") {
      if (!value) {
        if (at == args.size()) return fault("flag needs an argument: -url");
        // "-url -version" therefore takes "-version" as the address.
        value = args[at++];  // whatever it looks like
      }
      parsed.options.url = std::string(*value);
    } else if (name == "version" || name == "hidden") {
      bool& option = name == "version" ? parsed.options.version : parsed.options.hidden;
      if (!value) {
        option = true;
        // The next argument is not read as the value: "-hidden false" turns hidden on, and "false"
        // then ends the options. Turning it off takes "-hidden=false".
        continue;
      }
      const std::optional<bool> on = parseBool(*value);
      if (!on) {
        return fault("invalid boolean value " + quoteWithEscapes(*value) + " for -" +
                     std::string(name) + ": parse error");
      }
      option = *on;
    } else if (name == "h" || name == "help") {
      return {ParsedCommandLine::Outcome::help, {}, {}};
    } else {
      return fault("flag provided but not defined: -" + std::string(name));
    }
  }
  return parsed;
}

std::string usageText(std::string_view program) {
  std::string text = "Usage of " + std::string(program) + ":\n";
  text += "  -hidden\n";
  text += "    \tstart with the window in the tray, as at login\n";
  text += "  -url string\n";
  text += "    \tsite to open (default $KESTRAVANE_URL, then ";
  text += kv::build::defaultUrl;
  text += ")\n";
  text += "  -version\n";
  text += "    \tprint the version and exit\n";
  return text;
}

}  // namespace kv::client
