// Which downloads are saved, and how often: facts in, one answer out.
#include <gtest/gtest.h>

#include "rules/download_pace.hpp"
#include "rules/downloads.hpp"

namespace {

using namespace kv::rules;
using namespace std::chrono_literals;

const Origin kSite{"https", "site.test", 443};

TEST(Downloads, JudgedByTheirOwnRequest) {
  struct Case {
    const char* what;
    const char* page;
    // Empty for a download link, where the page alone does not decide: the same page saves a file
    // of site.test and cancels one of evil.test.
    std::optional<Frame> frame;
    // Where the request began, before redirects; when empty, the address is judged in its place.
    const char* chainStart;
    const char* address;
    bool askedByUser;
    Download expected;
  };
  const Case cases[] = {
      {"a site link", "https://site.test/", Frame::main, "https://SITE.test:443/r.pdf",
       "https://site.test/r.pdf", false, Download::save},
      {"a site link sent on to its file host", "https://site.test/", Frame::main,
       "https://site.test/get/1", "https://files.cdn.test/r.pdf", false, Download::save},
      {"a script sent elsewhere, redirected to an attachment", "https://site.test/", Frame::main,
       "https://evil.test/go", "https://evil.test/evil-tool.desktop", false, Download::cancel},
      {"plain http on the site's host", "https://site.test/", Frame::main, "http://site.test/r.pdf",
       "http://site.test/r.pdf", false, Download::cancel},
      {"a chain that ends outside the web", "https://site.test/", Frame::main,
       "https://site.test/get/1", "file:///etc/passwd", false, Download::cancel},
      {"no redirect: the address is the chain", "https://site.test/", Frame::main, "",
       "https://site.test/r.pdf", false, Download::save},
      {"a frame, even of the site", "https://site.test/", Frame::child, "https://site.test/r.pdf",
       "https://site.test/r.pdf", false, Download::cancel},
      {"a page of another host in the window", "https://other.test/", Frame::main,
       "https://site.test/r.pdf", "https://site.test/r.pdf", false, Download::cancel},
      {"no page yet", "", Frame::main, "https://site.test/r.pdf", "https://site.test/r.pdf", false,
       Download::cancel},
      {"a download link to the site", "https://site.test/chat", std::nullopt, "",
       "https://site.test/files/r.pdf", false, Download::save},
      {"a download link to a blob the site made", "https://site.test/chat", std::nullopt, "",
       "blob:https://site.test/5f0c", false, Download::save},
      {"a download link of a frame of another host", "https://site.test/chat", std::nullopt, "",
       "https://evil.test/evil.desktop", false, Download::cancel},
      {"a blob another host made", "https://site.test/chat", std::nullopt, "",
       "blob:https://evil.test/5f0c", false, Download::cancel},
      {"a data: link", "https://site.test/chat", std::nullopt, "", "data:text/plain,x", false,
       Download::cancel},
      {"the user's own save, from anywhere", "https://other.test/", Frame::child,
       "https://evil.test/x", "https://evil.test/x", true, Download::save},
  };
  for (const Case& c : cases) {
    const DownloadFacts facts{.site = kSite,
                              .page = c.page,
                              .frame = c.frame,
                              .chainStart = c.chainStart,
                              .address = c.address,
                              .askedByUser = c.askedByUser};
    EXPECT_EQ(decideDownload(facts), c.expected) << c.what;
  }
}

// A save without the user opens a ten-second wait. The first download refused in that wait gives
// the one notice, and later ones are cancelled silently until the next save starts a new wait with
// a notice of its own.
TEST(DownloadPace, OneEveryTenSecondsWithoutTheUserAndOneNoticeForTheRest) {
  using Answer = DownloadPace::Answer;
  struct Step {
    std::chrono::milliseconds at;
    bool userActed;
    Answer expected;
  };
  // 40 script downloads in 9 s, a user's own in the middle, then the limit's next turn.
  std::vector<Step> steps{{0ms, false, Answer::save},
                          {200ms, false, Answer::cancelWithNotice},
                          {400ms, false, Answer::cancel}};
  // Steps 3 to 39 run from 675 ms to 8775 ms, all inside the first wait, and with the three above
  // make 40.
  for (int i = 3; i < 40; ++i) steps.push_back({i * 225ms, false, Answer::cancel});
  // Index 20 holds the step at 4500 ms, so 4400 ms goes in just before it and the times stay
  // ascending.
  steps.insert(steps.begin() + 20, {4400ms, true, Answer::save});
  // Exactly ten seconds after the save at 0 is enough. The user's save at 4400 ms did not restart
  // the wait, or this turn would come only at 14.4 s.
  steps.push_back({10s, false, Answer::save});
  steps.push_back({10500ms, false, Answer::cancelWithNotice});
  // 9999 ms after the last save, one short of the next turn.
  steps.push_back({19999ms, false, Answer::cancel});
  steps.push_back({20s, false, Answer::save});

  DownloadPace pace;
  // An hour past the clock's zero point, so the first step does not fall on the value of a
  // default-made time point.
  const auto start = DownloadPace::Clock::time_point{} + 1h;
  // One pace object takes every step, so each answer depends on the steps before it.
  for (const Step& step : steps)
    EXPECT_EQ(pace.take(start + step.at, step.userActed), step.expected)
        << step.at.count() << "ms user=" << step.userActed;
}

}  // namespace
