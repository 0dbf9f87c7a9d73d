#pragma once
#include <chrono>
#include <initializer_list>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace kv::client {

struct LogAttr {
  std::string_view key;
  std::string_view value;
};

using LogTime = std::chrono::sys_time<std::chrono::milliseconds>;

// RFC 3339 with milliseconds in the zone whose offset from UTC is given: "Z" for a zero
// offset, else +hh:mm or -hh:mm.
std::string formatLogTime(LogTime utc, std::chrono::seconds utcOffset);

// One record line, line feed included: time=... level=... msg=... then the attributes in
// the order given, every value bare or quoted as needsQuoting decides.
std::string formatLogRecord(std::string_view time, std::string_view level, std::string_view msg,
                            std::span<const LogAttr> attrs);

// The client's structured log: one line per record, local time, threshold info.
class Log {
 public:
  explicit Log(std::ostream& out) : out_(out) {}
  void info(std::string_view msg, std::initializer_list<LogAttr> attrs);
  void warn(std::string_view msg, std::initializer_list<LogAttr> attrs);
  void error(std::string_view msg, std::initializer_list<LogAttr> attrs);

 private:
  void write(std::string_view level, std::string_view msg, std::span<const LogAttr> attrs);
  std::ostream& out_;
};

}  // namespace kv::client
