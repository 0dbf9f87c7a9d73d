// The page script as the client ships it, run by WebKitGTK on small fixture pages.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "rules/page_script.hpp"
#include "web_page.hpp"

namespace {

using nlohmann::json;
using Posts = std::vector<std::string>;

// Relative links resolve against this address, and its host is the one that counts as the page's
// own.
constexpr const char* kAddress = "http://site.test/dir/index.html";
// Only handed to the page script; the fixture pages themselves load from kAddress, on another
// host.
constexpr const char* kSite = "https://kestravane.eu";
const kv::rules::Update kUpdate{"0.37.0", "https://kestravane.eu/downloads"};

// Test hooks every fixture carries: errors that reach the page, a page handler of its own
// that runs after the script's capture listener, notes whether the click was cancelled and
// keeps the test page from navigating, and a click made by a script (not the user's).
constexpr std::string_view kHooks = R"JS(
window.errors = [];
window.addEventListener("error", function (e) { window.errors.push(String(e.message)); });
window.clicks = [];
window.addEventListener("click", function (e) {
  window.clicks.push(e.defaultPrevented);
  e.preventDefault();
});
function kvTestScriptClick(selector) {
  window.clicks = [];
  document.querySelector(selector).click();
}
function kvTestFooter() {
  return Array.from(document.querySelector(".pf-foot").childNodes, function (node) {
    if (node.nodeType === Node.TEXT_NODE) return node.data;
    var attributes = {};
    Array.from(node.attributes, function (a) { attributes[a.name] = a.value; });
    return {tag: node.localName, text: node.textContent, attributes: attributes};
  });
}
)JS";

// The hooks and headScript share one script element in the head, so they run before the body is
// parsed and before any runScript call. Both arguments are pasted in unescaped, so headScript must
// not contain a closing script tag.
std::string pageWith(std::string_view body, std::string_view headScript = "") {
  std::string html = "<!doctype html><html><head><meta charset=\"utf-8\"><script>";
  html += kHooks;
  html += headScript;
  html += "</script></head><body>";
  html += body;
  html += "</body></html>";
  return html;
}

// Holds decoys beside the real targets: a second download link that must keep its empty title, and
// two elements outside the footer that carry the client's attributes and must keep their text.
constexpr std::string_view kStandardBody =
    R"(<header><a class="kv-dl" href="/downloads">Get the app</a>)"
    R"(<a class="kv-dl" href="/downloads#2">Second</a></header>)"
    R"(<div data-app-version>outside the footer</div><div data-app-update>outside</div>)"
    R"(<a id="away" href="https://other.test/">elsewhere</a>)"
    R"(<footer class="pf-foot"><span>KestraVane</span></footer>)";

// The expected footer is written in the form kvTestFooter returns: an element becomes an object
// with tag, text and attributes, a text node a plain string.
const json kSiteText = {{"tag", "span"}, {"text", "KestraVane"}, {"attributes", json::object()}};
// A string, not an object, because the separator is a bare text node in the footer.
const json kSeparator = " \u00b7 ";

// The span the client adds when the footer has no version element of its own. JSON objects compare
// by key, so the order of the attributes does not matter.
json versionElement(const std::string& text) {
  return {{"tag", "span"},
          {"text", text},
          {"attributes", {{"data-app-version", ""}, {"class", "muted"}}}};
}

// The button the client adds when an update is known and the footer has no update element.
json updateButton(const std::string& text) {
  return {{"tag", "button"},
          {"text", text},
          {"attributes", {{"type", "button"}, {"class", "pf-chip on"}, {"data-app-update", ""}}}};
}

// All tests of the suite share one WebPage, so each begins with open(), which replaces the
// document and with it whatever the previous test left there.
class PageScript : public ::testing::Test {
 protected:
  // Runs inside RUN_ALL_TESTS, after main has initialised GTK; a static object would be built
  // before that.
  static void SetUpTestSuite() { page_ = new WebPage(); }
  static void TearDownTestSuite() {
    delete page_;
    page_ = nullptr;
  }

  // A failed assertion in these helpers is recorded but leaves only the helper, so the calling
  // test goes on.
  static void open(std::string_view body, std::string_view headScript = "") {
    ASSERT_TRUE(page_->load(pageWith(body, headScript), kAddress));
  }

