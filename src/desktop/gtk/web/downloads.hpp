#pragma once
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/gtk/glib/glib_ptr.hpp"

namespace kv::desktop::gtk {

// Saves the downloads the client's rules allow, and only those, into the user's download
// folder: each under a name of its own (an existing file is never replaced), written under a
// temporary name and renamed when complete, without a run bit, and announced when done or
// failed. Every other download WebKit starts is cancelled before it writes anything.
// UI thread only.
class Downloads final {
 public:
  // notify(id, title, body) shows a desktop notification; it must not block.
  explicit Downloads(std::function<void(std::string, std::string, std::string)> notify);
  Downloads(const Downloads&) = delete;
  Downloads& operator=(const Downloads&) = delete;
  ~Downloads();

  // The next download of uri is one the rules allow. Only the latest few are kept: one that
  // never started must not stay allowed for ever.
  void expect(const std::string& uri);
  // The user's own "Download Linked File" (and the like) for uri in view.
  void saveForUser(WebKitWebView* view, const std::string& uri);
  // From the web context's download-started: keeps an expected download, cancels any other.
  void started(WebKitDownload* download);
  // Points the context menu's download entries at saveForUser.
  void adaptContextMenu(WebKitWebView* view, WebKitContextMenu* menu, WebKitHitTestResult* hit);

  // G_USER_DIRECTORY_DOWNLOAD, else ~/Downloads; made 0700 when missing. Empty when neither
  // can be had.
  static std::string folder();

 private:
  struct Active;
  void onDecideDestination(WebKitDownload* download, const gchar* suggested);
  void onFinished(WebKitDownload* download);
  Active* find(WebKitDownload* download);
  void finish(Active& active);

  std::function<void(std::string, std::string, std::string)> notify_;
  std::vector<std::string> expected_;
  std::vector<std::unique_ptr<Active>> active_;
};

}  // namespace kv::desktop::gtk
