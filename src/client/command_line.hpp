#pragma once
#include <span>
#include <string>
#include <string_view>

namespace kv::client {

struct Options {
  std::string url;       // empty when not given
  bool version = false;  // print the version and exit
  bool hidden = false;   // start with the window in the tray (minimised without a tray)
};

// What the command line asks for. On `fault`, `message` is the line to print before the usage.
struct ParsedCommandLine {
  enum class Outcome { run, help, fault };
  Outcome outcome = Outcome::run;
  Options options;
  std::string message;
};

// Reads -url and -version from the arguments after the program name: one or two dashes for
// every option, a value after "=" or in the next argument, "--" or the first non-option ending
// the options. Written out here because getopt's rules (permutation, clustering, "--name" only
// for long options) are not these.
ParsedCommandLine parseCommandLine(std::span<const std::string> args);

// The usage text, for the program path as the process was started.
std::string usageText(std::string_view program);

}  // namespace kv::client
