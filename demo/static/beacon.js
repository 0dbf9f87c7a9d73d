// The quiet harness (server.py --quiet): only the load beacon, so an idle page costs nothing.
window.addEventListener("load", function () {
  fetch("/__loaded?path=" + encodeURIComponent(location.pathname + location.search),
        { keepalive: true }).catch(function () {});
});
