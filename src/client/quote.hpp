#pragma once
#include <string>
#include <string_view>

namespace kv::client {

// True when a log value cannot be written bare: empty, or holding a blank, "=", a double
// quote, a control character (DEL included), invalid UTF-8, or a character that is not
// printable (printable: letters, marks, numbers, punctuation, symbols and U+0020).
bool needsQuoting(std::string_view value);

// The text in double quotes: printable characters as they are, '"' and '\' escaped, the
// usual C escapes (\n, \t, ...) for controls, \xHH for any other control byte and for each
// byte of invalid UTF-8, \uHHHH or \UHHHHHHHH for other unprintable characters. Both the log
// values and the command line's messages use it.
std::string quoteWithEscapes(std::string_view text);

// The value as the log writes it: bare when it may be, else quoted.
std::string logValue(std::string_view value);

}  // namespace kv::client
