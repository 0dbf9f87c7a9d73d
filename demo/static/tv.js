// Live TV: the way a live-TV site streams, in small. The clip's fragmented-MP4 segments are
// fetched and fed to a MediaSource one after another, the clip again and again with its time
// moved on, so the player sees a stream that never ends. Playback starts with sound where the
// browser allows it, muted otherwise, with an unmute button. Once a second the page tells the
// demo server how the player is doing (/__media), so tests can read it.
(function () {
  "use strict";
  var tv = document.getElementById("tv");
  if (!tv) return;
  var video = document.getElementById("tv-video");
  var unmute = document.getElementById("tv-unmute");
  var meter = document.getElementById("tv-level");
  var clip = JSON.parse(tv.getAttribute("data-clip"));
  var AHEAD = 6, BEHIND = 10;  // seconds kept buffered before and after the playhead
  var failure = null;
  var appended = 0;
  var audio = null, level = 0;

  function fail(what) { if (!failure) failure = String(what); }

  // The level meter: the loudest sample of the last moment, read from the decoded sound
  // through Web Audio (it stays at zero while no sound is decoded, or while muted). Sound
  // that goes through Web Audio is no longer the video's own, and the engine then offers the
  // player to no media controls of the desktop; the page without a meter shows how a real
  // site's player appears there.
  if (meter) try {
    audio = new AudioContext();
    var analyser = audio.createAnalyser();
    audio.createMediaElementSource(video).connect(analyser);
    analyser.connect(audio.destination);
    var samples = new Float32Array(analyser.fftSize);
    setInterval(function () {
      analyser.getFloatTimeDomainData(samples);
      var peak = 0;
      for (var i = 0; i < samples.length; i++) peak = Math.max(peak, Math.abs(samples[i]));
      level = Math.max(level * 0.9, peak);
      meter.value = level;
    }, 100);
  } catch (e) {
    fail("audio: " + e);
  }

  // What the player is doing, in words, so each control can be tried by hand: from the page,
  // the context menu, the desktop's media controls, Escape.
  var fullScreenButton = document.getElementById("tv-fullscreen");
  var stateLine = document.getElementById("tv-state");
  function inFullScreen() { return !!document.fullscreenElement; }
  function showState() {
    var words = [video.paused ? "Paused" : "Playing", video.muted ? "muted" : "with sound"];
    if (inFullScreen()) words.push("full screen");
    stateLine.textContent = words.join(" · ");
    fullScreenButton.textContent = inFullScreen() ? "Leave full screen" : "Full screen";
  }
  ["play", "pause", "playing", "volumechange"].forEach(function (name) {
    video.addEventListener(name, showState);
  });
  document.addEventListener("fullscreenchange", showState);
  fullScreenButton.addEventListener("click", function () {
    if (inFullScreen()) return document.exitFullscreen().catch(fail);
    // The video itself, as a viewer's own button on a live player does.
    video.requestFullscreen().catch(function (e) { fail("full screen: " + e); });
  });

  // What the desktop's media controls show (the sound menu, a lock screen) and what their
  // Play and Pause do: the same as the page's own controls.
  if ("mediaSession" in navigator) {
    navigator.mediaSession.metadata = new MediaMetadata({
      title: "KV mode (Live TV)", artist: "KestraVane"
    });
    navigator.mediaSession.setActionHandler("play", function () {
      video.play().catch(fail);
    });
    navigator.mediaSession.setActionHandler("pause", function () { video.pause(); });
  }

  function showUnmute() { unmute.hidden = !video.muted; }
  unmute.addEventListener("click", function () {
    video.muted = false;
    if (audio) audio.resume();  // the click is the gesture Web Audio waits for
    showUnmute();
  });
  video.addEventListener("volumechange", showUnmute);
  video.addEventListener("error", function () {
    fail("video: " + (video.error ? video.error.code + " " + video.error.message : "?"));
  });

  // With sound when the browser lets this page, else muted as every browser allows.
  function start() {
    video.muted = false;
    video.play().then(function () {
      if (audio) return audio.resume();
    }, function () {
      video.muted = true;
      return video.play();
    }).catch(fail).then(showUnmute);
  }

  function get(name) {
    return fetch("/tv/" + name).then(function (response) {
      if (!response.ok) throw new Error(name + ": HTTP " + response.status);
      return response.arrayBuffer();
    });
  }

  // A live player does not wait for ever on a stuck playhead: it jumps to the next data
  // when it stands in a gap (the first frames need not start at 0), and nudges it on when
  // it stands still on data it has, which makes the engine pick the stream up again.
  var lastTime = -1, nudges = 0;
  function unstall() {
    var ranges = video.buffered, now = video.currentTime;
    if (video.paused || video.seeking || now !== lastTime || !ranges.length) {
      lastTime = now;
      return;
    }
    for (var i = 0; i < ranges.length; i++) {
      if (ranges.start(i) > now) {
        video.currentTime = ranges.start(i);
        nudges += 1;
        return;
      }
      if (ranges.end(i) > now + 0.5) {
        video.currentTime = now + 0.1;
        nudges += 1;
        return;
      }
    }
  }
  setInterval(unstall, 1000);

  function feed(source) {
    var buffer = source.addSourceBuffer(clip.type);
    var next = 0, loop = 0;
    function done() {
      return new Promise(function (resolve) {
        buffer.addEventListener("updateend", resolve, { once: true });
      });
    }
    function append(data) { buffer.appendBuffer(data); return done(); }
    // What has been watched goes, so a stream that runs all day holds a few seconds only.
    function trim() {
      var before = video.currentTime - BEHIND;
      if (buffer.buffered.length && buffer.buffered.start(0) < before) {
        buffer.remove(0, before);
        return done();
      }
      return Promise.resolve();
    }
    function step() {
      var end = buffer.buffered.length ? buffer.buffered.end(buffer.buffered.length - 1) : 0;
      if (end - video.currentTime > AHEAD) return setTimeout(step, 250);
      if (next === clip.segments.length) {
        next = 0;
        loop += 1;
      }
      buffer.timestampOffset = loop * clip.duration;
      get(clip.segments[next++]).then(append).then(function () {
        appended += 1;
        if (appended === 1) start();
        return trim();
      }).then(step, fail);
    }
    get(clip.init).then(append).then(step, fail);
  }

  // A script player plays only where the browser has Media Source Extensions for the type.
  if (!window.MediaSource || !MediaSource.isTypeSupported(clip.type)) {
    fail("not supported: " + clip.type);
  } else {
    var source = new MediaSource();
    source.addEventListener("sourceopen", function () {
      try { feed(source); } catch (e) { fail(e); }
    }, { once: true });
    video.src = URL.createObjectURL(source);
  }

  // The codecs live sites stream in, as a script player asks before it picks a rendition.
  var probes = {
    h264aac: 'video/mp4; codecs="avc1.42C01E, mp4a.40.2"',
    vp9opus: 'video/webm; codecs="vp9, opus"',
    av1: 'video/mp4; codecs="av01.0.05M.08"'
  };
  function supported() {
    var found = {};
    Object.keys(probes).forEach(function (name) {
      found[name] = !!window.MediaSource && MediaSource.isTypeSupported(probes[name]);
    });
    return found;
  }

  function report() {
    fetch("/__media", {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({
        loadedAt: performance.timeOrigin,  // tells one document's reports from the next
        currentTime: video.currentTime,
        videoWidth: video.videoWidth,
        videoHeight: video.videoHeight,
        paused: video.paused,
        muted: video.muted,
        unmuteShown: !unmute.hidden,
        fullScreen: document.fullscreenElement === video,
        stateShown: stateLine.textContent,
        audioTracks: video.audioTracks ? video.audioTracks.length : null,
        audioLevel: level,
        audioState: audio ? audio.state : null,
        appended: appended,
        nudges: nudges,
        buffered: video.buffered.length ?
          [video.buffered.start(0), video.buffered.end(video.buffered.length - 1)] : null,
        error: failure,
        supported: supported()
      })
    }).catch(function () {});
  }
  setInterval(report, 1000);
})();
