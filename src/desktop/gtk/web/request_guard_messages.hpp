#pragma once

// What the window and the client's web-process extension (the request guard) tell each other,
// as WebKit user messages. Shared by both sides; no toolkit header.
namespace kv::desktop::gtk::guard {

// Window → page, before the window lets WebKit go on with a navigation: its facts, in case it
// is the main frame's. Parameters "(tsssbbb)": the navigation's id (never 0), the address
// asked for, the site's address, the address of the page shown now, the client's own load,
// the user's action, a step of a sign-in through a provider on the user's sign-in list.
inline constexpr char navigationMessage[] = "kv-navigation";
inline constexpr char navigationFormat[] = "(tsssbbb)";

// Page → window: the main frame's request for an address was stopped before it left.
// Parameters "(tsus)": the id of the navigation whose chain it was, the address, the answer
// (kv::rules::Navigation), the reason.
inline constexpr char stoppedMessage[] = "kv-stopped";
inline constexpr char stoppedFormat[] = "(tsus)";

// Page → window, when the guard is made for a new page: the main frame's requests are judged
// from now on. No parameters.
inline constexpr char readyMessage[] = "kv-guard-ready";

// Where the guard sends a main-frame request it stops: the internal scheme, which answers this
// address with an error, so the load fails without a byte on the network and the page shown
// stays. (A request stopped outright would leave the window an empty document.)
inline constexpr char stoppedAddress[] = "kv-shell://stopped/";

}  // namespace kv::desktop::gtk::guard
