/*
 * Decides what becomes of a window a page asks for, and where a popup may go once it is open. A
 * request is narrowed step by step, and askAgain is the answer when a fact needed for the next
 * step has no value yet.
 */
#include "rules/new_windows.hpp"

namespace kv::rules {

namespace {

// The documents the engine makes itself: a new window's first one, and a frame's inline one.
bool isEmptyDocument(std::string_view target) {
  return target == "about:blank" || target == "about:srcdoc";
}

}  // namespace

WindowRequest decideWindowRequest(const WindowRequestFacts& facts) {
  if (!facts.userAction) return WindowRequest::refuse;
  // Must come before originOf, which finds no web origin in these and would have them refused.
  if (facts.target.empty() || facts.target == "about:blank") return WindowRequest::waitForAddress;
  const auto target = originOf(facts.target);
  if (!target) return WindowRequest::refuse;
  if (!facts.features) return WindowRequest::askAgain;
  if (!*facts.features)
    return *target == facts.site ? WindowRequest::siteWindow : WindowRequest::toBrowser;
  if (!facts.fromSiteMainFrame) return WindowRequest::askAgain;
  if (!*facts.fromSiteMainFrame) return WindowRequest::toBrowser;
  return facts.popupOpen ? WindowRequest::raisePopup : WindowRequest::signInPopup;
}

bool namesWindowSize(Size requested, Size opener) {
  constexpr int kEngineSmallestSide = 100;
  // One side over 100 is enough: 101 by 50 counts and 100 by 100 does not, nor does any size equal
  // to the opener's.
  return requested != opener &&
         (requested.width > kEngineSmallestSide || requested.height > kEngineSmallestSide);
}

PopupNavigation decidePopupNavigation(std::string_view target, bool newWindow, bool userAction) {
  const bool web = originOf(target).has_value();
  // A new window from the popup never stays in it, and an empty document is refused here though
  // the popup itself may show one.
  if (newWindow) return web && userAction ? PopupNavigation::toBrowser : PopupNavigation::refuse;
  return web || isEmptyDocument(target) ? PopupNavigation::stay : PopupNavigation::refuse;
}

}  // namespace kv::rules
