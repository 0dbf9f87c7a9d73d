#pragma once
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/gtk/glib/glib_ptr.hpp"
#include "rules/download_pace.hpp"
#include "rules/downloads.hpp"

namespace kv::desktop::gtk {

// Saves the downloads the client's rules allow, and only those, into the user's download
// folder: each under a name of its own (an existing file is never replaced), written under a
// temporary name and renamed when complete, without a run bit, and announced when done or
// failed. Each download is judged by its own request (kv::rules::decideDownload), and those
// the user did not ask for are paced (kv::rules::DownloadPace). Every other download WebKit
// starts is cancelled before it writes anything. UI thread only.
class Downloads final {
 public:
  // notify(id, title, body) shows a desktop notification (plain text); it must not block.
  // userActed() answers, once, whether the user's click or key just led to a download.
  Downloads(kv::rules::Origin site,
            std::function<void(std::string, std::string, std::string)> notify,
            std::function<bool()> userActed);
  Downloads(const Downloads&) = delete;
  Downloads& operator=(const Downloads&) = delete;
  ~Downloads();

  // A load the view is about to turn into a download: true when the rules let it be saved
  // (the download of facts.address is then expected). facts.site is filled in here.
  bool admit(kv::rules::DownloadFacts facts);
  // The user's own "Download Linked File" (and the like) for uri in view.
  void saveForUser(WebKitWebView* view, const std::string& uri);
  // From the web context's download-started: keeps an expected download, judges one the
  // engine started by itself (a link's download attribute), cancels any other.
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
  // Only the latest few are kept: one that never started must not stay allowed for ever.
  static void remember(std::vector<std::string>& list, const std::string& uri);
  static bool takeFrom(std::vector<std::string>& list, const std::string& uri);
  bool paced();
  void finish(Active& active);

  const kv::rules::Origin site_;
  std::function<void(std::string, std::string, std::string)> notify_;
  std::function<bool()> userActed_;
  kv::rules::DownloadPace pace_;
  std::vector<std::string> expected_;  // judged by the rules at their response
  std::vector<std::string> askedByUser_;
  std::vector<std::unique_ptr<Active>> active_;
};

}  // namespace kv::desktop::gtk
