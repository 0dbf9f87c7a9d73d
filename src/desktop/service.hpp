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

}  // namespace kv::desktop
