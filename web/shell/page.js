// The page's half of the game's start-up: the files its query string names (input=play.txt) are
// fetched relative to the page and put where the game reads them before it starts, and sound is let
// out at the player's first gesture, as browsers allow no earlier.
(function () {
  const FILE_OPTIONS = ['input'];
  const PAGE_FOLDER = '/page';

  // Only files of the page's own origin: a query string must not make the page fetch from elsewhere.
  function pageFile(name) {
    const url = new URL(name, location.href);
    return url.origin === location.origin ? url : null;
  }

  function fetchInto(name) {
    const url = pageFile(name);
    if (!url) {
      console.warn('page: ' + name + ' is not a file of this page; not fetched');
      return Promise.resolve();
    }
    return fetch(url, { cache: 'no-cache' })
      .then((reply) => {
        if (!reply.ok) throw new Error('HTTP ' + reply.status);
        return reply.arrayBuffer();
      })
      .then((bytes) => {
        const path = PATH.normalize(name.startsWith('/') ? name : PAGE_FOLDER + '/' + name);
        FS.mkdirTree(PATH.dirname(path));
        FS.writeFile(path, new Uint8Array(bytes));
      })
      // The game then reports the file as unreadable, in its own words.
      .catch((error) => console.warn('page: cannot fetch ' + name + ': ' + error.message));
  }

  Module.preRun = [].concat(Module.preRun || []);
  Module.preRun.push(() => {
    // The game knows its assets folder by the art folder in it; a page's art is fetched from beside
    // the page instead, so the folder stands there empty.
    FS.mkdirTree('/assets/art');
    FS.mkdirTree(PAGE_FOLDER);
    FS.chdir(PAGE_FOLDER);
    const query = new URLSearchParams(location.search);
    const names = FILE_OPTIONS.map((option) => query.get(option)).filter((name) => name);
    if (names.length === 0) return;
    addRunDependency('quib-page-files');
    Promise.all(names.map(fetchInto)).finally(() => removeRunDependency('quib-page-files'));
  });

  // The audio output is made suspended (no gesture yet); the first touch end, click or key resumes it,
  // so the title music is first heard then. Each gesture tries again until the browser lets it run.
  function resumeSound() {
    const context = Module.SDL2 && Module.SDL2.audioContext;
    if (!context || context.state === 'running') return;
    context.resume().catch(() => {});
  }
  for (const gesture of ['touchend', 'click', 'keydown']) {
    window.addEventListener(gesture, resumeSound, { capture: true, passive: true });
  }
})();
