#pragma once
#include <string>
#include <string_view>

namespace kv::client {

// True when a log value cannot be written bare: empty, or holding a blank, "=", a double
// quote, a control character (DEL included), invalid UTF-8, or a character that is not
// printable (printable: letters, marks, numbers, punctuation, symbols and U+0020).
bool needsQuoting(std::string_view value);

// The text in double quotes with backslash escapes, in the form Go's strconv.Quote gives,
// which both the log values and the command line's messages use.
std::string goQuote(std::string_view text);

// The value as the log writes it: bare when it may be, else quoted.
std::string logValue(std::string_view value);

}  // namespace kv::client
