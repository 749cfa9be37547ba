// The page's half of the game's local store: before the game starts, every record of the page's
// IndexedDB database is read into memory; afterwards each save is queued and committed in order, in a
// transaction with strict durability, and the game never waits for one. Storage that is refused
// (private browsing, a full disk, a blocked database) leaves the store unavailable: the game runs on
// defaults.
(function () {
  const DATABASE = 'quib-tavlin';
  const RECORDS = 'store';
  const WAITING = 0, READY = 1, REFUSED = 2, ELSEWHERE = 3;
  const PLAYER_LOCK = 'quib-tavlin-player';
  let state = WAITING;
  let database = null;
  const records = new Map();
  let chain = Promise.resolve();
  let pending = 0;
  let settledWaiters = [];
  let saveFailed = false;

  function openDatabase() {
    return new Promise((resolve, reject) => {
      const request = indexedDB.open(DATABASE, 1);
      request.onupgradeneeded = () => request.result.createObjectStore(RECORDS);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
      request.onblocked = () => reject(new Error('database blocked by another tab'));
    });
  }

  function readEverything() {
    return new Promise((resolve, reject) => {
      const transaction = database.transaction(RECORDS, 'readonly');
      const cursorRequest = transaction.objectStore(RECORDS).openCursor();
      cursorRequest.onsuccess = () => {
        const cursor = cursorRequest.result;
        if (!cursor) return;
        if (cursor.value instanceof Uint8Array) records.set(String(cursor.key), cursor.value);
        cursor.continue();
      };
      transaction.oncomplete = () => resolve();
      transaction.onerror = () => reject(transaction.error);
      transaction.onabort = () => reject(transaction.error);
    });
  }

  function put(name, bytes) {
    return new Promise((resolve) => {
      let transaction;
      try {
        transaction = database.transaction(RECORDS, 'readwrite', { durability: 'strict' });
        transaction.objectStore(RECORDS).put(bytes, name);
      } catch (error) {
        console.warn('local store: save refused:', error.message);
        resolve(false);
        return;
      }
      transaction.oncomplete = () => resolve(true);
      transaction.onerror = transaction.onabort = () => {
        console.warn('local store: save failed:', transaction.error && transaction.error.message);
        resolve(false);
      };
    });
  }

  Module.quibStore = {
    state: () => state,
    failed: () => saveFailed,
    record: (name) => records.get(name) || null,
    queue(name, bytes) {
      records.set(name, bytes);
      pending += 1;
      chain = chain.then(() => put(name, bytes)).then((kept) => {
        if (!kept) saveFailed = true;
        pending -= 1;
        if (pending === 0) settledWaiters.splice(0).forEach((wake) => wake());
      });
    },
    // Resolves once every save queued so far has committed or failed.
    settled: () => (pending === 0 ? Promise.resolve() : new Promise((wake) => settledWaiters.push(wake))),
  };

  // One tab plays at a time: the first takes the lock and holds it while it lives; a later tab gets
  // none, reads and writes nothing, and the game says it is open elsewhere. Without the Web Locks API
  // (an old browser) every tab plays.
  // A reload's old page lets go of the lock a moment after the new one starts, so a refusal is asked
  // again a few times before the game counts as open elsewhere.
  const LOCK_TRIES = 10, LOCK_RETRY_MS = 200;
  function tryPlayerLock() {
    return new Promise((resolve) => {
      navigator.locks.request(PLAYER_LOCK, { ifAvailable: true }, (lock) => {
        resolve(lock !== null);
        return lock ? new Promise(() => {}) : undefined;
      }).catch(() => resolve(true));
    });
  }
  async function takePlayerLock() {
    if (!navigator.locks || !navigator.locks.request) return true;
    for (let attempt = 1; ; attempt += 1) {
      if (await tryPlayerLock()) return true;
      if (attempt === LOCK_TRIES) return false;
      await new Promise((wake) => setTimeout(wake, LOCK_RETRY_MS));
    }
  }

  Module.preRun = [].concat(Module.preRun || []);
  Module.preRun.push(() => {
    addRunDependency('quib-store');
    takePlayerLock()
      .then((held) => {
        if (!held) throw Object.assign(new Error('open in another tab'), { elsewhere: true });
        return openDatabase();
      })
      .then((open) => { database = open; return readEverything(); })
      .then(() => { state = READY; },
            (error) => {
              if (error && error.elsewhere) {
                state = ELSEWHERE;
                return;
              }
              console.warn('local store: storage refused:', error && error.message);
              state = REFUSED;
            })
      .finally(() => removeRunDependency('quib-store'));
    // Asked, not required: without it the browser may clear the site's data under storage pressure.
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
  });
})();
