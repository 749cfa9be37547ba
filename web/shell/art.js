// The page's half of the game's art. Before the game starts it fetches the art's index and the start
// image at the page's scale, decoded by the browser; afterwards it fetches the sheets the game asks for
// and decodes them with the browser's image decoder, off the game's thread, keeping each result until
// the game's frame loop takes it. Nothing here blocks: a slow sheet only leaves the start image up longer.
(function () {
  const DESIGN_WIDTH = 800, DESIGN_HEIGHT = 480;
  const art = {
    index: null,      // the index's bytes (UTF-8)
    failure: null,    // why the index could not be had
    start: null,      // { scale, width, height, pixels } of the start image
    taken: null,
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

  art.openGroup = () => {
    const group = art.nextGroup++;
    art.groups.set(group, []);
    return group;
  };
  // Results of a closed group are dropped as they come.
  art.closeGroup = (group) => art.groups.delete(group);
  art.fetchSheet = (group, slot, url) => {
    const deliver = (result) => {
      const waiting = art.groups.get(group);
      if (waiting) waiting.push(result);
    };
    decode(url).then(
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
    }).then((bytes) => { art.index = new Uint8Array(bytes); },
            (error) => { art.failure = 'cannot load the art index: ' + (error && error.message ? error.message : error); });
    const start = startImage().then(
      (image) => { art.start = { scale: image.scale, width: image.width, height: image.height, pixels: image.pixels }; },
      () => { art.start = null; });
    Promise.all([index, start]).finally(() => removeRunDependency('quib-art'));
  });
})();
