// Rewrites the link part of a context menu before it is shown. The rule is asked once which
// entries the link gets; that answer decides both which engine items go and which new ones come
// in. Each new item carries a GAction whose handler calls the matching LinkMenuActions function
// when picked.
#define G_LOG_DOMAIN "kv-web-link-menu"
#include "desktop/gtk/web/link_menu.hpp"

#include <algorithm>
#include <vector>

#include "desktop/gtk/glib/caught.hpp"
#include "desktop/gtk/glib/glib_ptr.hpp"
#include "desktop/gtk/glib/signal.hpp"
#include "rules/link_menu.hpp"
#include "text/translate.hpp"

namespace kv::desktop::gtk {

namespace {

using kv::rules::LinkEntry;

bool isOpenEntry(WebKitContextMenuAction stock) {
  return stock == WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK ||
         stock == WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW;
}

// Empty for the entries the engine's own items carry out, and also when the caller left that
// function unset; adaptLinkMenu skips both.
std::function<void(const std::string&)> actionFor(LinkEntry entry, const LinkMenuActions& actions) {
  switch (entry) {
    case LinkEntry::openLink:
      return actions.openHere;
    case LinkEntry::openInNewWindow:
      return actions.openInNewWindow;
    case LinkEntry::openInBrowser:
      return actions.openInBrowser;
    case LinkEntry::downloadLinkedFile:
    case LinkEntry::copyLinkLocation:
      break;
  }
  return {};
}

}  // namespace

void adaptLinkMenu(WebKitContextMenu* menu, WebKitHitTestResult* hit, const kv::rules::Origin& site,
                   const LinkMenuActions& actions) {
  if (!webkit_hit_test_result_context_is_link(hit)) return;
  const gchar* uri = webkit_hit_test_result_get_link_uri(hit);
  // A missing address becomes an empty string, since std::string cannot be built from null.
  const std::string link = uri ? uri : "";
  const auto entries = kv::rules::linkMenuEntries(site, link);
  const auto offers = [&](LinkEntry entry) {
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
  };
  // The engine's open entries go; the rule's take the place of the first of them.
  gint position = -1;
  // Gathered first and removed after the walk, because removing an item changes the list being
  // walked.
  std::vector<WebKitContextMenuItem*> remove;
  GList* items = webkit_context_menu_get_items(menu);
  for (GList* node = items; node; node = node->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(node->data);
    const WebKitContextMenuAction stock = webkit_context_menu_item_get_stock_action(item);
    // Only the first open entry sets the position. With Back, Open Link, Open Link in New Window
    // it is 1; once both open entries are gone, the new ones go in at 1, 2 and so on.
    if (isOpenEntry(stock) && position < 0) position = g_list_position(items, node);
    if (isOpenEntry(stock) || (stock == WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK &&
                               !offers(LinkEntry::downloadLinkedFile)))
      remove.push_back(item);
  }
  for (WebKitContextMenuItem* item : remove) webkit_context_menu_remove(menu, item);
  // Without an open entry to replace, the new ones go to the top of the menu.
  if (position < 0) position = 0;
  for (const LinkEntry entry : entries) {
    auto action = actionFor(entry, actions);
    if (!action) continue;
    // One action per entry. Its handler runs after this function has returned, so it holds the
    // callback and the link by value, not by reference to the locals here.
    GObjectPtr<GSimpleAction> picked(g_simple_action_new("kv-link", nullptr));
    // The menu keeps the action, and the action its handler, as long as the menu lives.
    connect(picked.get(), "activate",
            [entry, action = std::move(action), link](GSimpleAction*, GVariant*) {
              // The handler is called from GLib's C code, which a C++ exception must not unwind
              // through.
              try {
                g_debug("context menu: \"%s\" picked by the user",
                        kv::rules::linkEntryLabel(entry));
                action(link);
              } catch (...) {
                logCaught(G_LOG_DOMAIN, "carrying out a context-menu pick");
              }
            })
        .release();
    // The position moves on only for entries really inserted, so they keep the rule's order
    // without gaps.
    webkit_context_menu_insert(
        menu,
        webkit_context_menu_item_new_from_gaction(
            G_ACTION(picked.get()), kv::text::tr(kv::rules::linkEntryLabel(entry)), nullptr),
        position++);
  }
  g_debug("context menu for a link of %s: %zu entries of the client's", site.text().c_str(),
          entries.size());
}

}  // namespace kv::desktop::gtk
