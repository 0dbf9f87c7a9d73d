#pragma once
#include <string>

#include "desktop/error.hpp"

namespace kv::desktop {

// Something the application starts when it runs and stops when it quits.
class Service {
 public:
  virtual ~Service() = default;
  virtual std::string name() const = 0;
  virtual Error start() = 0;
  virtual void stop() = 0;
};

// Desktop notifications. notify() waits at most 5 s for the server's answer; the same id
// replaces the earlier bubble. Safe from any thread.
class Notifier : public Service {
 public:
  virtual Error notify(const std::string& id, const std::string& title,
                       const std::string& body) = 0;
};

}  // namespace kv::desktop
