#define G_LOG_DOMAIN "kv-web-downloads"
#include "desktop/gtk/web/downloads.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "desktop/gtk/base/private_dir.hpp"
#include "desktop/gtk/glib/caught.hpp"
#include "desktop/gtk/glib/signal.hpp"
#include "rules/download_name.hpp"
#include "text/translate.hpp"

namespace kv::desktop::gtk {

namespace {

constexpr char kPartSuffix[] = ".part";

bool exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// Renames without ever replacing what is at `to`.
bool renameNoReplace(const std::string& from, const std::string& to) {
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

}  // namespace

struct Downloads::Active {
  GObjectPtr<WebKitDownload> download;
  std::string folder;
  std::string temporary;  // where WebKit writes
  std::string name;       // the safe name asked for; the file may get " (n)" at the end
  bool failed = false;
  std::vector<SignalConnection> signals;
};

Downloads::Downloads(kv::rules::Origin site,
                     std::function<void(std::string, std::string, std::string)> notify,
                     std::function<bool()> userActed)
    : site_(std::move(site)), notify_(std::move(notify)), userActed_(std::move(userActed)) {}

Downloads::~Downloads() {
  for (auto& active : active_) {
    active->signals.clear();
    webkit_download_cancel(active->download.get());
    if (!active->temporary.empty()) ::unlink(active->temporary.c_str());
  }
}

std::string Downloads::folder() {
  const gchar* special = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  const std::string home = g_get_home_dir();
  // GLib answers the home folder itself when no download folder is set up.
  std::string path = special && *special && home != special ? special : home + "/Downloads";
  if (!makeOwnFolder(path)) return {};
  return path;
}

void Downloads::remember(std::vector<std::string>& list, const std::string& uri) {
  list.push_back(uri);
  if (list.size() > 8) list.erase(list.begin());
}

bool Downloads::takeFrom(std::vector<std::string>& list, const std::string& uri) {
  const auto found = std::find(list.begin(), list.end(), uri);
  if (found == list.end()) return false;
  list.erase(found);
  return true;
}

bool Downloads::admit(kv::rules::DownloadFacts facts) {
  facts.site = site_;
  if (kv::rules::decideDownload(facts) != kv::rules::Download::save) {
    const auto origin = kv::rules::originOf(facts.address);
    g_debug("download cancelled: not started by the site's main document (from %s)",
            origin ? origin->text().c_str() : "no web origin");
    return false;
  }
  remember(expected_, std::string(facts.address));
  return true;
}

void Downloads::saveForUser(WebKitWebView* view, const std::string& uri) {
  remember(askedByUser_, uri);
  GObjectPtr<WebKitDownload> download(webkit_web_view_download_uri(view, uri.c_str()));
}

// Downloads the user did not ask for: one every so often, the rest cancelled with one notice.
bool Downloads::paced() {
  const bool userActed = userActed_ && userActed_();
  switch (pace_.take(kv::rules::DownloadPace::Clock::now(), userActed)) {
    case kv::rules::DownloadPace::Answer::save:
      return true;
    case kv::rules::DownloadPace::Answer::cancelWithNotice:
      if (notify_)
        notify_("downloads-cancelled", kv::text::tr("Downloads cancelled"),
                kv::text::tr("A page started downloads by itself; without your click, one in "
                             "10 seconds is saved."));
      [[fallthrough]];
    case kv::rules::DownloadPace::Answer::cancel:
      g_debug("download cancelled: more than one in 10 s without the user");
      return false;
  }
  return false;
}

void Downloads::started(WebKitDownload* download) {
  WebKitURIRequest* request = webkit_download_get_request(download);
  const gchar* uriText = request ? webkit_uri_request_get_uri(request) : nullptr;
  const std::string uri = uriText ? uriText : "";
  bool keep = takeFrom(askedByUser_, uri);
  if (!keep && takeFrom(expected_, uri)) {
    keep = paced();
  } else if (!keep) {
    // Started by the engine without a response of ours to judge: a link with a download
    // attribute, in whatever frame. Its own address must be the site's.
    WebKitWebView* view = webkit_download_get_web_view(download);
    const gchar* page = view ? webkit_web_view_get_uri(view) : nullptr;
    keep = admit({.page = page ? page : "", .frame = std::nullopt, .address = uri}) &&
           takeFrom(expected_, uri) && paced();
  }
  if (!keep) {
    webkit_download_cancel(download);
    return;
  }
  auto active = std::make_unique<Active>();
  active->download = retain(download);
  active->signals.push_back(
      connect(download, "decide-destination", [this](WebKitDownload* download, gchar* suggested) {
        onDecideDestination(download, suggested);
        return gboolean(TRUE);
      }));
  active->signals.push_back(connect(download, "failed", [this](WebKitDownload* download, GError*) {
    if (Active* active = find(download)) active->failed = true;
  }));
  active->signals.push_back(
      connect(download, "finished", [this](WebKitDownload* download) { onFinished(download); }));
  active_.push_back(std::move(active));
}

Downloads::Active* Downloads::find(WebKitDownload* download) {
  for (auto& active : active_)
    if (active->download.get() == download) return active.get();
  return nullptr;
}

void Downloads::onDecideDestination(WebKitDownload* download, const gchar* suggested) {
  try {
    Active* active = find(download);
    if (!active) return;
    active->folder = folder();
    active->name = kv::rules::safeDownloadName(suggested ? suggested : "");
    if (active->folder.empty()) {
      g_debug("download cancelled: no download folder");
      webkit_download_cancel(download);
      return;
    }
    // A hidden name of this download's own; the final name is taken only once it is complete.
    active->temporary = active->folder + "/." + active->name.substr(0, 64) + "." +
                        std::to_string(g_random_int()) + kPartSuffix;
    GCharPtr uri(g_filename_to_uri(active->temporary.c_str(), nullptr, nullptr));
    if (!uri) {
      g_debug("download cancelled: no file address for its folder");
      webkit_download_cancel(download);
      return;
    }
    webkit_download_set_allow_overwrite(download, FALSE);
    webkit_download_set_destination(download, uri.get());
  } catch (...) {
    logCaught(G_LOG_DOMAIN, "choosing a download's file");
    webkit_download_cancel(download);
  }
}

void Downloads::onFinished(WebKitDownload* download) {
  const auto at = std::find_if(active_.begin(), active_.end(),
                               [download](const auto& a) { return a->download.get() == download; });
  if (at == active_.end()) return;
  std::unique_ptr<Active> active = std::move(*at);
  active_.erase(at);
  active->signals.clear();
  finish(*active);
}

void Downloads::finish(Active& active) {
  const std::string shown = active.name.empty() ? "download" : active.name;
  if (!active.failed && !active.temporary.empty()) {
    // Saved files never carry a run bit, whatever their type.
    struct stat info {};
    if (::stat(active.temporary.c_str(), &info) == 0)
      ::chmod(active.temporary.c_str(), info.st_mode & 0666);
    const auto taken = [&](const std::string& name) { return exists(active.folder + "/" + name); };
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string name = kv::rules::unusedDownloadName(active.name, taken);
      if (renameNoReplace(active.temporary, active.folder + "/" + name)) {
        g_debug("download saved: complete");
        if (notify_) notify_("download-" + name, kv::text::tr("Download complete"), name);
        return;
      }
      if (errno != EEXIST) break;  // someone took the name meanwhile: try the next one
    }
  }
  if (!active.temporary.empty()) ::unlink(active.temporary.c_str());
  g_debug("download dropped: %s", active.failed ? "it failed" : "no free name for it");
  if (notify_) notify_("download-" + shown, kv::text::tr("Download failed"), shown);
}

void Downloads::adaptContextMenu(WebKitWebView* view, WebKitContextMenu* menu,
                                 WebKitHitTestResult* hit) {
  struct Entry {
    WebKitContextMenuAction stock;
    const char* label;
    const gchar* (*uriOf)(WebKitHitTestResult*);
  };
  static const Entry entries[] = {
      {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK, "Download Linked File",
       webkit_hit_test_result_get_link_uri},
      {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK, "Save Image As",
       webkit_hit_test_result_get_image_uri},
      {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK, "Download Video",
       webkit_hit_test_result_get_media_uri},
      {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK, "Download Audio",
       webkit_hit_test_result_get_media_uri},
  };
  GList* items = webkit_context_menu_get_items(menu);
  std::vector<std::pair<WebKitContextMenuItem*, const Entry*>> replace;
  for (GList* node = items; node; node = node->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(node->data);
    const WebKitContextMenuAction stock = webkit_context_menu_item_get_stock_action(item);
    for (const Entry& entry : entries)
      if (entry.stock == stock) replace.emplace_back(item, &entry);
  }
  for (const auto& [item, entry] : replace) {
    const gchar* uri = entry->uriOf(hit);
    const gint position = g_list_index(webkit_context_menu_get_items(menu), item);
    webkit_context_menu_remove(menu, item);
    if (!uri || !*uri) continue;
    GObjectPtr<GSimpleAction> action(g_simple_action_new("kv-save", nullptr));
    connect(action.get(), "activate",
            [this, view, target = std::string(uri)](GSimpleAction*, GVariant*) {
              saveForUser(view, target);
            })
        .release();
    webkit_context_menu_insert(menu,
                               webkit_context_menu_item_new_from_gaction(
                                   G_ACTION(action.get()), kv::text::tr(entry->label), nullptr),
                               position);
  }
}

}  // namespace kv::desktop::gtk
