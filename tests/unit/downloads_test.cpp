// Which downloads are saved: facts in, one answer out.
#include <gtest/gtest.h>

#include "rules/downloads.hpp"

namespace {

using namespace kv::rules;

constexpr const char* kSite = "site.test";

TEST(Downloads, OnlyTheUserOrTheSitesMainFrameSavesDownloads) {
  struct Case {
    const char* pageHost;
    Frame frame;
    bool askedByUser;
    Download expected;
  };
  const Case cases[] = {
      {kSite, Frame::main, false, Download::save},
      {"Site.Test", Frame::main, false, Download::save},
      {kSite, Frame::child, false, Download::cancel},
      {"cdn.test", Frame::main, false, Download::cancel},
      {"", Frame::main, false, Download::cancel},
      {"cdn.test", Frame::child, true, Download::save},
  };
  for (const Case& c : cases) {
    const DownloadFacts facts{
        .siteHost = kSite, .pageHost = c.pageHost, .frame = c.frame, .askedByUser = c.askedByUser};
    EXPECT_EQ(decideDownload(facts), c.expected) << c.pageHost << ' ' << c.askedByUser;
  }
}

}  // namespace
