#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace kv::desktop {

struct Rgba {
  std::uint8_t red = 0, green = 0, blue = 0, alpha = 0xff;
};

struct WindowSettings {
  std::string name;
  std::string title;
  int width = 0, height = 0;
  int minWidth = 0, minHeight = 0;
  std::string url;
  Rgba background;
  // The site whose pages may post desktop notifications and show an unread count in
  // their title ("(3) …"); empty: no page may.
  std::string site;
  // Size, maximised state and zoom are saved as they change and restored at the next start
  // (one such window per application).
  bool remember = false;
  // The page of the window's small Live TV window (View menu); empty: the window has none.
  std::string liveTvUrl;
};

// A window-closing request. Any hook may cancel it; the window then stays.
class CloseEvent {
 public:
  void cancel() noexcept { cancelled_.store(true); }
  bool cancelled() const noexcept { return cancelled_.load(); }

 private:
  std::atomic<bool> cancelled_{false};
};

// A web-view window. Every operation is safe from any thread: the shell carries it to the
// UI thread and waits for it (runs inline on the UI thread), except runScript, which only
// hands the text over. Before the shell runs, operations store their effect for the
// native window that run() makes.
class Window {
 public:
  virtual ~Window() = default;

  // Loads url; a URL without a scheme resolves against the shell's internal page origin.
  virtual void setUrl(const std::string& url) = 0;
  // setUrl for a page the user picked to watch (a tray entry): its media may start with
  // sound, as after a click in the page. Every other page starts its media muted.
  virtual void setUrlWithSound(const std::string& url) = 0;
  // Makes the window visible and brings it to the front.
  virtual void show() = 0;
  // Activates the application and gives the window the keyboard focus.
  virtual void focus() = 0;
  // focus() with the activation token (Wayland) or startup id (X11) that the desktop handed
  // over with the request asking for the window (a second start, a notification click):
  // with it, focus-stealing prevention lets the window through. An empty token is focus().
  virtual void focusWithToken(const std::string& activationToken) = 0;
  // Takes the window off the screen; the page and its state stay alive.
  virtual void hide() = 0;
  // Brings the window's small Live TV window to the front when one is open and says so;
  // false: none is open, nothing changes. Desktops that do not let a program raise its
  // windows (Wayland without an activation token) may only mark it as wanting attention.
  virtual bool bringLiveTvForward() = 0;
  // Evaluates script in the page shown now; never waits for it, reports nothing. The
  // Linux shell also runs the last script again on every newly loaded document.
  virtual void runScript(const std::string& script) = 0;
  // Hooks run in order of registration on every close request, before the shell's own
  // reaction (destroying the window), which a cancel stops.
  virtual void onClosing(std::function<void(CloseEvent&)> hook) = 0;
  // Every text the client's own page script posts on the "external" channel (non-strings as
  // their JSON text) that the window does not answer itself. Never from the page's own
  // scripts or its frames, never over 64 KiB. Set once, before the shell runs.
  virtual void onPageMessage(std::function<void(const std::string& message)> handler) = 0;
  // Every address that a navigation, a new window or a link of the page in this window sends
  // to the default browser. Set once, before the shell runs.
  virtual void onOpenInBrowser(std::function<void(const std::string& url)> handler) = 0;
};

}  // namespace kv::desktop
