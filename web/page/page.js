// The page around the game: the start image and a progress bar until the game shows its first
// screen, and on a phone what an app would have: the screen kept awake, the browser's back kept
// from leaving, full screen in landscape, a prompt to turn a phone held upright, and the game told
// when the page is hidden (it pauses and saves as an app does when it goes to the background).
(function () {
  const build = window.quibBuild || {};
  const canvas = document.getElementById('canvas');
  const start = document.getElementById('start');
  const bar = document.querySelector('#progress div');
  const message = document.getElementById('quib-message');

  const agent = navigator.userAgent || '';
  const touchMac = /Macintosh/.test(agent) && navigator.maxTouchPoints > 1;
  const iOS = /iPhone|iPad|iPod/.test(agent) || touchMac;
  const mobile = iOS || /Android/.test(agent) || matchMedia('(pointer: coarse)').matches;
  const standalone = matchMedia('(display-mode: fullscreen), (display-mode: standalone)').matches ||
    navigator.standalone === true;

  // --- download progress: the wasm by its own bytes, the data package by the loader's reports.
  const expected = { wasm: build.wasmBytes || 0, data: build.dataBytes || 0 };
  const received = { wasm: 0, data: 0 };
  function showProgress() {
    const total = expected.wasm + expected.data;
    if (total <= 0) return;
    const part = Math.min(received.wasm, expected.wasm) + Math.min(received.data, expected.data);
    bar.style.width = `${(100 * part / total).toFixed(1)}%`;
  }
  async function fetchCounting(url, into) {
    const reply = await fetch(url, { credentials: 'same-origin' });
    if (!reply.ok) throw new Error(`${url}: HTTP ${reply.status}`);
    if (!reply.body || !reply.body.getReader) {
      const whole = new Uint8Array(await reply.arrayBuffer());
      received[into] = whole.length;
      showProgress();
      return whole;
    }
    const reader = reply.body.getReader();
    const pieces = [];
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      pieces.push(value);
      received[into] += value.length;
      showProgress();
    }
    const whole = new Uint8Array(received[into]);
    let at = 0;
    for (const piece of pieces) {
      whole.set(piece, at);
      at += piece.length;
    }
    return whole;
  }

  function say(text) {
    message.textContent = text;
  }

  const Module = window.Module = window.Module || {};
  Module.canvas = canvas;
  Module.instantiateWasm = (imports, receive) => {
    fetchCounting('quib-tavlin.wasm', 'wasm')
      .then((bytes) => WebAssembly.instantiate(bytes, imports))
      .then((made) => receive(made.instance, made.module))
      .catch((error) => {
        console.error('page: the game did not load:', error);
        say('The game could not be loaded. Check the connection and reload the page.');
      });
    return {};
  };
  Module.setStatus = (status) => {
    const found = /\((\d+)\/(\d+)\)/.exec(status || '');
    if (found) {
      received.data = Number(found[1]);
      if (!expected.data) expected.data = Number(found[2]);
      showProgress();
    }
  };
  Module.monitorRunDependencies = (left) => {
    if (left === 0) {
      received.wasm = expected.wasm;
      received.data = expected.data;
      showProgress();
    }
  };
  // The game's own one-line problems (an option the page cannot honour) go on the page as well.
  Module.printErr = (line) => {
    console.warn(line);
    if (typeof line === 'string' && line.startsWith('quib-tavlin: ')) say(line);
  };

  // The game covers the canvas with its own start image at first; the page's goes once the first
  // screen is up, so the player never sees an empty canvas.
  Module.quibPage = {
    firstScreen() {
      gameUp = true;
      // Called from inside a frame: the game hears of a page already hidden or upright after it.
      setTimeout(tellGame, 0);
      document.getElementById('progress').classList.add('done');
      start.classList.add('gone');
      setTimeout(() => { start.hidden = true; }, 400);
    },
    say,
  };

  // --- foreground: hidden, or turned upright on a phone, counts as the app in the background.
  // Only once the game shows its screens: before that it has nothing to pause.
  let gameUp = false;
  let toldForeground = true;
  function tellGame() {
    const foreground = document.visibilityState === 'visible' && !document.body.classList.contains('portrait');
    if (!gameUp || foreground === toldForeground) return;
    toldForeground = foreground;
    Module._quib_page_foreground(foreground ? 1 : 0);
  }

  // --- the portrait prompt (phones and tablets only; a narrow desktop window is left alone).
  const upright = matchMedia('(orientation: portrait)');
  function followOrientation() {
    document.body.classList.toggle('portrait', mobile && upright.matches);
    tellGame();
  }
  if (upright.addEventListener) upright.addEventListener('change', followOrientation);
  else if (upright.addListener) upright.addListener(followOrientation);
  window.addEventListener('resize', followOrientation);
  followOrientation();

  // --- keep the screen awake (phones): the lock goes whenever the page is hidden, so it is taken
  // again each time the page is shown.
  let wakeLock = null;
  async function keepAwake() {
    if (!mobile || !('wakeLock' in navigator) || document.visibilityState !== 'visible' || wakeLock) return;
    try {
      wakeLock = await navigator.wakeLock.request('screen');
      wakeLock.addEventListener('release', () => { wakeLock = null; });
    } catch (error) {
      console.warn('page: the screen may dim:', error.message);
    }
  }

  // --- the browser's back: an entry of the game's own is always on top, and going back takes it
  // back again. Browsers skip entries made before the player touched the page, so it is made again
  // at the first gesture.
  const OWN_ENTRY = { quibTavlin: true };
  function pushOwnEntry() {
    history.pushState(OWN_ENTRY, '', location.href);
  }
  if (!(history.state && history.state.quibTavlin)) pushOwnEntry();
  window.addEventListener('popstate', () => pushOwnEntry());

  // --- full screen and landscape at the first touch end, where the browser has them (iPhone Safari
  // has neither; there the home-screen app is the full-screen way). Asked again after the page was
  // hidden, since browsers leave full screen then.
  let wantFullscreen = mobile && !standalone;
  function fullscreenAndLandscape() {
    if (!wantFullscreen) return;
    wantFullscreen = false;
    const page = document.documentElement;
    const enter = page.requestFullscreen || page.webkitRequestFullscreen;
    const lock = () => {
      if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(() => {});
    };
    if (!enter || document.fullscreenElement || document.webkitFullscreenElement) {
      lock();
      return;
    }
    try {
      const asked = enter.call(page, { navigationUI: 'hide' });
      if (asked && asked.then) asked.then(lock, () => {});
    } catch (error) {
      // Refused: the game plays in the page as it is.
    }
  }

  let firstGesture = true;
  function onGesture() {
    if (firstGesture) {
      firstGesture = false;
      pushOwnEntry();
    }
    keepAwake();
  }
  window.addEventListener('touchend', () => {
    onGesture();
    fullscreenAndLandscape();
  }, { capture: true, passive: true });
  window.addEventListener('click', onGesture, { capture: true, passive: true });
  window.addEventListener('keydown', onGesture, { capture: true, passive: true });

  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') {
      keepAwake();
      wantFullscreen = mobile && !standalone;
    }
    tellGame();
  });
  window.addEventListener('pagehide', () => {
    if (gameUp && toldForeground) {
      toldForeground = false;
      Module._quib_page_foreground(0);
    }
  });
  window.addEventListener('pageshow', (event) => { if (event.persisted) tellGame(); });
  keepAwake();

  // --- no page gestures over the game: no menu on a long press, no pinch zoom, no text selection.
  document.addEventListener('contextmenu', (event) => event.preventDefault());
  document.addEventListener('gesturestart', (event) => event.preventDefault());
  document.addEventListener('dblclick', (event) => event.preventDefault());
  canvas.addEventListener('touchmove', (event) => event.preventDefault(), { passive: false });

  // --- the game itself, once the start image is on the screen: running the module's script is a long
  // task that would otherwise hold the first paint back (its bytes are already on the way, preloaded).
  requestAnimationFrame(() => setTimeout(() => {
    const game = document.createElement('script');
    game.src = 'quib-tavlin.js';
    game.async = true;
    document.body.appendChild(game);
  }, 0));

  // --- offline starts: the service worker keeps this build; a new one takes over at the next launch.
  if ('serviceWorker' in navigator && (location.protocol === 'https:' || location.hostname === '127.0.0.1' ||
      location.hostname === 'localhost')) {
    window.addEventListener('load', () => navigator.serviceWorker.register('sw.js').catch((error) => {
      console.warn('page: no offline copy:', error.message);
    }));
  }
})();
