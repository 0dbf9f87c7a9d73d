#pragma once
#include <optional>
#include <string_view>

#include "rules/frame.hpp"
#include "rules/origin.hpp"

namespace kv::rules {

// Whether a download the web view started is saved.
enum class Download { save, cancel };

// A download judged by its own request, not by the page the window happens to show.
struct DownloadFacts {
  Origin site{};
  std::string_view page{};  // the main frame's document when the request started
  // The frame whose load turned into the download; none when the engine started it itself
  // from a link with a download attribute (in any frame).
  std::optional<Frame> frame{};
  std::string_view chainStart{};  // the first address of its redirect chain; empty: address
  std::string_view address{};     // its own final address
  bool askedByUser = false;       // the user's own "Download Linked File" or "Save Image As"
};

// The user's own saves always; otherwise only what the site's main document started: a
// main-frame load whose chain began on the site (it may end on another host, as a site's
// files often do), or a download link that points at the site itself.
Download decideDownload(const DownloadFacts& facts);

}  // namespace kv::rules
