#pragma once
#include <string_view>

#include "rules/frame.hpp"

namespace kv::rules {

// Whether a download the web view started is saved.
enum class Download { save, cancel };

struct DownloadFacts {
  std::string_view siteHost;
  std::string_view pageHost;  // host of the page the main window shows
  Frame frame = Frame::main;  // the frame whose load turned into a download
  bool askedByUser = false;   // the user's own "Download Linked File" or "Save Image As"
};

// Only the user, or the main frame of a page on the site, saves anything.
Download decideDownload(const DownloadFacts& facts);

}  // namespace kv::rules
