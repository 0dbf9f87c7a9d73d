#pragma once
#include <webkit2/webkit2.h>

#include <chrono>
#include <string>
#include <vector>

#include "desktop/gtk/glib/glib_ptr.hpp"

namespace kv::desktop::gtk {

// Drops onto the web view reach the page (a messenger's composer takes text, links and, as
// far as the engine hands them over, files), but a drop the page does not take never moves
// the window: the engine would load what was dropped in place of the site. UI thread only.
class ViewDrops final {
 public:
  ViewDrops() = default;
  ViewDrops(const ViewDrops&) = delete;
  ViewDrops& operator=(const ViewDrops&) = delete;

  // Before any other decide-policy handler of the view's, so it has the first word.
  void attach(WebKitWebView* view);

 private:
  void onDataReceived(GtkSelectionData* data);
  bool onDecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);

  std::vector<std::string> dropped_;  // what the latest drop carried
  std::chrono::steady_clock::time_point droppedAt_{};
  std::vector<SignalConnection> signals_;
};

}  // namespace kv::desktop::gtk
