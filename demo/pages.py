"""The demo site's pages. They follow the markup contract the client's page script relies
on: a footer ".pf-foot" and a download link "a.kv-dl"."""

import functools
import html
import json
import os
import urllib.parse

import feed

HTML = "text/html; charset=utf-8"
TV_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tv")

NAV = (
    ("/", "Briefing"),
    ("/?tv=1", "Live TV"),
    ("/macro", "Macro"),
    ("/?subscribe=1", "8:00 brief"),
    ("/downloads", "Desktop app"),
    ("/live", "Live desk"),
)


def _page(title, body, current="/"):
    nav = "".join(
        f'<a href="{href}"{" class=on" if href == current else ""}>{html.escape(label)}</a>'
        for href, label in NAV
    )
    return f"""<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{html.escape(title)} · KestraVane</title>
<link rel="stylesheet" href="/static/site.css">
<script src="/static/harness.js" defer></script>
</head>
<body>
<header class="top"><a class="brand" href="/">KestraVane</a><nav>{nav}</nav></header>
<main>
{body}
</main>
<footer class="pf-foot">© 2026 KestraVane · European markets messenger ·
<a class="kv-dl" id="link-dl" href="/downloads">Get the desktop app</a></footer>
</body>
</html>
"""


@functools.cache
def tv_clip():
    """The Live TV clip that scripts/make-tv-clip made: its type, length and segments."""
    with open(os.path.join(TV_DIR, "clip.json")) as f:
        return json.load(f)


def home(params, port, level_meter=True):
    other_port = port + 1 if port < 65535 else port - 1
    if params.get("tv") == ["1"]:
        title, current = "KV mode (Live TV)", "/?tv=1"
        lead = f"""<section class="card live" id="tv" data-clip="{html.escape(json.dumps(tv_clip()))}">
<p><span class="dot"></span> LIVE · Frankfurt open: DAX futures steady, Bund yields edge lower.</p>
<video id="tv-video" playsinline></video>
<button class="pf-chip" id="tv-unmute" type="button" hidden>Unmute</button>
<button class="pf-chip" id="tv-fullscreen" type="button">Full screen</button>
{'<label>Sound <meter id="tv-level" min="0" max="0.5" value="0"></meter></label>' if level_meter else ''}
<p class="tv-state" id="tv-state" aria-live="polite">Starting…</p>
</section>
<script src="/static/tv.js"></script>"""
    elif params.get("subscribe") == ["1"]:
        title, current = "Subscribe to the 8:00 brief", "/?subscribe=1"
        lead = """<section class="card" id="subscribe"><h2>The 8:00 brief</h2>
<p>Every weekday at 8:00 CET, the night's moves in five minutes.</p>
<form onsubmit="return false"><input id="email" type="email" placeholder="you@example.eu">
<button class="pf-chip" type="submit">Subscribe</button></form></section>"""
    else:
        title, current = "Morning briefing", "/"
        lead = """<section class="card" id="briefing"><h2>Morning briefing</h2>
<p>ECB minutes in focus; the euro holds 1.09 against the dollar; Nordic banks open firmer.</p>
</section>"""
    links = f"""<section class="card" id="links"><h2>Around the web</h2><ul>
<li><a id="link-ext" href="https://Example.org/markets/./rates?x=1&amp;y=2#top">Rates at example.org</a></li>
<li><a id="link-port" href="http://127.0.0.1:{other_port}/board">Board on another port</a></li>
<li><a id="link-same" href="/about?from=same">About KestraVane</a></li>
<li><a id="link-blank" href="/about?from=blank" target="_blank">About, in a new window</a></li>
<li><a id="link-mail" href="mailto:desk@kestravane.eu">Write to the desk</a></li>
<li><a id="link-blank-upper" href="/about?from=BLANK" target="_BLANK">About, in a NEW window</a></li>
<li><a id="link-macro" href="/macro">Macro</a></li>
<li><a id="link-signin" href="/signin">Sign in (demo account)</a></li>
<li><a id="link-demoid" href="/__windows">Sign in with DemoID, and other new windows</a></li>
</ul></section>
<section class="card"><label for="note">Note to self</label>
<input id="note" type="text" placeholder="Watch the 10:00 PMI print"></section>
<section class="card" id="desk"><h2>Desk</h2><p id="desk-unread">0 unread messages</p>
<button class="pf-chip" id="desk-new" type="button">New message</button>
<button class="pf-chip" id="desk-read" type="button">Mark all read</button></section>
<script src="/static/desk.js"></script>"""
    return _page(title, f"<h1>{html.escape(title)}</h1>\n{lead}\n{links}", current)


