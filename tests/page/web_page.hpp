#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A real WebKitGTK web view for the page tests: loads fixture HTML, runs scripts in the page's
// own world and records what the page posts on the "external" host channel. Every wait drives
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
  Result evaluate(std::string_view script);

  // Runs the script and returns every message it posted, in order.
  std::vector<std::string> postsFrom(std::string_view script);

  struct Private;

 private:
  std::unique_ptr<Private> self_;
};
