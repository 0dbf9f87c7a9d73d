// The demo's message desk: "New message" counts one more unread message in the page's
// title ("(3) Morning briefing · KestraVane") and posts a notification for it, as the real
// site does; "Mark all read" clears the count. A click on the notification opens the desk.
(function () {
  "use strict";
  var baseTitle = document.title.replace(/^\(\d+\+?\) /, "");
  var unread = 0;
  var senders = ["Anna (Frankfurt desk)", "Luca (Milan)", "Sofie (Copenhagen)", "Marek (Warsaw)"];
  var lines = ["Bund yields edge lower into the auction.", "EUR/USD through 1.09, stops above.",
               "Nordic banks open firmer on the rate call.", "PMI print at 10:00, consensus 47.2."];

  function show() {
    document.title = unread > 0 ? "(" + unread + ") " + baseTitle : baseTitle;
    var counter = document.getElementById("desk-unread");
    if (counter) counter.textContent = unread === 1 ? "1 unread message" : unread + " unread messages";
  }

  function newMessage() {
    var i = unread % senders.length;
    unread += 1;
    show();
    if (!("Notification" in window) || Notification.permission !== "granted") return;
    var note = new Notification(senders[i], { body: lines[i], tag: "desk" });
    note.onclick = function () { document.getElementById("desk").scrollIntoView(); };
  }

  window.addEventListener("DOMContentLoaded", function () {
    var add = document.getElementById("desk-new");
    var clear = document.getElementById("desk-read");
    if (add) add.addEventListener("click", newMessage);
    if (clear) clear.addEventListener("click", function () { unread = 0; show(); });
    show();
  });
})();