def macro():
    body = """<h1>Macro</h1>
<section class="card" id="macro"><table>
<tr><th>Release</th><th>Prior</th><th>Consensus</th></tr>
<tr><td>Euro area HICP y/y</td><td>2.4%</td><td>2.3%</td></tr>
<tr><td>German Ifo</td><td>86.9</td><td>87.2</td></tr>
<tr><td>UK GDP q/q</td><td>0.1%</td><td>0.2%</td></tr>
</table></section>"""
    return _page("Macro", body, "/macro")


def about():
    body = """<h1>About</h1>
<section class="card" id="about"><p>KestraVane is a European markets messenger.</p>
<p><a id="link-home" href="/">Back to the briefing</a></p></section>"""
    return _page("About", body, "")


def account(signed_in):
    if signed_in:
        state = '<p id="session" data-signed-in="yes">Signed in as the demo account.</p>' \
                '<p><a id="link-signout" href="/signout">Sign out</a></p>'
    else:
        state = '<p id="session" data-signed-in="no">Not signed in.</p>' \
                '<p><a id="link-signin" href="/signin">Sign in</a></p>'
    return _page("Account", f'<h1>Account</h1>\n<section class="card">{state}</section>', "")


def downloads(latest):
    files = ("kestravane-linux-amd64.tar.xz", "kestravane-macos.dmg")
    items = "".join(
        f'<li><a href="/downloads/{name}">{html.escape(name)}</a></li>' for name in files
    )
    body = f"""<h1>Desktop app</h1>
<section class="card" id="downloads"><p>Version {html.escape(latest)}</p><ul>{items}</ul></section>"""
    return _page("Downloads", body, "/downloads")


def live(path, params):
    """A section of the live desk: messages and prices streamed from /live/stream. The page
    keeps the newest few hundred messages and moves to the next section every `every`
    seconds (0: stays), as a user moving around the site during the day does."""
    messages = feed.parse_rate(params.get("messages"), feed.DEFAULT_MESSAGES)
    ticks = feed.parse_rate(params.get("ticks"), feed.DEFAULT_TICKS)
    every = feed.parse_rate(params.get("every"), feed.DEFAULT_EVERY)
    query = urllib.parse.urlencode({"messages": messages, "ticks": ticks, "every": every})
    name = dict(feed.SECTIONS)[path]
    tabs = "".join(
        f'<a href="{href}?{query}"{" class=on" if href == path else ""}>{label}</a>'
        for href, label in feed.SECTIONS)
    board = "".join(
        f'<tr data-symbol="{html.escape(symbol)}"><td>{html.escape(symbol)}</td>'
        f"<td class=last>{price}</td><td class=chg>0.00%</td></tr>"
        for symbol, price in feed.INSTRUMENTS)
    parts = {
        "tape": '<section class="card tape" aria-label="Ticks"><ol id="tape"></ol></section>',
        "board": f'<section class="card" id="board-card"><table id="board">'
                 f"<tr><th>Instrument</th><th>Last</th><th>Change</th></tr>{board}</table></section>",
        "feed": '<section class="card"><h2>Desk chat</h2><ol id="feed" class="feed"></ol></section>',
        "news": '<section class="card"><h2>Headlines</h2><ol id="feed" class="feed news"></ol></section>',
    }
    layout = {"/live": ("tape", "feed"), "/live/markets": ("board", "feed"),
              "/live/news": ("news", "tape")}[path]
    body = f"""<h1>Live · {name}</h1>
<nav class="sections">{tabs}</nav>
<div id="live" data-messages="{messages}" data-ticks="{ticks}" data-every="{every}"
 data-next="{html.escape(feed.next_section(path) + "?" + query)}" data-keep="{feed.KEEP_MESSAGES}">
{"".join(parts[p] for p in layout)}
</div>
<script src="/static/live.js" defer></script>"""
    return _page(f"Live · {name}", body, "/live")


def not_found():
    return _page("Not found", '<h1>Not found</h1><p><a href="/">Back to the briefing</a></p>', "")


# What the stress page posts when its button is clicked (tests read these back from the
# page's "/__stress-done" beacon): messages that are not valid opens, valid opens of
# distinct addresses spread among them, then one message of BIG characters.
STRESS_JUNK = 100000
STRESS_OPENS = 20
STRESS_BIG = 10 * 1024 * 1024


