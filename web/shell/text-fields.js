// The page's half of the game's text fields: real input elements over the canvas, so a phone shows
// its keyboard and a password manager can fill them. The game says where each one stands (canvas
// pixels, through the same transform it draws with) and what it holds; the page reports what the
// player typed and where the focus went, and the game takes it at its next step.
(function () {
  const controls = new Map();
  let focusLog = '';
  const edits = new Map();

  function canvas() {
    return Module.canvas || document.getElementById('canvas');
  }

  function layer() {
    let form = document.getElementById('quib-fields');
    if (!form) {
      // One form, so password managers see a sign-in and offer to fill and to save it.
      form = document.createElement('form');
      form.id = 'quib-fields';
      form.autocomplete = 'on';
      form.addEventListener('submit', (event) => event.preventDefault());
      document.body.appendChild(form);
    }
    return form;
  }

  // Canvas pixels to the page's CSS pixels: the canvas may be drawn at any size (CSS, device pixels).
  function place(entry) {
    const look = entry.look;
    const surface = canvas();
    const box = surface.getBoundingClientRect();
    const perX = surface.width > 0 ? box.width / surface.width : 1;
    const perY = surface.height > 0 ? box.height / surface.height : 1;
    const style = entry.input.style;
    style.left = `${box.left + look.x * perX}px`;
    style.top = `${box.top + look.y * perY}px`;
    style.width = `${look.width * perX}px`;
    style.height = `${look.height * perY}px`;
    style.fontSize = `${Math.max(1, look.font * perY)}px`;
  }

  // Next field on Enter, and out of the last one (the keyboard goes away).
  function nextAfter(input) {
    const shown = [...controls.values()].filter((entry) => !entry.input.hidden).map((entry) => entry.input);
    shown.sort((a, b) => parseFloat(a.style.top) - parseFloat(b.style.top));
    const at = shown.indexOf(input);
    return at >= 0 && at + 1 < shown.length ? shown[at + 1] : null;
  }

  function make(id) {
    const input = document.createElement('input');
    input.className = 'quib-field';
    input.spellcheck = false;
    input.setAttribute('autocapitalize', 'off');
    input.setAttribute('autocorrect', 'off');
    input.hidden = true;
    input.addEventListener('input', () => edits.set(id, input.value));
    input.addEventListener('change', () => edits.set(id, input.value));
    input.addEventListener('focus', () => { focusLog += `F${id};`; });
    input.addEventListener('blur', () => { focusLog += `B${id};`; });
    // Keys typed here are the field's: they must not reach the game's keyboard handling on the
    // window, which keeps Backspace and the arrows from the page.
    for (const type of ['keydown', 'keyup', 'keypress']) {
      input.addEventListener(type, (event) => {
        event.stopPropagation();
        if (type === 'keydown' && event.key === 'Enter') {
          event.preventDefault();
          const next = nextAfter(input);
          if (next) next.focus({ preventScroll: true });
          else input.blur();
        }
      });
    }
    for (const type of ['touchstart', 'touchend', 'mousedown', 'mouseup', 'pointerdown', 'pointerup']) {
      input.addEventListener(type, (event) => event.stopPropagation());
    }
    layer().appendChild(input);
    return input;
  }

  function describe(input, look) {
    input.name = look.name;
    input.id = `quib-${look.name}`;
    if (look.password) {
      input.type = 'password';
      input.autocomplete = 'current-password';
    } else if (look.purpose === 1) {
      input.type = 'email';
      input.autocomplete = 'username';
      input.inputMode = 'email';
    } else {
      input.type = 'text';
      input.autocomplete = look.purpose === 2 ? 'nickname' : 'off';
    }
    if (look.maxLength > 0) input.maxLength = look.maxLength;
    else input.removeAttribute('maxlength');
  }

  Module.quibFields = {
    show(id, look) {
      let entry = controls.get(id);
      if (!entry) {
        entry = { input: make(id), look };
        controls.set(id, entry);
      }
      entry.look = look;
      describe(entry.input, look);
      place(entry);
      entry.input.hidden = false;
    },
    hide(id) {
      const entry = controls.get(id);
      if (!entry) return;
      if (document.activeElement === entry.input) entry.input.blur();
      entry.input.hidden = true;
    },
    destroy(id) {
      const entry = controls.get(id);
      if (!entry) return;
      if (document.activeElement === entry.input) entry.input.blur();
      entry.input.remove();
      controls.delete(id);
      edits.delete(id);
    },
    setText(id, text) {
      const entry = controls.get(id);
      if (entry && entry.input.value !== text) entry.input.value = text;
      edits.delete(id);
    },
    setFocus(id, on) {
      const entry = controls.get(id);
      if (!entry) return;
      if (on && document.activeElement !== entry.input) entry.input.focus({ preventScroll: true });
      if (!on && document.activeElement === entry.input) entry.input.blur();
    },
    // What happened since the last call, in the game's compact form (TextControls::Report).
    take() {
      let out = focusLog;
      // (No destructuring here: the optimiser of this emscripten mangles it in a pre-js.)
      edits.forEach((text, id) => { out += `E${id},${lengthBytesUTF8(text)}:${text}`; });
      focusLog = '';
      edits.clear();
      return out;
    },
  };

  // The canvas changes its size on the page before the game hears of it: the fields follow at once.
  const replaceAll = () => controls.forEach((entry) => { if (!entry.input.hidden) place(entry); });
  window.addEventListener('resize', replaceAll);
  window.addEventListener('orientationchange', replaceAll);
})();
