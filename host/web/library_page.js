// The page side of the browser front end: the canvas (Module.canvas), the
// events it collects for the machine, and the picture drawn on it.
//
// What the page may set on the module:
//   keyOnNextTap: a key text; the next press on the canvas types it at the
//     pressed point instead of pressing a button (a flag on a touch screen).
//     Cleared when used; onKeyTapped(text) follows.
//   onAttach(): the canvas listens from now on (keys typed before are not
//     seen).
//   onProgramEnd(status): the program ended (returned, ended through the
//     library, or called std::exit); the canvas no longer listens. What it
//     wrote to standard error reaches the module's printErr(line) as usual.
//   stopRequested: true ends the run at its next retrace (for a program
//     that looks, as gfxsh does).
//   onShot(name, blob): a shot of the script, as a PNG file; the module's
//     `shots` lists every {name, blob} so far.
// and what it may call: pressKey(text), a key as if typed on the canvas.
mergeInto(LibraryManager.library, {
  $RvPage: {
    queue: [],            // {kind, a, b, text}, taken at the machine's retraces
    held: 0,              // button bits down, released when the canvas loses focus
    listening: null,      // AbortController of the listeners, aborted at the end
    resizing: null,       // ResizeObserver of the canvas's parent
    shownWidth: 4,        // the picture's shape on the page
    shownHeight: 3,
    image: null,
    pixels: null,         // Uint32 view of image.data
    stats: {retraces: 0, busyMs: 0, maxBusyMs: 0},

    // The window host's key texts: a printable character, or a name.
    keyNames: {
      Enter: 'enter', Escape: 'esc', Backspace: 'backspace', Tab: 'tab',
      ArrowUp: 'up', ArrowDown: 'down', ArrowLeft: 'left', ArrowRight: 'right',
      Home: 'home', End: 'end', PageUp: 'pgup', PageDown: 'pgdn', Insert: 'ins', Delete: 'del',
      F1: 'f1', F2: 'f2', F3: 'f3', F4: 'f4', F5: 'f5', F6: 'f6',
      F7: 'f7', F8: 'f8', F9: 'f9', F10: 'f10', F11: 'f11',
    },

    // Null for keys that are the browser's: shortcuts with Ctrl, Alt or
    // Meta (AltGr still types), F12, dead and modifier keys.
    keyText: function(event) {
      const typing = !event.getModifierState || event.getModifierState('AltGraph');
      if ((event.ctrlKey || event.altKey || event.metaKey) && !typing) return null;
      const name = RvPage.keyNames[event.key];
      if (name) return name;
      const code = event.key.length === 1 ? event.key.charCodeAt(0) : 0;
      return code >= 32 && code <= 126 ? event.key : null;
    },

    // Script names of the keys by their place on the keyboard (event.code),
    // for their make and break codes; letters and digits go by rule.
    placeNames: {
      Space: 'space', Enter: 'enter', NumpadEnter: 'enter', Escape: 'esc', Backspace: 'backspace', Tab: 'tab',
      ShiftLeft: 'shift', ShiftRight: 'shift', ControlLeft: 'ctrl', ControlRight: 'ctrl',
      AltLeft: 'alt', AltRight: 'alt', ArrowUp: 'up', ArrowDown: 'down', ArrowLeft: 'left', ArrowRight: 'right',
      Home: 'home', End: 'end', PageUp: 'pgup', PageDown: 'pgdn', Insert: 'ins', Delete: 'del',
      Minus: '-', Equal: '=', BracketLeft: '[', BracketRight: ']', Semicolon: ';', Quote: "'",
      Backquote: '`', Backslash: '\\', Comma: ',', Period: '.', Slash: '/',
    },
    keysDown: {},         // place names down, released when the canvas loses focus

    placeName: function(code) {
      const letter = /^(?:Key|Digit)([A-Z0-9])$/.exec(code);
      if (letter) return letter[1].toLowerCase();
      if (/^F([1-9]|1[0-2])$/.test(code)) return code.toLowerCase();
      return RvPage.placeNames[code] || null;
    },

    pushTransition: function(event, down) {
      const name = RvPage.placeName(event.code);
      if (!name || (down && event.repeat) || !!RvPage.keysDown[name] === down) return;
      RvPage.keysDown[name] = down;
      RvPage.push(3, 0, down ? 1 : 0, name);
    },

    releaseKeys: function() {
      for (const name of Object.keys(RvPage.keysDown))
        if (RvPage.keysDown[name]) RvPage.push(3, 0, 0, name);
      RvPage.keysDown = {};
    },

    // DOM buttons 0, 1, 2 are left, middle, right; the machine's bits 1, 4, 2.
    buttonBit: function(domButton) { return [1, 4, 2][domButton] || 0; },

    push: function(kind, a, b, text) { RvPage.queue.push({kind: kind, a: a, b: b, text: text || ''}); },

    pushPointer: function(event) {
      const canvas = Module['canvas'];
      const box = canvas.getBoundingClientRect();
      if (box.width <= 0 || box.height <= 0) return;
      // Points outside the picture give pixels outside the mode; the mouse
      // driver clamps them to its range.
      const x = Math.floor((event.clientX - box.left) * canvas.width / box.width);
      const y = Math.floor((event.clientY - box.top) * canvas.height / box.height);
      RvPage.push(0, x, y);
    },

    pushButton: function(bit, down) {
      if (!bit || ((RvPage.held & bit) !== 0) === down) return;
      RvPage.held = down ? RvPage.held | bit : RvPage.held & ~bit;
      RvPage.push(1, bit, down ? 1 : 0);
    },

    // The largest size of the picture's shape that fits the canvas's parent
    // (its width alone when the parent takes its height from the canvas).
    fit: function() {
      const canvas = Module['canvas'];
      const parent = canvas.parentElement;
      if (!parent) return;
      const byWidth = parent.clientWidth / RvPage.shownWidth;
      const byHeight = parent.clientHeight / RvPage.shownHeight;
      const scale = byHeight > 0 ? Math.min(byWidth, byHeight) : byWidth;
      canvas.style.width = Math.max(1, Math.floor(RvPage.shownWidth * scale)) + 'px';
      canvas.style.height = Math.max(1, Math.floor(RvPage.shownHeight * scale)) + 'px';
    },

    // The keyboard is the canvas's only while it has the focus in a focused
    // window; a press that brings the focus there does nothing else.
    hasKeyboard: function() {
      return document.activeElement === Module['canvas'] && document.hasFocus();
    },

    onPointerDown: function(event) {
      const canvas = Module['canvas'];
      event.preventDefault();
      const key = Module['keyOnNextTap'];
      const focusOnly = !key && !RvPage.hasKeyboard();
      canvas.focus();
      RvPage.pushPointer(event);
      if (key) {
        Module['keyOnNextTap'] = null;
        RvPage.push(2, 0, 0, key);
        if (Module['onKeyTapped']) Module['onKeyTapped'](key);
        return;
      }
      if (focusOnly) return;
      // Releases outside the canvas still come here.
      canvas.setPointerCapture(event.pointerId);
      RvPage.pushButton(RvPage.buttonBit(event.button), true);
    },

    releaseButtons: function() {
      for (const bit of [1, 2, 4]) RvPage.pushButton(bit & RvPage.held, false);
    },

    // The page may start the program again on the same canvas: the ended
    // program's listeners go, and with them the last references to it.
    detach: function() {
      if (RvPage.listening) RvPage.listening.abort();
      if (RvPage.resizing) RvPage.resizing.disconnect();
      RvPage.listening = RvPage.resizing = null;
      RvPage.queue = [];
    },
  },

  rv_page_attach__deps: ['$RvPage'],
  rv_page_attach: function() {
    const canvas = Module['canvas'];
    canvas.style.imageRendering = 'pixelated';
    canvas.style.touchAction = 'none';
    if (!canvas.hasAttribute('tabindex')) canvas.tabIndex = 0;
    RvPage.listening = new AbortController();
    const on = function(target, type, handler) {
      target.addEventListener(type, handler, {signal: RvPage.listening.signal});
    };
    on(canvas, 'pointermove', function(event) { RvPage.pushPointer(event); });
    on(canvas, 'pointerdown', RvPage.onPointerDown);
    on(canvas, 'pointerup', function(event) {
      RvPage.pushButton(RvPage.buttonBit(event.button), false);
    });
    on(canvas, 'contextmenu', function(event) { event.preventDefault(); });
    on(canvas, 'keyup', function(event) { RvPage.pushTransition(event, false); });
    on(canvas, 'keydown', function(event) {
      RvPage.pushTransition(event, true);
      const text = RvPage.keyText(event);
      if (text === null) return;
      // Held keys repeat, as the keyboard's typematic repeat does.
      RvPage.push(2, 0, 0, text);
      event.preventDefault();
    });
    on(canvas, 'blur', function() {
      RvPage.releaseButtons();
      RvPage.releaseKeys();
    });
    on(window, 'resize', RvPage.fit);
    if (typeof ResizeObserver !== 'undefined' && canvas.parentElement) {
      RvPage.resizing = new ResizeObserver(RvPage.fit);
      RvPage.resizing.observe(canvas.parentElement);
    }
    Module['pressKey'] = function(text) { RvPage.push(2, 0, 0, String(text)); };
    Module['frameStats'] = RvPage.stats;
    RvPage.fit();
    canvas.focus();
    if (Module['onAttach']) Module['onAttach']();
  },

  rv_page_peek_event__deps: ['$RvPage'],
  rv_page_peek_event: function() { return RvPage.queue.length ? RvPage.queue[0].kind : -1; },

  rv_page_take_event__deps: ['$RvPage'],
  rv_page_take_event: function(a, b, text, textSize) {
    const event = RvPage.queue.shift();
    if (!event) return;
    HEAP32[a >> 2] = event.a;
    HEAP32[b >> 2] = event.b;
    stringToUTF8(event.text, text, textSize);
  },

  rv_page_present__deps: ['$RvPage'],
  rv_page_present: function(rgb, width, height, shownWidth, shownHeight) {
    const canvas = Module['canvas'];
    const context = canvas.getContext('2d', {alpha: false});
    if (canvas.width !== width || canvas.height !== height || !RvPage.image) {
      canvas.width = width;
      canvas.height = height;
      RvPage.image = context.createImageData(width, height);
      RvPage.pixels = new Uint32Array(RvPage.image.data.buffer);
    }
    // Little-endian RGBA: red in the low byte, opaque alpha in the high one.
    const pixels = RvPage.pixels;
    for (let i = 0, j = rgb; i < pixels.length; ++i, j += 3) {
      pixels[i] = 0xff000000 | (HEAPU8[j + 2] << 16) | (HEAPU8[j + 1] << 8) | HEAPU8[j];
    }
    context.putImageData(RvPage.image, 0, 0);
    if (shownWidth !== RvPage.shownWidth || shownHeight !== RvPage.shownHeight) {
      RvPage.shownWidth = shownWidth;
      RvPage.shownHeight = shownHeight;
      RvPage.fit();
    }
  },

  rv_page_frame_cost__deps: ['$RvPage'],
  rv_page_frame_cost: function(busyMs) {
    const stats = RvPage.stats;
    stats.retraces += 1;
    stats.busyMs += busyMs;
    stats.maxBusyMs = Math.max(stats.maxBusyMs, busyMs);
  },

  // Only a program that looks for it links this, so the game's page goes
  // without it.
  rv_page_stop_requested: function() { return Module['stopRequested'] ? 1 : 0; },

  // The page gets the shot as a PNG file: onShot(name, blob).
  rv_page_shot: function(name, rgb, width, height) {
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d', {alpha: false});
    const image = context.createImageData(width, height);
    for (let i = 0, j = rgb; i < image.data.length; i += 4, j += 3) {
      image.data[i] = HEAPU8[j];
      image.data[i + 1] = HEAPU8[j + 1];
      image.data[i + 2] = HEAPU8[j + 2];
      image.data[i + 3] = 255;
    }
    context.putImageData(image, 0, 0);
    const file = UTF8ToString(name);
    canvas.toBlob(function(blob) {
      (Module['shots'] = Module['shots'] || []).push({name: file, blob: blob});
      if (Module['onShot']) Module['onShot'](file, blob);
    }, 'image/png');
  },

  rv_page_exited__deps: ['rv_page_ended'],
  rv_page_exited: function() { _rv_page_ended(EXITSTATUS); },

  rv_page_ended__deps: ['$RvPage'],
  rv_page_ended: function(status) {
    RvPage.detach();
    Module['pressKey'] = function() {};
    Module['canvas'].dataset.status = String(status);
    if (Module['onProgramEnd']) Module['onProgramEnd'](status);
  },
});