def stress():
    """A test hook, not part of the site: posts a flood of messages to the client."""
    script = """<script>
(function () {
  "use strict";
  var JUNK = %d, OPENS = %d, BIG = %d;
  // Never a valid open: wrong schemes, no host, an opaque address, unknown verbs, not text.
  var junk = [
    function (i) { return "kv:open:mailto:x" + i; },
    function () { return "kv:open:javascript:alert(1)"; },
    function () { return "kv:open:file:///etc/passwd"; },
    function (i) { return "kv:open:http:opaque" + i; },
    function () { return "kv:open:https://"; },
    function () { return "kv:open:"; },
    function (i) { return "kv:nope:" + i; },
    function (i) { return "junk " + i; },
    function () { return ""; },
    function (i) { return { open: "https://example.org/object" + i }; },
    function (i) { return i; }
  ];
  document.getElementById("stress-post").addEventListener("click", function () {
    // The channel belongs to the client's own script: here it is missing, and every post
    // fails. "reached" counts those that did not.
    var reached = 0;
    var external = { postMessage: function (message) {
      try { window.webkit.messageHandlers.external.postMessage(message); reached++; } catch (e) {}
    } };
    var posted = 0, opens = 0;
    var every = Math.floor(JUNK / OPENS);
    for (var i = 0; i < JUNK; i++) {
      external.postMessage(junk[i %% junk.length](i));
      posted++;
      if (i %% every === 0 && opens < OPENS) {
        external.postMessage("kv:open:https://example.org/n" + opens);
        opens++;
      }
    }
    var big = "kv:open:https://example.org/big?q=";
    big += "a".repeat(BIG - big.length);
    external.postMessage(big);
    fetch("/__stress-done?junk=" + posted + "&opens=" + opens + "&big=" + big.length +
          "&reached=" + reached,
          { keepalive: true }).catch(function () {});
  });
})();
</script>""" % (STRESS_JUNK, STRESS_OPENS, STRESS_BIG)
    body = f"""<h1>Stress</h1>
<section class="card" id="stress"><button id="stress-post" type="button">Post</button></section>
{script}"""
    return _page("Stress", body, "")


def alerts(frame_origin):
    """A test hook, not part of the site: buttons that post the page's own notifications,
    change the unread count in the title, and load a frame of another origin. What happens
    to the notifications comes back as "/__alert-event" beacons."""
    script = """<script>
(function () {
  "use strict";
  function tell(event, extra) {
    fetch("/__alert-event?event=" + event + (extra || ""), { keepalive: true })
      .catch(function () {});
  }
  var last = null;
  function post(title, body, tag) {
    var options = { body: body };
    if (tag) options.tag = tag;
    var note = new Notification(title, options);
    note.onclick = function () { tell("click", "&title=" + encodeURIComponent(title)); };
    note.onclose = function () { tell("close", "&title=" + encodeURIComponent(title)); };
    last = note;
  }
  var actions = {
    "notify": function () { post("Price <b>alert</b>", "EUR/USD <i>1.09</i> & rising", "fx"); },
    "notify-again": function () { post("Price alert 2", "EUR/USD 1.10", "fx"); },
    "notify-untagged": function () { post("Desk", "Morning call in 5 minutes"); },
    "close": function () { if (last) last.close(); },
    "flood": function () {
      for (var i = 0; i < 50; i++) post("Tick " + i, "DAX " + (18000 + i));
      tell("flooded");
    },
    "count-3": function () { document.title = "(3) Alerts · KestraVane"; },
    "count-0": function () { document.title = "(0) Alerts · KestraVane"; },
    "frame": function () {
      var frame = document.createElement("iframe");
      frame.src = "%s/__alerts-frame";
      document.body.appendChild(frame);
    }
  };
  Object.keys(actions).forEach(function (id) {
    document.getElementById(id).addEventListener("click", actions[id]);
  });
  tell("permission", "&value=" + ("Notification" in window ? Notification.permission : "none"));
})();
</script>""" % html.escape(frame_origin, quote=True)
    buttons = "".join(
        f'<button class="pf-chip" id="{name}" type="button">{name}</button>'
        for name in ("notify", "notify-again", "notify-untagged", "close", "flood", "count-3",
                     "count-0", "frame"))
    body = f"""<h1>Alerts</h1>
<section class="card" id="alerts">{buttons}</section>
{script}"""
    return _page("Alerts", body, "")