  // In the client's own world, as the window runs it.
  static void runScript(const kv::rules::Update* update, std::string_view version = "0.36.1") {
    // A null update means that none is known. The default version is what the expected text
    // "Desktop v0.36.1" comes from.
    const WebPage::Result run =
        page_->evaluate(kv::rules::pageScript(kSite, version, update), WebPage::World::client);
    ASSERT_TRUE(run.ok) << run.error;
  }

  static void evaluate(const std::string& script) {
    // The trailing 0 gives every script a plain number as its final value, whatever its last
    // statement yields.
    const WebPage::Result run = page_->evaluate(script + "; 0");
    ASSERT_TRUE(run.ok) << run.error;
  }

  // Reads a value out of the page through JSON, so any text comes back byte for byte.
  static json read(const std::string& expression) {
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. A result that
    // is not JSON parses to a discarded value instead of throwing, so the caller's comparison
    // fails.
    const WebPage::Result run = page_->evaluate("JSON.stringify(" + expression + ")");
    EXPECT_TRUE(run.ok) << run.error;
    return json::parse(run.value, nullptr, false);
  }

  static json footer() { return read("kvTestFooter()"); }

  // The user clicks.
  static Posts click(const std::string& selector) { return page_->userClick(selector); }
  // A script of the page clicks.
  static Posts scriptClick(const std::string& selector) {
    // Dumping the selector as JSON turns it into a quoted and escaped script literal, so quotes
    // within it cannot end the string early.
    return page_->postsFrom("kvTestScriptClick(" + json(selector).dump() + ")");
  }

  static WebPage* page_;
};

WebPage* PageScript::page_ = nullptr;

