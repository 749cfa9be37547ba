// The page's half of the game's art. Before the game starts it fetches the art's index and the start
// image, decoded by the browser, and sets the sheets of the scale the page will use going; the game then
// asks for the sheets it needs, decoded with the browser's image decoder off the game's thread, and each
// result waits until the game's frame loop takes it. Nothing here blocks: a slow sheet only leaves the
// start image up longer.
(function () {
  const DESIGN_WIDTH = 800, DESIGN_HEIGHT = 480;
  const art = {
    index: null,      // the index's bytes (UTF-8)
    failure: null,    // why the index could not be had
    start: null,      // { scale, width, height, pixels } of the start image
    taken: null,
    asked: [],        // every sheet asked for, for a look from the console (and the web tests)
    groups: new Map(),
    nextGroup: 1,
  };
  Module.quibArt = art;

  // Pixels per design unit of the letterboxed canvas on this screen, as the game will work it out.
  function pageScale() {
    const width = window.innerWidth || DESIGN_WIDTH, height = window.innerHeight || DESIGN_HEIGHT;
    return Math.min(width / DESIGN_WIDTH, height / DESIGN_HEIGHT) * (window.devicePixelRatio || 1);
  }

  function canvasOf(width, height) {
    if (typeof OffscreenCanvas === 'function') return new OffscreenCanvas(width, height);
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    return canvas;
  }

  // An image's pixels as straight-alpha RGBA bytes, read back through a canvas.
  function pixelsOf(image) {
    const width = image.naturalWidth || image.width, height = image.naturalHeight || image.height;
    const canvas = canvasOf(width, height);
    const context = canvas.getContext('2d', { willReadFrequently: true });
    if (!context) throw new Error('no canvas to decode into');
    context.globalCompositeOperation = 'copy';
    context.drawImage(image, 0, 0);
    if (image.close) image.close();
    const pixels = context.getImageData(0, 0, width, height).data;
    // A canvas's memory goes with its size, before the collector gets to it.
    canvas.width = canvas.height = 0;
    return { width, height, pixels };
  }

  // The image at url as straight-alpha RGBA bytes. createImageBitmap decodes off the page's thread;
  // where it is missing, an image element's decode() does.
  async function decode(url) {
    const response = await fetch(url);
    if (!response.ok) throw new Error('HTTP ' + response.status);
    const blob = await response.blob();
    let image;
    if (typeof createImageBitmap === 'function') {
      image = await createImageBitmap(blob, { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
    } else {
      image = new Image();
      const address = URL.createObjectURL(blob);
      image.src = address;
      try {
        await image.decode();
      } finally {
        URL.revokeObjectURL(address);
      }
    }
    return pixelsOf(image);
  }

  // The start image the page itself shows (in its HTML, there before anything was fetched), so the
  // game's first picture is the one already up; else the packed one at the page's scale.
  async function startImage() {
    const shown = document.querySelector('img[data-quib-start], #start img');
    if (shown && shown.complete !== undefined) {
      try {
        await shown.decode();
        const image = pixelsOf(shown);
        if (image.width >= DESIGN_WIDTH && image.width % DESIGN_WIDTH === 0 && image.height * DESIGN_WIDTH === image.width * DESIGN_HEIGHT) {
          return Object.assign({ scale: image.width / DESIGN_WIDTH }, image);
        }
      } catch (error) {
        // Not decodable here: the packed file serves.
      }
    }
    const scale = pageScale() > 1 ? 2 : 1;
    return Object.assign({ scale }, await decode(scale > 1 ? "start@2x.png" : "start.png"));
  }

  // Sheets are decoded and read back in workers where the browser has canvases there, so the page's
  // thread (the game's) only copies the pixels in. Plain workers, which need no cross-origin isolation.
  const WORKERS = 2;
  const workerSource = `
    self.onmessage = async (event) => {
      const { id, url } = event.data;
      try {
        const response = await fetch(url);
        if (!response.ok) throw new Error('HTTP ' + response.status);
        const image = await createImageBitmap(await response.blob(), { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
        const canvas = new OffscreenCanvas(image.width, image.height);
        const context = canvas.getContext('2d', { willReadFrequently: true });
        context.globalCompositeOperation = 'copy';
        context.drawImage(image, 0, 0);
        image.close();
        const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
        self.postMessage({ id, width: canvas.width, height: canvas.height, pixels }, [pixels.buffer]);
      } catch (error) {
        self.postMessage({ id, error: String(error && error.message ? error.message : error) });
      }
    };`;
  let workers = null;
  let nextWorker = 0;
  let nextJob = 1;
  const jobs = new Map();
  function startWorkers() {
    if (workers !== null) return workers;
    workers = [];
    if (typeof Worker !== 'function' || typeof OffscreenCanvas !== 'function' || typeof createImageBitmap !== 'function') return workers;
    try {
      const address = URL.createObjectURL(new Blob([workerSource], { type: 'text/javascript' }));
      for (let at = 0; at < WORKERS; ++at) {
        const worker = new Worker(address);
        worker.onmessage = (event) => {
          const job = jobs.get(event.data.id);
          if (!job) return;
          jobs.delete(event.data.id);
          if (event.data.pixels) job.resolve(event.data);
          else job.reject(new Error(event.data.error));
        };
        workers.push(worker);
      }
    } catch (error) {
      workers = [];
    }
    return workers;
  }
  function decodeInWorker(url) {
    const pool = startWorkers();
    if (!pool.length) return decode(url);
    const id = nextJob++;
    const absolute = new URL(url, document.baseURI).href;
    return new Promise((resolve, reject) => {
      jobs.set(id, { resolve, reject });
      pool[nextWorker++ % pool.length].postMessage({ id, url: absolute });
    }).catch(() => decode(url));  // a worker that cannot decode it: here, as a page without workers does
  }

  art.openGroup = () => {
    const group = art.nextGroup++;
    art.groups.set(group, []);
    return group;
  };
  // Results of a closed group are dropped as they come.
  // Sheets set going before the game asked for them, while it starts up: the ones it will ask for
  // at the scale the page is expected to use. Dropped (with their pixels) once the first build is
  // done or the game asks for another scale.
  const early = new Map();
  function dropEarly() {
    early.clear();
  }
  function startEarly(indexText) {
    const lines = new TextDecoder().decode(indexText).split('\n');
    let start = '', scales = [], scale = 0;
    const sheets = new Map();
    for (const line of lines) {
      const words = line.split(' ');
      if (words[0] === 'start') start = words[1];
      else if (words[0] === 'scale') scales.push((scale = Number(words[1])));
      else if (words[0] === 'symbol' && words[1] !== start) {
        for (let sheet = 1; sheet <= Number(words[3]); ++sheet) {
          if (!sheets.has(scale)) sheets.set(scale, []);
          sheets.get(scale).push(`art/${scale}/${words[1]}-${sheet}.webp`);
        }
      }
    }
    // As the game picks within its texture budget, which the packed scales fit.
    scales.sort((a, b) => a - b);
    const wanted = pageScale();
    const expected = scales.find((s) => s + 1e-9 >= wanted) || scales[scales.length - 1];
    for (const url of sheets.get(expected) || []) {
      const decoded = decodeInWorker(url);
      // A sheet dropped unused must not report its failure as an unhandled one.
      decoded.catch(() => {});
      early.set(url, decoded);
    }
  }

  art.closeGroup = (group) => {
    art.groups.delete(group);
    dropEarly();
  };
  art.fetchSheet = (group, slot, url) => {
    art.asked.push(url);
    const deliver = (result) => {
      const waiting = art.groups.get(group);
      if (waiting) waiting.push(result);
    };
    let decoded = early.get(url);
    if (decoded) {
      early.delete(url);
    } else {
      dropEarly();
      decoded = decodeInWorker(url);
    }
    decoded.then(
      (image) => deliver({ slot, width: image.width, height: image.height, pixels: image.pixels }),
      (error) => deliver({ slot, pixels: null, error: 'cannot load it: ' + (error && error.message ? error.message : error) }));
  };
  art.take = (group) => {
    const waiting = art.groups.get(group);
    art.taken = waiting && waiting.length ? waiting.shift() : null;
    return art.taken ? art.taken.slot : -1;
  };

  Module.preRun = [].concat(Module.preRun || []);
  Module.preRun.push(() => {
    addRunDependency('quib-art');
    const index = fetch('art/index.txt').then((response) => {
      if (!response.ok) throw new Error('art/index.txt: HTTP ' + response.status);
      return response.arrayBuffer();
    }).then((bytes) => {
      art.index = new Uint8Array(bytes);
      startEarly(art.index);
    },
            (error) => { art.failure = 'cannot load the art index: ' + (error && error.message ? error.message : error); });
    const start = startImage().then(
      (image) => { art.start = { scale: image.scale, width: image.width, height: image.height, pixels: image.pixels }; },
      () => { art.start = null; });
    Promise.all([index, start]).finally(() => removeRunDependency('quib-art'));
  });
})();
