#pragma once
#include <atomic>
#include <functional>
#include <string>

#include "desktop/error.hpp"

namespace kv::client {

// The one shared way to open a URL in the default browser. It is made empty before the
// application exists (the page message handler must capture it then) and bound once,
// right after; readers call through it at the moment of use and keep no copy.
class OpenInBrowser {
 public:
  using Opener = std::function<desktop::Error(const std::string& url)>;

  OpenInBrowser() = default;
  OpenInBrowser(const OpenInBrowser&) = delete;
  OpenInBrowser& operator=(const OpenInBrowser&) = delete;

  // Only the first bind takes effect; false for any later one.
  bool bind(Opener opener);
  bool bound() const noexcept;
  // Opens through the bound opener; an error while nothing is bound.
  desktop::Error operator()(const std::string& url) const;

 private:
  Opener opener_;
  std::atomic<bool> claimed_{false};
  std::atomic<bool> bound_{false};  // released after opener_ is written
};

}  // namespace kv::client
