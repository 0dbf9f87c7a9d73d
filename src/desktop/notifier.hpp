#pragma once
#include <string>

#include "desktop/error.hpp"
#include "desktop/service.hpp"

namespace kv::desktop {

// Desktop notifications. notify() waits at most 5 s for the server's answer; the same id
// replaces the earlier bubble. Safe from any thread.
class Notifier : public Service {
 public:
  virtual Error notify(const std::string& id, const std::string& title,
                       const std::string& body) = 0;
};

}  // namespace kv::desktop
