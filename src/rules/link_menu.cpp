/*
 * Chooses a link's menu entries by its origin and gives each entry its label. A link without a web
 * origin gets one entry, a link of the site four, any other web link three.
 */
#include "rules/link_menu.hpp"

namespace kv::rules {

std::vector<LinkEntry> linkMenuEntries(const Origin& site, std::string_view link) {
  const auto origin = originOf(link);
  if (!origin) return {LinkEntry::copyLinkLocation};
  if (*origin == site) {
    return {LinkEntry::openLink, LinkEntry::openInNewWindow, LinkEntry::downloadLinkedFile,
            LinkEntry::copyLinkLocation};
  }
  return {LinkEntry::openInBrowser, LinkEntry::downloadLinkedFile, LinkEntry::copyLinkLocation};
}

const char* linkEntryLabel(LinkEntry entry) {
  switch (entry) {
    case LinkEntry::openLink:
      return "Open Link";
    case LinkEntry::openInNewWindow:
      return "Open Link in New Window";
    case LinkEntry::openInBrowser:
      return "Open Link in Browser";
    case LinkEntry::downloadLinkedFile:
      return "Download Linked File";
    // Leaves the switch so that a value outside the enum gets this label too.
    case LinkEntry::copyLinkLocation:
      break;
  }
  return "Copy Link Location";
}

}  // namespace kv::rules