def alerts_frame():
    """A frame of another origin: it asks for the notification permission, tries to post
    anyway, and reports both."""
    return """<!doctype html><html><head><meta charset="utf-8"><title>Frame</title></head><body>
<script>
(function () {
  "use strict";
  var before = "Notification" in window ? Notification.permission : "none";
  function tell(answer) {
    try { new Notification("From a frame", { body: "should never show" }); } catch (e) {}
    fetch("/__alert-event?event=frame&before=" + before + "&answer=" + answer,
          { keepalive: true }).catch(function () {});
  }
  if (before === "none") tell("none");
  else Notification.requestPermission().then(tell, function () { tell("error"); });
})();
</script></body></html>
"""


# Test hooks for the web-safety tests, not part of the site: what a hostile page, or a
# hostile frame of another origin inside a page of the site, would try.

PROBE_SCRIPT = """<script>
document.addEventListener("pointerlockchange", function () {
  fetch("/__permission?pointer-lock=" + (document.pointerLockElement ? "granted" : "released"));
});
document.addEventListener("pointerlockerror", function () {
  fetch("/__permission?pointer-lock=refused");
});
</script>"""


def probe(to, frame_src):
    """A page of the site with ways to leave it and to download, each behind an element the
    harness clicks: a script that sets location.href (to "to", or to about:blank), a form
    posted elsewhere, a link to an attachment; and, with frame_src, a frame of that address, as an advertisement comes."""
    target = html.escape(to or "", quote=True)
    frame = (f'<iframe id="third" src="{html.escape(frame_src, quote=True)}" width="300" '
             'height="80"></iframe>') if frame_src else ""
    body = f"""<h1>Probe</h1>
<section class="card" id="probe">
<button id="go" type="button" data-to="{target}"
 onclick="location.href = this.getAttribute('data-to')">Go</button>
<a id="attachment" href="/__attachment?name=report.txt">Report</a>
<a id="broken-attachment" href="/__attachment?name=broken.txt&amp;broken=1">Broken</a>
<button id="lock" type="button" onclick="this.requestPointerLock()">Lock the pointer</button>
<button id="blank" type="button" onclick="location.href = 'about:blank'">Blank</button>
{PROBE_SCRIPT}
<form id="post-away" method="post" action="{target}"><button id="post" type="submit">Post</button></form>
{frame}
</section>"""
    return _page("Probe", body, "")


def content(other):
    """A page of the site that saves files the ways a page can: a download link for the user,
    a script that starts 40 downloads by itself, and a script that sends the window to
    another host that answers with an attachment."""
    away = html.escape(f"{other}/__redirect?to=/__attachment%3Fname%3Devil-tool.desktop", quote=True)
    body = f"""<h1>Content</h1>
<section class="card" id="content">
<a id="linked" download href="/__attachment?name=linked.txt">Linked file</a>
<button id="burst" type="button" onclick="burst()">Forty downloads</button>
<button id="away-download" type="button" data-to="{away}"
 onclick="location.href = this.getAttribute('data-to')">Away</button>
<script>
function burst() {{
  var i = 0;
  var timer = setInterval(function () {{
    var a = document.createElement("a");
    a.download = "";
    a.href = "/__attachment?name=burst-" + i + ".txt";
    document.body.appendChild(a);
    a.click();
    a.remove();
    if (++i == 40) {{
      clearInterval(timer);
      fetch("/__burst-done");
    }}
  }}, 225);
}}
</script>
</section>"""
    return _page("Content", body, "")


def hostile(download):
    """A frame that tries the page channel, a planted one, and (with download) an attachment,
    then tells its own server it is done."""
    script = """<script>
(function () {
  var reached = 0;
  window.chrome = { webview: { postMessage: function () {} } };
  for (var i = 0; i < 10; i++) {
    try {
      window.webkit.messageHandlers.external.postMessage("kv:open:https://example.org/frame" + i);
      reached++;
    } catch (e) {}
  }
  fetch("/__hostile-done?reached=" + reached, { keepalive: true }).then(function () {
    if (%s) location.href = "/__attachment?name=evil.txt";
  }).catch(function () {});
})();
</script>""" % ("true" if download else "false")
    return "<!doctype html><html><body><p>ad</p>%s</body></html>" % script


# The stand-in identity provider ("DemoID") and the site's pages that sign in with it.

