// Test harness of the demo site: tells the server what the page looks like after the
// client has decorated it, and clicks what the server asks it to click. It never touches
// the footer or the links itself.
(function () {
  "use strict";
  var where = function () { return location.pathname + location.search; };
  // Tells one document from the next, so a test sees whether the page was loaded again.
  var documentId = Date.now().toString(36) + "-" + Math.random().toString(36).slice(2);
  var clicked = [];  // selectors clicked on this document, "!" in front when not found

  // The footer's last few nodes, as plain data: what the client appends ends up here.
  function tail(parent, count) {
    var nodes = Array.prototype.slice.call(parent.childNodes, -count);
    return nodes.map(function (node) {
      if (node.nodeType !== Node.ELEMENT_NODE) return { node: "#text", text: node.textContent };
      var attributes = Array.prototype.map.call(node.attributes, function (a) {
        return a.name + "=" + a.value;
      }).sort();
      return { node: node.localName, text: node.textContent, attributes: attributes };
    });
  }

  function state() {
    var foot = document.querySelector(".pf-foot");
    var version = foot && foot.querySelector("[data-app-version]");
    var update = foot && foot.querySelector("[data-app-update]");
    var download = document.querySelector("a.kv-dl");
    return {
      path: where(),
      documentId: documentId,
      dataClient: document.documentElement.getAttribute("data-client"),
      footerText: foot ? foot.innerText : null,
      footerHtml: foot ? foot.outerHTML : null,
      footerTail: foot ? tail(foot, 3) : null,
      versionText: version ? version.textContent : null,
      hasUpdateButton: !!update,
      updateText: update ? update.textContent : null,
      downloadTitle: download ? download.title : null,
      visibility: document.visibilityState,
      devicePixelRatio: window.devicePixelRatio,
      innerWidth: window.innerWidth,
      prefersDark: window.matchMedia("(prefers-color-scheme: dark)").matches,
      clicked: clicked
    };
  }

  // "focus SELECTOR" only focuses the element, for a key the test then presses as the user.
  function clickAll(selectors) {
    selectors.forEach(function (selector) {
      var focusOnly = selector.indexOf("focus ") === 0;
      var element = document.querySelector(focusOnly ? selector.slice(6) : selector);
      clicked.push(element ? selector : "!" + selector);
      if (!element) return;
      // Queued before the click and sent after it: once the server has this, the click
      // has happened, even when it took the page away.
      fetch("/__clicked?selector=" + encodeURIComponent(selector), { keepalive: true })
        .catch(function () {});
      if (focusOnly) {
        element.focus();
      } else {
        element.click();
      }
    });
  }

  function report() {
    fetch("/__report", {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(state())
    }).then(function (response) { return response.json(); })
      .then(function (answer) { if (answer.click && answer.click.length) clickAll(answer.click); })
      .catch(function () {});
  }

  window.addEventListener("load", function () {
    fetch("/__loaded?path=" + encodeURIComponent(where()), { keepalive: true })
      .catch(function () {});
    report();
    setInterval(report, 1000);
  });
})();
