#pragma once
#include <string_view>
#include <vector>

#include "rules/origin.hpp"

namespace kv::rules {

// The entries the context menu offers for a link, in the order shown. Each does what it says
// when picked, and the pick is the user's action.
enum class LinkEntry {
  openLink,            // "Open Link": the main window goes there
  openInNewWindow,     // "Open Link in New Window": a window of the site shows it
  openInBrowser,       // "Open Link in Browser": the default browser opens it
  downloadLinkedFile,  // "Download Linked File": saved as a download of the user's
  copyLinkLocation,    // "Copy Link Location": the engine's own entry
};

// A link of the site opens in the client, in this window or a new one; any other http(s) link
// opens in the browser, the only place it may load; a web link may be saved. Whatever else
// (mailto:, javascript:, a custom scheme) can only be copied.
std::vector<LinkEntry> linkMenuEntries(const Origin& site, std::string_view link);

// The entry's label, as the menu shows it.
const char* linkEntryLabel(LinkEntry entry);

}  // namespace kv::rules