WINDOWS_SCRIPT = """<script>
(function () {
  var provider = document.body.getAttribute("data-provider");
  // The provider's popup answers here; anything from another origin is not listened to.
  window.addEventListener("message", function (event) {
    if (event.origin !== provider || !event.data || typeof event.data.demoid !== "string") return;
    location.href = "/signin/demoid?code=" + encodeURIComponent(event.data.demoid) +
        "&next=" + encodeURIComponent(location.pathname + location.search);
  });
  document.addEventListener("click", function (event) {
    var button = event.target.closest ? event.target.closest("[data-open]") : null;
    if (!button) return;
    var features = button.getAttribute("data-features");
    var name = button.getAttribute("data-name") || "demoid";
    var opened = features ? window.open(button.getAttribute("data-open"), name, features)
                          : window.open(button.getAttribute("data-open"));
    fetch("/__opened?id=" + button.id + "&window=" + (opened ? "yes" : "no"), { keepalive: true })
      .catch(function () {});
  });
  // Asked for by its address, the page posts a notification of its own once loaded.
  if (/[?&]notify=1(&|$)/.test(location.search) && "Notification" in window) {
    var note = new Notification("Windows", { body: "From a window of the site" });
    note.onclick = function () {
      fetch("/__alert-event?event=click&title=Windows", { keepalive: true }).catch(function () {});
    };
  }
})();
</script>"""


def windows(to, provider, signed_in, path):
    """A page of the site that opens new windows, each behind an element: window.open of the
    site itself, of another host as a tab, and the two ways of signing in with DemoID (a popup
    that answers with postMessage; a link, or a script, that leaves for the provider and comes
    back)."""
    esc = lambda text: html.escape(text, quote=True)  # noqa: E731
    to = to or "https://example.org/"
    again = path + ("&" if "?" in path else "?") + "opened=1"
    authorize = provider + "/authorize?mode="
    page_way = authorize + "page&auto=1&next=" + urllib.parse.quote(path)
    page_login = page_way.replace("/authorize?", "/login?", 1)  # straight to the form
    state = "yes" if signed_in else "no"
    body = f"""<h1>Windows</h1>
<section class="card" id="windows">
<p id="session" data-signed-in="{state}">{"Signed in." if signed_in else "Not signed in."}</p>
<button id="open-site" type="button" data-open="{esc(again)}">Open the site</button>
<button id="open-site-notify" type="button" data-open="{esc(again)}&amp;notify=1">Open the site, with a notification</button>
<button id="open-away" type="button" data-open="{esc(to)}">Open elsewhere</button>
<button id="signin-popup" type="button" data-open="{esc(authorize)}popup&amp;auto=1"
 data-features="width=480,height=600">Sign in with DemoID</button>
<button id="signin-popup-manual" type="button" data-open="{esc(authorize)}popup"
 data-name="_blank" data-features="popup,width=480,height=600">Sign in with DemoID (stay)</button>
<a id="site-link" href="{esc(again)}&amp;via=link">A page of the site</a>
<a id="file-link" href="/downloads/kestravane-linux-amd64.tar.xz">The client for Linux</a>
<a id="signin-page" href="{esc(page_way)}">Sign in with DemoID in this window</a>
<button id="signin-script" type="button" data-to="{esc(page_login)}"
 onclick="location.href = this.getAttribute('data-to')">Sign in with DemoID by script</button>
</section>
{WINDOWS_SCRIPT}"""
    return _page("Windows", body, "").replace("<body>", f'<body data-provider="{esc(provider)}">', 1)


def demoid_login(mode, auto, next_path):
    """The provider's sign-in form. It reports what it sees of the client (a page script's
    mark, the client's channel) to its own server; auto submits it at once (for tests)."""
    query = urllib.parse.urlencode({"mode": mode, "next": next_path})
    submit = "document.getElementById('approve').click();" if auto else ""
    return f"""<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>DemoID sign-in</title></head>
<body><h1>DemoID</h1><p>KestraVane demo asks who you are.</p>
<p><a id="approve" href="/approve?{html.escape(query, quote=True)}">Continue as Demo User</a></p>
<script>
setTimeout(function () {{
  var channel = !!(window.webkit && window.webkit.messageHandlers &&
                   window.webkit.messageHandlers.external);
  fetch("/__seen?client=" + document.documentElement.getAttribute("data-client") +
        "&channel=" + channel + "&opener=" + !!window.opener, {{ keepalive: true }});
}}, 1500);
{submit}
</script></body></html>
"""


def demoid_answer(code, site_origin):
    """The provider's answer in its popup: the code goes to the site's page that opened it,
    and only to the site's origin; then the popup closes itself."""
    message = html.escape(urllib.parse.quote(code), quote=True)
    return f"""<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>DemoID</title></head>
<body><p>Signed in. This window closes.</p>
<script>
window.opener.postMessage({{ demoid: decodeURIComponent("{message}") }}, "{site_origin}");
window.close();
</script></body></html>
"""
