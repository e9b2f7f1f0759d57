// The page's sound and vibration, for the program's WebAudioDevice and WebHaptics
// (engine/backends/web), put at the head of stallkeeper.js by the build (--pre-js).
//
// The audio context is made once the game's first frame has been drawn, so making it does not hold up
// that picture, and runs only from the player's first touch on (browsers allow sound after a gesture;
// until then it is kept suspended even where a browser would not ask). An effect the game plays before
// the context runs waits, and is played as soon as it does, so the first touch's own sound is heard;
// the music waits the same way. A hidden tab's sound is suspended and comes back when it is shown.
//
// window.stallkeeperSounds lists each sound as it went out ({name, loop, at}: at in page milliseconds)
// and window.stallkeeperVibrations each vibration ({what, ms, at}), for tests; both keep the latest 1000.
(function () {
  'use strict';
  if (typeof window === 'undefined' || typeof document === 'undefined') return;

  var kept = 1000;
  var sounds = window.stallkeeperSounds = [];
  var vibrations = window.stallkeeperVibrations = [];
  var clips = {};    // number -> {name, samples, rate, buffer}
  var loops = {};    // number -> {clip, volume, node}
  var waiting = [];  // effects asked for before the context ran: {clip, volume, at}
  var waitingMost = 8;
  var waitingMs = 2000;
  var ctx = null;
  var gestured = false;
  var muted = false;

  function now() { return performance.now(); }
  function record(list, entry) {
    list.push(entry);
    if (list.length > kept) list.splice(0, list.length - kept);
  }
  function running() { return !!ctx && gestured && ctx.state === 'running' && document.visibilityState !== 'hidden'; }

  function start(clip, volume, loop) {
    if (!clip.buffer) {
      clip.buffer = ctx.createBuffer(1, clip.samples.length, clip.rate);
      clip.buffer.getChannelData(0).set(clip.samples);
    }
    var source = ctx.createBufferSource();
    source.buffer = clip.buffer;
    source.loop = loop;
    var gain = ctx.createGain();
    gain.gain.value = volume;
    source.connect(gain);
    gain.connect(ctx.destination);
    source.start();
    record(sounds, { name: clip.name, loop: loop, at: now() });
    return { source: source, gain: gain };
  }
  function stopNode(loop) {
    if (!loop.node) return;
    try { loop.node.source.stop(); } catch (e) {}
    loop.node.source.disconnect();
    loop.node.gain.disconnect();
    loop.node = null;
  }
  // Everything that waited for a running context.
  function flush() {
    if (!running() || muted) return;
    var t = now();
    var list = waiting;
    waiting = [];
    list.forEach(function (w) { if (t - w.at <= waitingMs) start(w.clip, w.volume, false); });
    Object.keys(loops).forEach(function (id) {
      var loop = loops[id];
      if (!loop.node) loop.node = start(loop.clip, loop.volume, true);
    });
  }
  function wake() {
    if (!ctx || !gestured || document.visibilityState === 'hidden') return;
    if (ctx.state === 'running') {
      flush();
      return;
    }
    ctx.resume().then(flush, function () {});
  }
  function make() {
    if (ctx) return;
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    var began = now();
    try {
      ctx = new Context();
    } catch (e) {
      ctx = null;
      return;
    }
    // When it was made, by the frames the program had run then (window.stallkeeperStats), and what
    // making it took, for tests and measurements.
    window.stallkeeperAudioMade = { at: now(), ms: now() - began, frames: (window.stallkeeperStats || {}).frames || 0 };
    ctx.onstatechange = flush;
    if (gestured) wake();
    else if (ctx.state === 'running') ctx.suspend().catch(function () {});
  }
  // Events a browser counts as a gesture that may start sound (touchstart is not one of them).
  function gesture() {
    gestured = true;
    if (ctx) wake();
    else make();
  }
  ['touchend', 'pointerup', 'mousedown', 'keydown', 'click'].forEach(function (name) {
    document.addEventListener(name, gesture, true);
  });
  document.addEventListener('visibilitychange', function () {
    if (!ctx) return;
    if (document.visibilityState === 'hidden') ctx.suspend().catch(function () {});
    else wake();
  });

  window.stallkeeperAudio = {
    // After the first drawn frame: made once that frame is on the screen.
    create: function () { setTimeout(make, 0); },
    clip: function (number, name, samples, rate) {
      var floats = new Float32Array(samples.length);
      for (var i = 0; i < samples.length; i++) floats[i] = samples[i] / 32768;
      clips[number] = { name: name, samples: floats, rate: rate, buffer: null };
    },
    forget: function (number) { delete clips[number]; },
    play: function (number, volume) {
      var clip = clips[number];
      if (!clip || muted) return;
      if (running()) {
        start(clip, volume, false);
        return;
      }
      waiting.push({ clip: clip, volume: volume, at: now() });
      if (waiting.length > waitingMost) waiting.shift();
    },
    startLoop: function (number, clipNumber, volume) {
      var clip = clips[clipNumber];
      if (!clip) return;
      loops[number] = { clip: clip, volume: volume, node: null };
      flush();
    },
    stopLoop: function (number) {
      var loop = loops[number];
      if (!loop) return;
      stopNode(loop);
      delete loops[number];
    },
    setMuted: function (on) {
      muted = on;
      if (on) {
        waiting = [];
        Object.keys(loops).forEach(function (id) { stopNode(loops[id]); });
      } else {
        flush();
      }
    },
    state: function () { return ctx ? ctx.state : 'none'; },
    vibrate: function (what, ms) {
      record(vibrations, { what: what, ms: ms, at: now() });
      try {
        if (navigator.vibrate) navigator.vibrate(ms);
      } catch (e) {}
    }
  };
})();