TEST_F(PageScript, FirstRunMarksThePageAndFillsTheFooter) {
  struct Case {
    const char* name;
    const kv::rules::Update* update;
    json footer;
  };
  const Case cases[] = {
      {"update known",
       &kUpdate,
       {kSiteText, kSeparator, versionElement("Desktop v0.36.1"),
        updateButton("Update to v0.37.0")}},
      {"no update", nullptr, {kSiteText, kSeparator, versionElement("Desktop v0.36.1")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(kStandardBody);
    runScript(c.update);
    EXPECT_EQ(read("document.documentElement.getAttribute('data-client')"), "desktop");
    EXPECT_EQ(read("typeof window.__kvDesk"), "undefined") << "the guard is the client's own";
    // Only the first download link is given a title; the second keeps its empty one.
    EXPECT_EQ(read("Array.from(document.querySelectorAll('a.kv-dl'), a => a.title)"),
              json({"Desktop app Desktop v0.36.1", ""}));
    EXPECT_EQ(read("Array.from(document.querySelectorAll('div'), d => d.textContent)"),
              json({"outside the footer", "outside"}));
    EXPECT_EQ(footer(), c.footer);
    EXPECT_EQ(read("window.errors"), json::array());
  }
  // The button of the last run with an update posts the update message.
  open(kStandardBody);
  // A fresh page is needed because the last case above ran without an update and has no button.
  runScript(&kUpdate);
  EXPECT_EQ(click(".pf-foot [data-app-update]"), Posts{"kv:update"});
  // The page's scripts cannot press it for the user.
  EXPECT_EQ(scriptClick(".pf-foot [data-app-update]"), Posts{});
  EXPECT_EQ(click(".pf-foot [data-app-update]"), Posts{"kv:update"}) << "the user's next click";
}

TEST_F(PageScript, ManyRunsLeaveThePageAsOneRunDoes) {
  open(kStandardBody);
  runScript(&kUpdate);
  // The footer after a single run is the measure for the nine further runs below.
  const json once = footer();
  // Counts writes to the version text: the engine hides a write of an equal text from
  // mutation observers, but not from a setter.
  evaluate(
      "window.versionWrites = 0;"
      "var plain = Object.getOwnPropertyDescriptor(Node.prototype, 'textContent');"
      "Object.defineProperty(document.querySelector('.pf-foot [data-app-version]'),"
      "  'textContent', {get: plain.get, set: function (text) {"
      "    window.versionWrites++; plain.set.call(this, text); }})");
  for (int run = 2; run <= 10; ++run) runScript(&kUpdate);

  EXPECT_EQ(footer(), once);
  EXPECT_EQ(read("window.versionWrites"), 0) << "a current version text was rewritten";
  // After ten runs a listener added on each of them would have posted ten times.
  EXPECT_EQ(click("#away"), Posts{"kv:open:https://other.test/"}) << "one listener, one post";

  // The texts follow the latest run; the button comes and goes with the update.
  const kv::rules::Update newer{"0.38.0", kUpdate.downloadUrl};
  // Both versions move here, and the existing span and button take the new texts without a second
  // pair appearing.
  runScript(&newer, "0.36.2");
  EXPECT_EQ(footer(), json({kSiteText, kSeparator, versionElement("Desktop v0.36.2"),
                            updateButton("Update to v0.38.0")}));
  // The second run finds the button already gone and must leave the footer as it is.
  runScript(nullptr, "0.36.2");
  runScript(nullptr, "0.36.2");
  EXPECT_EQ(footer(), json({kSiteText, kSeparator, versionElement("Desktop v0.36.2")}));
  // An update with an empty version counts as no update, so no button comes back.
  const kv::rules::Update empty{"", kUpdate.downloadUrl};
  runScript(&empty, "0.36.2");
  EXPECT_EQ(footer(), json({kSiteText, kSeparator, versionElement("Desktop v0.36.2")}));
}

TEST_F(PageScript, RemovedVersionElementComesBackWithAnotherSeparator) {
  open(kStandardBody);
  runScript(nullptr);
  evaluate("document.querySelector('.pf-foot [data-app-version]').remove()");
  runScript(nullptr);
  // Removing the span left its separator behind as a text node. The next run adds a new separator
  // together with a new span, hence two in a row.
  EXPECT_EQ(footer(), json({kSiteText, kSeparator, kSeparator, versionElement("Desktop v0.36.1")}));
}

// When the footer already has elements with the client's attributes, the script only rewrites
// their text: tag, class and href stay, and no separator or button is added.
TEST_F(PageScript, UsesTheSitesOwnElementsAsTheyAre) {
  open(R"(<footer class="pf-foot"><span>KestraVane</span>)"
       R"(<em data-app-version class="site-version">v?</em>)"
       R"(<a href="#top" data-app-update class="site-chip">old</a></footer>)");
  const json siteVersion = {{"tag", "em"},
                            {"text", "Desktop v0.36.1"},
                            {"attributes", {{"data-app-version", ""}, {"class", "site-version"}}}};
  // The second run shows that elements of the site's own are found again, not doubled.
  runScript(&kUpdate);
  runScript(&kUpdate);
  EXPECT_EQ(footer(),
            json({kSiteText,
                  siteVersion,
                  {{"tag", "a"},
                   {"text", "Update to v0.37.0"},
                   {"attributes",
                    {{"href", "#top"}, {"data-app-update", ""}, {"class", "site-chip"}}}}}));
  // Only the text of the site's own update element is taken over. It gets no click handler, and a
  // user's click on it posts no update message.
  EXPECT_EQ(read("document.querySelector('[data-app-update]').onclick"), nullptr);
  EXPECT_EQ(click("[data-app-update]"), Posts{});

  // Without an update the site's own update element is removed too, while its version element
  // stays.
  runScript(nullptr);
  EXPECT_EQ(footer(), json({kSiteText, siteVersion}));
}

TEST_F(PageScript, PagesWithoutAFooterOnlyGetTheMarksTheyHaveRoomFor) {
  struct Case {
    const char* name;
    const char* body;
    json titles;
  };
  const Case cases[] = {
      {"download link, no footer",
       R"(<a class="kv-dl" href="/downloads">Get</a><a id="away" href="https://other.test/">x</a>)",
       {"Desktop app Desktop v0.36.1"}},
      {"neither", R"(<p>Plain</p><a id="away" href="https://other.test/">x</a>)", json::array()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(c.body);
    // The count before the run is compared with the count after it, so anything the script adds
    // directly to the body shows up.
    const json before = read("document.body.children.length");
    runScript(&kUpdate);
    EXPECT_EQ(read("document.documentElement.getAttribute('data-client')"), "desktop");
    EXPECT_EQ(read("Array.from(document.querySelectorAll('a.kv-dl'), a => a.title)"), c.titles);
    EXPECT_EQ(read("document.body.children.length"), before);
    EXPECT_EQ(read("document.querySelectorAll('[data-app-version], [data-app-update]').length"), 0);
    EXPECT_EQ(click("#away"), Posts{"kv:open:https://other.test/"});
    EXPECT_EQ(read("window.errors"), json::array());
  }
}

// The table below fixes the rule. An http or https link is diverted when its host, port included,
// differs from the page's, or when its target is exactly "_blank". A change of scheme alone on the
// same host is not enough, "_BLANK" does not count, and mailto, javascript, custom and unparsable
// addresses are left alone.
TEST_F(PageScript, DivertsOnlyLinksThatLeaveThePageOrAskForANewWindow) {
  // The base element must not count: links are resolved against the page's own address.
  open(
      R"(<base href="https://elsewhere.test/base/">)"
      R"(<a id="other-host" href="https://other.test/a/b?q=1&amp;r=%20x#frag">1</a>)"
      R"(<a id="other-port" href="http://site.test:8080/p">2</a>)"
      R"(<a id="same-host" href="/local">3</a>)"
      R"(<a id="same-host-blank" href="/local" target="_blank">4</a>)"
      R"(<a id="same-host-blank-upper" href="/local" target="_BLANK">5</a>)"
      R"(<a id="same-host-other-scheme" href="https://site.test/secure">6</a>)"
      R"(<a id="relative-blank" href="sub/page?x=1#y" target="_blank">7</a>)"
      R"(<a id="scheme-relative" href="//other.test/p">8</a>)"
      R"(<a id="mail" href="mailto:someone@other.test">9</a>)"
      R"(<a id="script" href="javascript:void 0">10</a>)"
      R"(<a id="custom" href="kestra://open/x">11</a>)"
      R"(<a id="unparsable" href="http://[bad">12</a>)"
      R"(<a id="image-link" href="https://other.test/img"><img alt="logo" width="20" height="20"></a>)"
      R"(<a id="text-link" href="https://other.test/text"><span><b>deep</b></span></a>)"
      R"(<a id="no-href" target="_blank">13</a>)"
      R"(<p id="plain">14</p>)");
  runScript(nullptr);

  struct Case {
    const char* target;
    const char* posted;  // empty: the click is left to the web view
  };
  // Posted addresses are absolute. "sub/page?x=1#y" resolves against /dir/index.html to
  // /dir/sub/page?x=1#y, and "//other.test/p" takes http from the page. The parser turns "&amp;"
  // into "&", while "%20" stays encoded. A click on an image or on nested text counts for the link
  // around it.
  const Case cases[] = {
      {"#other-host", "kv:open:https://other.test/a/b?q=1&r=%20x#frag"},
      {"#other-port", "kv:open:http://site.test:8080/p"},
      {"#same-host", ""},
      {"#same-host-blank", "kv:open:http://site.test/local"},
      {"#same-host-blank-upper", ""},
      {"#same-host-other-scheme", ""},
      {"#relative-blank", "kv:open:http://site.test/dir/sub/page?x=1#y"},
      {"#scheme-relative", "kv:open:http://other.test/p"},
      {"#mail", ""},
      {"#script", ""},
      {"#custom", ""},
      {"#unparsable", ""},
      {"#image-link img", "kv:open:https://other.test/img"},
      {"#text-link b", "kv:open:https://other.test/text"},
      {"#no-href", ""},
      {"#plain", ""},
  };
  // All cases click in one document after a single run of the script; the click hook stops
  // navigation, so the document survives to the last case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const std::string posted = c.posted;
    // An empty expectation must become an empty list: Posts{""} would mean one post with no text.
    EXPECT_EQ(click(c.target), posted.empty() ? Posts{} : Posts{posted});
    // The page's own handler still ran once, and saw the click cancelled only when diverted.
    EXPECT_EQ(read("window.clicks"), json::array({!posted.empty()}));
  }
  EXPECT_EQ(read("window.errors"), json::array());
}

TEST_F(PageScript, TextsFullOfSpecialCharactersShowAsWritten) {
  // These characters could end a string literal, a line or the script element if pasted in raw.
  // The space after \x01 is needed: without it the "e" of "end" would be read as part of the hex
  // escape.
  const std::string version =
      "0.36.1 \"q\" 'a' \\b\\ \nline\r\nbreak\t</script><b>&amp;\u2028\u2029\x01 end";
  const kv::rules::Update update{"0.37.0 </script>\"&\\\n\u2028 <img src=x onerror=alert(1)>",
                                 kUpdate.downloadUrl};
  open(kStandardBody);
  runScript(&update, version);
  EXPECT_EQ(read("document.querySelector('.pf-foot [data-app-version]').textContent"),
            "Desktop v" + version);
  // Of the release's tag, only the version it names shows.
  EXPECT_EQ(read("document.querySelector('.pf-foot [data-app-update]').textContent"),
            "Update to v0.37.0");
  EXPECT_EQ(read("document.querySelector('a.kv-dl').title"), "Desktop app Desktop v" + version);
  // The three are the site's own span, the version span and the update button; a tag parsed out of
  // either text would raise the count.
  EXPECT_EQ(read("document.querySelectorAll('.pf-foot *').length"), 3) << "text became markup";
  EXPECT_EQ(click("#away"), Posts{"kv:open:https://other.test/"});
}

TEST_F(PageScript, APagesOwnGuardCannotKeepTheListenerAway) {
  // The head script runs before the client's, so the page's value is already in place when the
  // client script starts.
  open(kStandardBody, "window.__kvDesk = 'the site\\'s own';");
  runScript(&kUpdate);
  EXPECT_EQ(click("#away"), Posts{"kv:open:https://other.test/"});
  EXPECT_EQ(read("window.clicks"), json::array({true}));
  // The page's variable also keeps its value, so the client script does not write to the page's
  // world.
  EXPECT_EQ(read("window.__kvDesk"), "the site's own");
  EXPECT_EQ(read("document.documentElement.getAttribute('data-client')"), "desktop");
  EXPECT_EQ(footer(), json({kSiteText, kSeparator, versionElement("Desktop v0.36.1"),
                            updateButton("Update to v0.37.0")}));
}

// The page's scripts and frames live in another world than the client's script: they can
// neither reach the channel nor plant one that the client's script would post to.
TEST_F(PageScript, ThePagesWorldHasNoChannelAndCannotPlantOne) {
  // The planted objects cover two names a script might post to, and both collect into
  // window.received. The diverted link and the update button must still reach the real channel.
  open(std::string(kStandardBody) + std::string(R"(<iframe srcdoc="<p>inner</p>"></iframe>)"),
       "window.received = [];"
       "window.chrome = {webview: {postMessage: function (m) { window.received.push(m); }}};"
       "window.webkit = {messageHandlers: {external: {postMessage: function (m) {"
       "  window.received.push(m); }}}};");
  runScript(&kUpdate);
  EXPECT_EQ(click("#away"), Posts{"kv:open:https://other.test/"});
  EXPECT_EQ(click(".pf-foot [data-app-update]"), Posts{"kv:update"});
  EXPECT_EQ(read("window.received"), json::array()) << "a planted channel got a message";

  // Loaded again without the planted objects, since the probes below would otherwise find those
  // instead of what the engine exposes.
  open(std::string(kStandardBody) + std::string(R"(<iframe srcdoc="<p>inner</p>"></iframe>)"));
  runScript(&kUpdate);
  const char* channel =
      "(w => typeof (w.webkit && w.webkit.messageHandlers &&"
      " w.webkit.messageHandlers.external))";
  // The probe is a function in text form, applied first to the page's window and then to its
  // frame. It yields "undefined" as soon as one step of the path is absent.
  EXPECT_EQ(read(std::string(channel) + "(window)"), "undefined");
  EXPECT_EQ(read(std::string(channel) + "(frames[0])"), "undefined");
  // The catch swallows the error that the absent channel raises, so the check rests on the empty
  // list of posts.
  EXPECT_EQ(page_->postsFrom("try { webkit.messageHandlers.external.postMessage('kv:update') }"
                             " catch (e) {}"),
            Posts{});
}

// A click made by a script is not the user's: the link is left to the window's navigation
// rules, and nothing is posted.
TEST_F(PageScript, ClicksMadeByScriptsPostNothing) {
  open(std::string(kStandardBody) +
       std::string(R"(<a id="blank" href="/x" target="_blank">new</a>)"));
  runScript(&kUpdate);
  // The link off the site is clicked twice, so that a first scripted click cannot open the way for
  // a second.
  for (const char* selector : {"#away", "#away", "#blank"}) {
    EXPECT_EQ(scriptClick(selector), Posts{}) << selector;
    // The page's handler saw the click uncancelled, which is what leaves the link to navigation.
    EXPECT_EQ(read("window.clicks"), json::array({false})) << selector;
  }
  EXPECT_EQ(click("#away"), Posts{"kv:open:https://other.test/"}) << "the user's click still is";
}

}  // namespace
