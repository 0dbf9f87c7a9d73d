#pragma once
#include <functional>
#include <string>

#include "desktop/error.hpp"
#include "desktop/service.hpp"

namespace kv::desktop {

// One of the site's own alerts, as the desktop shows it. Title and body are shown as
// given (the caller makes them safe). The callbacks run on the UI thread.
struct Alert {
  std::string id;  // a later alert with the same id replaces this one in place
  std::string title;
  std::string body;
  // The user clicked it; the token lets the window that comes up take the focus
  // (empty when the server gives none).
  std::function<void(const std::string& activationToken)> onClick;
  // The server closed it (dismissed, expired), not a withdraw of ours.
  std::function<void()> onClosed;
};

// Desktop notifications. notify() waits at most 5 s for the server's answer; the same id
// replaces the earlier bubble. Safe from any thread.
class Notifier : public Service {
 public:
  // With onClick the bubble is clickable: a click runs it on the UI thread, for as long as
  // the bubble is on the desktop.
  virtual Error notify(const std::string& id, const std::string& title, const std::string& body,
                       std::function<void()> onClick) = 0;
  // Posts a clickable alert without waiting; dropped when no server answers. Without a
  // title it is dropped. UI thread only.
  virtual void post(Alert alert) = 0;
  // Takes the alert with this id off the desktop, if it is there. UI thread only.
  virtual void withdraw(const std::string& id) = 0;
};

}  // namespace kv::desktop
