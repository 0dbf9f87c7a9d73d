#define G_LOG_DOMAIN "kv-web-cookie-store"
#include "desktop/gtk/web/cookie_store.hpp"

#include <glib/gstdio.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>

#include "desktop/gtk/base/private_dir.hpp"
#include "desktop/gtk/glib/glib_ptr.hpp"

namespace kv::desktop::gtk {

namespace {

constexpr char storeName[] = "cookies.sqlite";
// A damaged store is kept as "cookies.sqlite.damaged-<time>" (its journal files with it).
constexpr char damagedMark[] = ".damaged-";
// SQLite's files next to a store: a crash may leave them, and they belong to that store.
constexpr const char* sidecars[] = {"-journal", "-wal", "-shm"};

struct DatabaseClose {
  void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
struct StatementFinalize {
  void operator()(sqlite3_stmt* statement) const noexcept { sqlite3_finalize(statement); }
};

// Why the store at path cannot serve, or nothing when it can (or is not there yet). Only
// faults of the file itself count: a store that is busy is not damaged.
std::optional<std::string> damage(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return std::nullopt;  // a fresh store is made
  // Never opened: SQLite would follow a link, and a FIFO would hold the start up.
  if (!S_ISREG(info.st_mode)) return "not a regular file";
  sqlite3* raw = nullptr;
  const int opened =
      sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
  const std::unique_ptr<sqlite3, DatabaseClose> db(raw);
  if (opened != SQLITE_OK) return db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(opened);
  sqlite3_stmt* rawStatement = nullptr;
  const int prepared =
      sqlite3_prepare_v2(db.get(), "PRAGMA quick_check", -1, &rawStatement, nullptr);
  const std::unique_ptr<sqlite3_stmt, StatementFinalize> check(rawStatement);
  int step = prepared;
  if (prepared == SQLITE_OK) {
    step = sqlite3_step(check.get());
    if (step == SQLITE_ROW) {
      const auto* answer = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
      if (answer && std::string(answer) == "ok") return std::nullopt;
      return answer ? std::string(answer) : "unreadable";
    }
  }
  const int primary = step & 0xff;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_NOMEM)
    return std::nullopt;
  return sqlite3_errmsg(db.get());
}

// Removes the copies an earlier start set aside: only the newest is worth keeping.
void removeOlderCopies(const std::string& folder) {
  GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
  if (!dir) return;
  const std::string prefix = std::string(storeName) + damagedMark;
  while (const gchar* name = g_dir_read_name(dir)) {
    if (g_str_has_prefix(name, prefix.c_str())) g_unlink((folder + "/" + name).c_str());
  }
  g_dir_close(dir);
}

// Moves the store and its journal files aside; the name it now has, or nothing.
std::optional<std::string> moveAside(const std::string& folder) {
  removeOlderCopies(folder);
  GDateTime* now = g_date_time_new_now_local();
  GCharPtr stamp(g_date_time_format(now, "%Y%m%d-%H%M%S"));
  g_date_time_unref(now);
  const std::string store = folder + "/" + storeName;
  const std::string aside = std::string(storeName) + damagedMark + stamp.get();
  if (g_rename(store.c_str(), (folder + "/" + aside).c_str()) != 0) return std::nullopt;
  for (const char* sidecar : sidecars)
    g_rename((store + sidecar).c_str(), (folder + "/" + aside + sidecar).c_str());
  return aside;
}

}  // namespace

void keepCookiesOnDisk(WebKitWebsiteDataManager* manager,
                       const std::function<void(const std::string&, const std::string&)>& warn) {
  const gchar* base = webkit_website_data_manager_get_base_data_directory(manager);
  const std::string folder =
      base ? base : std::string(g_get_user_data_dir()) + "/" + (g_get_prgname() ?: "kestravane");
  makeOwnFolder(folder);
  const std::string file = folder + "/" + storeName;
  if (const auto why = damage(file)) {
    const auto aside = moveAside(folder);
    g_debug("cookie store %s: %s", aside ? "moved aside" : "kept", why->c_str());
    if (warn) {
      warn("cookie store damaged",
           aside ? *why + "; moved aside as " + *aside + ", a fresh store starts"
                 : *why + "; it could not be moved aside, cookies are not kept");
    }
  }
  webkit_cookie_manager_set_persistent_storage(
      webkit_website_data_manager_get_cookie_manager(manager), file.c_str(),
      WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
}

}  // namespace kv::desktop::gtk
