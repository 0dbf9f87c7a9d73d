#pragma once
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "rules/origin.hpp"

namespace kv::desktop::gtk {

// What the link entries of the context menu do, each picked by the user.
struct LinkMenuActions {
  std::function<void(const std::string& url)> openHere;         // the main view goes there
  std::function<void(const std::string& url)> openInNewWindow;  // a window of the site
  std::function<void(const std::string& url)> openInBrowser;    // the default browser
};

// Puts the link entries kv::rules::linkMenuEntries names in place of the engine's own: its
// "Open Link" and "Open Link in New Window" would load any link in the client, or, picked
// with the pointer, ask for a window without a user action. A link's "Download Linked File"
// stays only where the rule names it; "Copy Link Location" stays the engine's. UI thread only.
void adaptLinkMenu(WebKitContextMenu* menu, WebKitHitTestResult* hit, const kv::rules::Origin& site,
                   const LinkMenuActions& actions);

}  // namespace kv::desktop::gtk
