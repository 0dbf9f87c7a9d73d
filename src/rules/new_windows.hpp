#pragma once
#include <optional>
#include <string_view>

#include "rules/origin.hpp"
#include "rules/work_area_fit.hpp"

namespace kv::rules {

// What a page's request for a new window (window.open) becomes, and where the sign-in popup's
// own navigations go. The adapter gathers the facts from the web engine and applies the answer.

enum class WindowRequest {
  siteWindow,      // another window of the client's own shows the site's page
  toBrowser,       // the default browser opens it (as "kv:open:")
  signInPopup,     // a small window of the client's own that keeps its opener
  raisePopup,      // the sign-in popup open now comes forward; nothing else opens
  askAgain,        // the answer needs facts the engine gives only later: ask again with them
  waitForAddress,  // an empty window the page fills later: ask again with its first address
  refuse,          // nothing opens
};

struct WindowRequestFacts {
  const Origin& site;
  // The address the new window is to load; empty or about:blank for an empty window, and then,
  // asked again, the first address the page gives it.
  std::string_view target;
  bool userAction = false;  // asked during a trusted click or key of the user's (the first ask's)
  // Whether the request gave window features (a size, bars turned off): a popup rather than a
  // tab. The engine reads them only after the window is made.
  std::optional<bool> features;
  // Whether the document that asked is the main window's top document, on the site.
  std::optional<bool> fromSiteMainFrame;
  bool popupOpen = false;  // a sign-in popup is open now
};

// Nothing opens without the user's action or for anything but an http(s) address or an empty
// window, whose first address is judged as the window's own. A tab (no features) of the site
// is a window of the site; any other tab goes to the browser. A popup from the site's own top
// document is a sign-in popup, one at a time, wherever it starts (a sign-in may begin on the
// site and go on to a provider); a popup from anywhere else goes to the browser like a tab.
// The main window's page is never replaced by a new window.
WindowRequest decideWindowRequest(const WindowRequestFacts& facts);

// Whether window.open named a size, the window feature that tells a popup from a tab. The
// engine gives a window without one the size of the window that opened it (its smallest,
// 100×100, where that is unknown) and passes no other feature on faithfully. A popup that
// asks for exactly its opener's size is taken for a tab.
bool namesWindowSize(Size requested, Size opener);

enum class PopupNavigation {
  stay,       // the popup goes there
  toBrowser,  // the popup stays; the default browser opens the address
  refuse,     // nothing happens
};

// Inside the sign-in popup the flow goes where the provider takes it (its own hosts, back to
// the site), in any frame, by link, script, redirect or form. A new window it asks for goes
// to the browser on the user's action. Only http(s) and the engine's empty documents load.
PopupNavigation decidePopupNavigation(std::string_view target, bool newWindow, bool userAction);

}  // namespace kv::rules
