// Works out the extension's folder from the running program's own path, then reports it only if it
// exists as a directory.
#define G_LOG_DOMAIN "kv-web-request-guard-folder"
#include "desktop/gtk/web/request_guard_folder.hpp"

#include <glib.h>

#include "desktop/gtk/glib/glib_ptr.hpp"
#include "web_extension_folder.hpp"

namespace kv::desktop::gtk {

std::string requestGuardFolderFor(const std::string& programPath) {
  // The slash makes only whole folder names match: with a tree of /src/build, a program under
  // /src/build-old/ does not count as inside it.
  const std::string tree = std::string(kv::build::buildTree) + "/";
  if (programPath.compare(0, tree.size(), tree) == 0) return kv::build::buildWebExtensionFolder;
  // Two steps up: /opt/kv/bin/app gives /opt/kv/bin, then /opt/kv.
  GCharPtr bin(g_path_get_dirname(programPath.c_str()));
  GCharPtr prefix(g_path_get_dirname(bin.get()));
  GCharPtr folder(g_build_filename(prefix.get(), kv::build::installedWebExtensionFolder, nullptr));
  return folder.get();
}

std::optional<std::string> requestGuardFolder() {
  GCharPtr program(g_file_read_link("/proc/self/exe", nullptr));
  if (!program) return std::nullopt;
  std::string folder = requestGuardFolderFor(program.get());
  if (!g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR)) {
    g_debug("request guard missing: no folder %s", folder.c_str());
    return std::nullopt;
  }
  return folder;
}

}  // namespace kv::desktop::gtk
