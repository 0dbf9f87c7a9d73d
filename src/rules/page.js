// Page integration script. kv::rules::pageScript fills its five slots (the marker comments below)
// by plain replacement and sends the rest as written. Every run is complete in itself and
// leaves a document as one run would, so it may run any number of times.
/* global kvPost -- declared by the posting function that fills the first slot */
(function (data) {
  /*@KV_POST@*/
  document.documentElement.setAttribute("data-client", "desktop");

  // One listener per document: the guard lives on the page's own global object.
  if (!window.__kvDesk) {
    window.__kvDesk = 1;
    document.addEventListener(
      "click",
      function (event) {
        // Only the user's own clicks: a click made by a script is left to the window's
        // navigation rules.
        if (!event.isTrusted) {
          return;
        }
        var target = event.target;
        if (!target || typeof target.closest !== "function") {
          return;
        }
        var anchor = target.closest("a[href]");
        if (!anchor) {
          return;
        }
        var url;
        try {
          // The page's own address, not a <base> element: links are judged as the user sees them.
          url = new URL(anchor.getAttribute("href"), location.href);
        } catch (error) {
          return;
        }
        if (url.protocol !== "http:" && url.protocol !== "https:") {
          return;
        }
        var leavesPage = url.host !== location.host;
        if (!leavesPage && anchor.getAttribute("target") !== "_blank") {
          return;
        }
        // Propagation goes on: the page's own handlers still see the click.
        event.preventDefault();
        kvPost("/*@KV_OPEN@*/" + url.href);
      },
      true
    );
  }

  var download = document.querySelector("a.kv-dl");
  if (download) {
    download.title = "Desktop app " + data.label;
  }

  var footer = document.querySelector(".pf-foot");
  if (!footer) {
    return;
  }

  var version = footer.querySelector("[data-app-version]");
  if (!version) {
    version = document.createElement("span");
    version.setAttribute("data-app-version", "");
    version.className = "muted";
    footer.appendChild(document.createTextNode(" \u00b7 "));
    footer.appendChild(version);
  }
  // Left alone when current, so the page sees no needless mutation every few seconds.
  if (version.textContent !== data.label) {
    version.textContent = data.label;
  }

  var update = footer.querySelector("[data-app-update]");
  if (!data.latest) {
    if (update) {
      update.remove();
    }
    return;
  }
  if (!update) {
    update = document.createElement("button");
    update.type = "button";
    update.className = "pf-chip on";
    update.setAttribute("data-app-update", "");
    update.onclick = function (event) {
      // The user's own clicks only: a script's click() opens nothing.
      if (event.isTrusted) {
        kvPost("/*@KV_UPDATE@*/");
      }
    };
    footer.appendChild(update);
  }
  update.textContent = "/*@KV_UPDATE_LABEL@*/" + data.latest;
})(/*@KV_DATA@*/);
