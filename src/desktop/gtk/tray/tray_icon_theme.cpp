#define G_LOG_DOMAIN "kv-tray-tray-icon-theme"
#include "desktop/gtk/tray/tray_icon_theme.hpp"

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

namespace kv::desktop::gtk {

namespace {

// The width in a PNG's header, which comes first in every PNG file.
std::optional<std::uint32_t> pngWidth(std::span<const unsigned char> png) {
  static constexpr std::array<unsigned char, 8> signature{0x89, 'P',  'N',  'G',
                                                          '\r', '\n', 0x1a, '\n'};
  if (png.size() < 24 || std::memcmp(png.data(), signature.data(), signature.size()) != 0 ||
      std::memcmp(png.data() + 12, "IHDR", 4) != 0) {
    return std::nullopt;
  }
  const std::uint32_t width = (std::uint32_t{png[16]} << 24) | (std::uint32_t{png[17]} << 16) |
                              (std::uint32_t{png[18]} << 8) | std::uint32_t{png[19]};
  if (width == 0 || width > 4096) return std::nullopt;
  return width;
}

}  // namespace

bool writeTrayIconTheme(const PrivateDir& folder, const std::string& name,
                        std::span<const std::span<const unsigned char>> pngs) {
  if (pngs.empty() || !folder.write(name + ".png", pngs.front())) return false;
  for (const auto& png : pngs) {
    const auto width = pngWidth(png);
    if (!width) continue;
    const std::string side = std::to_string(*width);
    if (!folder.write("hicolor/" + side + "x" + side + "/apps/" + name + ".png", png)) return false;
  }
  return true;
}

void removeTrayIconTheme(const PrivateDir& folder, const std::string& name) {
  namespace fs = std::filesystem;
  if (folder.path().empty()) return;
  const fs::path root(folder.path());
  const std::string file = name + ".png";
  std::error_code ignored;
  fs::remove(root / file, ignored);
  for (const auto& size : fs::directory_iterator(root / "hicolor", ignored))
    fs::remove(size.path() / "apps" / file, ignored);
}

}  // namespace kv::desktop::gtk
