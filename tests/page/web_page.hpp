#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A real WebKitGTK web view for the page tests: loads fixture HTML, runs scripts in the page's
// own world or in the client's, and records what is posted on the "external" host channel,
// which only the client's world has, as in the client. Every wait drives
// the default GLib main context and gives up after a generous limit instead of hanging.
// Needs an initialised GTK; use from the main thread only.
class WebPage {
 public:
  WebPage();
  ~WebPage();
  WebPage(const WebPage&) = delete;
  WebPage& operator=(const WebPage&) = delete;

  // Loads a new document with the given address as its own; true once it has finished loading.
  bool load(std::string_view html, const char* address);

  struct Result {
    bool ok = false;
    std::string value;  // a string result as it is; anything else as its JSON text
    std::string error;  // the exception or the time-out, when not ok
  };
  enum class World { page, client };
  Result evaluate(std::string_view script, World world = World::page);

  // Runs the script (in the page's world) and returns every message posted meanwhile, in order.
  std::vector<std::string> postsFrom(std::string_view script);

  // Clicks the middle of the first element matching selector as the user would (a real
  // mouse press and release on the view), and returns every message posted meanwhile. The
  // page must count clicks in window.clicks (an array it appends to on every click).
  std::vector<std::string> userClick(const std::string& selector);

  struct Private;

 private:
  // Every message posted since the last clear, once the channel has caught up.
  std::vector<std::string> syncedPosts();

  std::unique_ptr<Private> self_;
};
