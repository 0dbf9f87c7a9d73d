// The live desk: reads the stream of messages and ticks, keeps the newest few hundred
// messages on the page, updates the prices, and moves to the next section on a timer.
// Every ten seconds it tells the demo server how big the page is (/__feed-stats).
(function () {
  "use strict";
  var live = document.getElementById("live");
  if (!live) return;
  var rate = function (name) { return parseInt(live.getAttribute("data-" + name), 10) || 0; };
  var keep = rate("keep") || 300;
  var feed = document.getElementById("feed");
  var tape = document.getElementById("tape");
  var board = document.getElementById("board");
  var received = 0;
  var last = {};  // instrument -> previous price, for the change and its colour
  var opening = {};

  function clock(seconds) {
    var pad = function (n) { return (n < 10 ? "0" : "") + n; };
    return pad(Math.floor(seconds / 3600)) + ":" + pad(Math.floor(seconds / 60) % 60) + ":" +
      pad(seconds % 60);
  }

  function addMessage(m) {  // [id, author, seconds, text]
    var item = document.createElement("li");
    item.className = "msg";
    item.setAttribute("data-id", m[0]);
    var who = document.createElement("b");
    who.textContent = m[1];
    var when = document.createElement("time");
    when.textContent = clock(m[2]);
    var text = document.createElement("span");
    text.textContent = m[3];
    item.appendChild(who);
    item.appendChild(when);
    item.appendChild(text);
    feed.insertBefore(item, feed.firstChild);
    while (feed.childElementCount > keep) feed.removeChild(feed.lastChild);
  }

  function addTick(t) {  // [instrument, price]
    var name = t[0], price = t[1];
    if (!(name in opening)) opening[name] = price;
    var direction = price >= (last[name] === undefined ? price : last[name]) ? "up" : "down";
    last[name] = price;
    if (tape) {
      var item = document.createElement("li");
      item.className = direction;
      item.textContent = name + " " + price;
      tape.insertBefore(item, tape.firstChild);
      while (tape.childElementCount > 40) tape.removeChild(tape.lastChild);
    }
    var row = board && board.querySelector('tr[data-symbol="' + name + '"]');
    if (row) {
      row.className = direction;
      row.querySelector(".last").textContent = String(price);
      row.querySelector(".chg").textContent =
        ((price / opening[name] - 1) * 100).toFixed(2) + "%";
    }
  }

  var query = "messages=" + rate("messages") + "&ticks=" + rate("ticks");
  var stream = new EventSource("/live/stream?" + query);
  stream.onmessage = function (event) {
    var batch = JSON.parse(event.data);
    if (feed) batch.m.forEach(addMessage);
    batch.t.forEach(addTick);
    received += batch.m.length;
  };

  function report() {
    var memory = window.performance && window.performance.memory;
    fetch("/__feed-stats", {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({
        path: location.pathname,
        received: received,
        messages: feed ? feed.childElementCount : 0,
        nodes: document.getElementsByTagName("*").length,
        jsHeap: memory && memory.usedJSHeapSize ? memory.usedJSHeapSize : null
      })
    }).catch(function () {});
  }
  setInterval(report, 10000);

  var every = rate("every");
  if (every > 0) {
    setTimeout(function () {
      stream.close();
      location.assign(live.getAttribute("data-next"));
    }, every * 1000);
  }
})();
