/*
 * Looks up the client's texts through gettext and tells gettext where the catalogues lie.
 * setUpTranslations works out the folder from the running program's path and binds the domain to
 * it, which later tr calls rely on.
 */
#include "text/translate.hpp"

#include <libintl.h>

#include <clocale>
#include <filesystem>
#include <system_error>

#include "locale_folder.hpp"

namespace kv::text {

const char* tr(const char* english) { return dgettext(domain, english); }

std::string tr(const char* english, std::string_view name) {
  std::string text = tr(english);
  constexpr std::string_view placeholder = "{name}";
  // The name goes in after the lookup, since the catalogue's key holds the literal "{name}"; one
  // occurrence is replaced.
  if (const auto at = text.find(placeholder); at != std::string::npos)
    text.replace(at, placeholder.size(), name);
  return text;
}

std::string localeFolderFor(std::string_view programPath, std::string_view buildTree,
                            std::string_view buildLocaleFolder) {
  // The slash keeps "/src/build-old/app" from matching the tree "/src/build".
  const std::string tree = std::string(buildTree) + "/";
  if (programPath.substr(0, tree.size()) == tree) return std::string(buildLocaleFolder);
  const std::filesystem::path program(programPath);
  // "/usr/bin/app" gives "/usr/share/locale".
  return (program.parent_path().parent_path() / "share" / "locale").string();
}

void setUpTranslations() {
  // What GTK does at its start, done earlier: the tray's texts are made before it.
  std::setlocale(LC_ALL, "");
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  // If the link cannot be read, gettext keeps its default folder.
  if (!error) {
    const std::string folder =
        localeFolderFor(program.string(), kv::build::buildTree, kv::build::buildLocaleFolder);
    bindtextdomain(domain, folder.c_str());
  }
  bind_textdomain_codeset(domain, "UTF-8");
}

}  // namespace kv::text
