// The page's half of the web backend (platform/web_backend.cpp): loads the chosen program's
// WebAssembly, queues the user's keys and pointer for its poll points, lets it yield to the
// browser, presents its picture at animation frames, and shows its end.
//
// Address: index.html?program=NAME[&script=URL][&seed=N][&speed=N|max]
'use strict';

(() => {
  const PROGRAMS = {
    diffcomp: { about: 'diffusion on bytes with random rounding beside reals, a running mean, difference maps, probe',
                mouse: 'poll', help: 'diffcomp', keys: ['Space', 'a', 'Escape'] },
    diffvar: { about: 'the same diffusion under four integer rounding rules beside the real-valued one',
               mouse: 'poll', help: 'diffvar', keys: ['Escape'] },
    laplace: { about: 'Laplace relaxation on the whole screen: drag a frame, paint held cells, run',
               mouse: 'poll', help: 'laplace', keys: ['c', 'Space'] },
    wave100: { about: 'wave tank of 100 x 100 16-bit cells with sources, shields, four methods',
               mouse: 'events', help: 'wave',
               keys: ['a', 'A', 'm', 'M', 'P', 'p', 'r', 'R', 'c', 'b', 'B', 'Space', 'Escape'] },
    wave320: { about: 'the wave tank on 320 x 200 8-bit cells filling the screen',
               mouse: 'events', help: 'wave',
               keys: ['a', 'A', 'm', 'M', 'P', 'p', 'r', 'R', 'c', 'b', 'B', 'Space', 'Escape'] },
    noise3d: { about: 'noise fed into a smoothed lattice, its running average as 3-D columns',
               mouse: 'none', help: 'noise3d', keys: ['Space', 'Escape'] },
  };
  const WIDTH = 320, HEIGHT = 200;
  // Input kinds and fields as web_backend.cpp reads them.
  const KEY = 1, MOVE_TO = 2, MOTION = 3, BUTTON = 4, SPEED = 5, MEET_AT = 6;
  const SLOWER = 1, FASTER = 2, SET_SPEED = 3, CTRL = 1, ALT = 2;
  // Ctrl with these stays the browser's (reload, address, tabs, windows).
  const BROWSER_CTRL_KEYS = new Set(['r', 'l', 'w', 't', 'n', 'q']);

  const $ = (id) => document.getElementById(id);
  const params = new URLSearchParams(location.search);
  const name = params.get('program') || '';
  const program = PROGRAMS[name];
  const canvas = $('screen');
  const context = canvas.getContext('2d', { alpha: false });

  // What tests and benchmarks read.
  const page = {
    program: name, running: false, ended: false, status: null, errors: [], console: [],
    presents: 0, frames: 0, speed: 60, eventMouse: false, locked: false,
    queued: () => queue.length,
    readFile: (path) => (run && run.FS ? Array.from(run.FS.readFile(path)) : null),
  };
  window.latticePage = page;

  // The page's parts in modules of their own (record.js, figures.js, share.js) hook in here; a
  // hook that returns true has taken the event.
  const parts = window.latticeParts || [];
  const hook = (name, ...args) => parts.some((part) => part[name] && part[name](...args) === true);

  let run = null;  // the running program's module
  let queue = [];
  let wake = null;  // resolves a sleep that waits for input
  let mickeyRestX = 0, mickeyRestY = 0;
  let swallowButton = -1;  // the click that took the pointer lock, kept from the program
  let lockReleasedAt = -1e9;
  let meet = true;  // the next absolute place brings the event mouse's pointer to the page's
  let shotNumber = 0;
  let scriptText = null;

  function say(text) {
    $('message').textContent = text;
  }
  function sayMore(text) {
    const box = $('message');
    box.textContent = box.textContent ? box.textContent + '\n' + text : text;
  }

  // ---- The backend's calls --------------------------------------------------------------------

  const channel = new MessageChannel();
  const yielded = [];
  channel.port1.onmessage = () => { const resume = yielded.shift(); if (resume) resume(); };

  function queueInput(kind, a = 0, b = 0, c = 0, key = '', code = '') {
    if (!page.running || (page.inputHeld && kind !== SPEED)) return;
    queue.push({ kind, a, b, c, key, code });
    if (wake) wake();
  }

  // While a finger is down Chromium holds back timers and messages; the animation frames go on
  // and resume the program then, when its yield or sleep is due.
  let resumeOnFrame = null;
  let resumeAt = 0;
  function once(resume) {
    let done = false;
    return () => { if (!done) { done = true; resume(); } };
  }

  const backendCalls = {
    yieldToBrowser: () => new Promise((resume) => {
      const done = once(resume);
      yielded.push(done);
      resumeOnFrame = done;
      resumeAt = 0;
      channel.port2.postMessage(0);
    }),
    sleep: (ms, wakeOnInput) => new Promise((resume) => {
      let timer = 0;
      const done = once(() => { clearTimeout(timer); if (wake === done) wake = null; resume(); });
      resumeOnFrame = done;
      resumeAt = performance.now() + ms;
      timer = setTimeout(done, ms);
      if (wakeOnInput) {
        if (queue.length > 0) { done(); return; }
        wake = done;
      }
    }),
    takeInput: () => queue.shift(),
    speedChanged: (stepsPerSecond) => {
      page.speed = stepsPerSecond;
      $('speed').textContent = stepsPerSecond === 0 ? 'max' : stepsPerSecond + ' steps/s';
    },
    eventMouseChanged: (active) => {
      page.eventMouse = active;
      meet = true;
      if (!active && document.pointerLockElement === canvas) document.exitPointerLock();
    },
  };

  // ---- Presenting -------------------------------------------------------------------------------

  function present() {
    const at = run._WebPresent();
    if (at === 0) return;
    const pixels = new Uint8ClampedArray(run.HEAPU8.buffer, at, WIDTH * HEIGHT * 4);
    context.putImageData(new ImageData(pixels, WIDTH, HEIGHT), 0, 0);
    if (page.presents++ === 0) page.firstFrameAt = performance.now();
  }

  function frame() {
    requestAnimationFrame(frame);
    page.frames++;
    if (!page.running || !run || !run.latticeReady) return;
    present();
    hook('frame', run);
    resumeIfHeldBack();
  }

  function resumeIfHeldBack() {
    if (resumeOnFrame && performance.now() >= resumeAt) {
      const resume = resumeOnFrame;
      resumeOnFrame = null;
      resume();
    }
  }

  // The largest integer scale of the 4:3 picture (each pixel 1 wide, 1.2 high) that fits, in
  // device pixels; a smaller fitting size when not even one fits.
  function layout() {
    const stage = $('stage');
    const ratio = window.devicePixelRatio || 1;
    const availW = stage.clientWidth * ratio, availH = stage.clientHeight * ratio;
    const unitW = WIDTH, unitH = HEIGHT * 6 / 5;
    let scale = Math.floor(Math.min(availW / unitW, availH / unitH));
    if (scale < 1) scale = Math.min(availW / unitW, availH / unitH);
    canvas.style.width = (unitW * scale / ratio) + 'px';
    canvas.style.height = (unitH * scale / ratio) + 'px';
  }

  // ---- Keys ---------------------------------------------------------------------------------------

  function modifiers(event) {
    return (event.ctrlKey ? CTRL : 0) | (event.altKey ? ALT : 0);
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
      return;
    }
    const stage = $('stage');
    if (!stage.requestFullscreen) return;
    stage.requestFullscreen().then(() => {
      // With the keyboard locked Escape reaches the program; holding it leaves fullscreen.
      if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock(['Escape']).catch(() => {});
    }).catch(() => {});
  }

  function hotkey(event) {
    const plain = !event.ctrlKey && !event.altKey && !event.shiftKey && !event.metaKey;
    if (event.key === 'F11' && plain) { toggleFullscreen(); return true; }
    if (!event.ctrlKey || event.altKey) return false;
    if (hook('hotkey', event)) return true;
    switch (event.key) {
      case 'F5': screenshot(); return true;
      case 'F10': if (document.pointerLockElement) document.exitPointerLock(); return true;
      case 'F11': queueInput(SPEED, SLOWER); return true;
      case 'F12': queueInput(SPEED, FASTER); return true;
      default: return false;
    }
  }

  function onKeyDown(event) {
    if (!page.running || event.metaKey) return;
    if (event.target instanceof HTMLSelectElement) return;
    if (event.ctrlKey && !event.altKey && BROWSER_CTRL_KEYS.has(event.key.toLowerCase())) return;
    event.preventDefault();
    if (event.repeat && (event.key === 'F11' || event.ctrlKey && event.key.startsWith('F'))) return;
    if (hotkey(event)) return;
    if (event.key === 'Escape') {
      // Escape frees a locked pointer (the browser's rule) and only then reaches the program;
      // in fullscreen the keyboard lock passes it straight on.
      const locked = document.pointerLockElement === canvas;
      const justFreed = performance.now() - lockReleasedAt < 250;
      if ((locked || justFreed) && !document.fullscreenElement) {
        if (locked) document.exitPointerLock();
        return;
      }
    }
    queueInput(KEY, modifiers(event), 0, 0, event.key, event.code);
  }

  function typeKey(key) {
    queueInput(KEY, 0, 0, 0, key === 'Space' ? ' ' : key, key.length === 1 ? 'Key' + key.toUpperCase() : key);
  }

  // ---- Pointer ------------------------------------------------------------------------------------

  function picturePlace(event) {
    const box = canvas.getBoundingClientRect();
    return [Math.floor((event.clientX - box.left) * WIDTH / box.width),
            Math.floor((event.clientY - box.top) * HEIGHT / box.height)];
  }

  function locked() {
    return document.pointerLockElement === canvas;
  }

  // The pointer to its place over the picture. The event mouse's pointer moves only by motion
  // and stops at the picture's edges, so after the page's pointer was elsewhere (outside the
  // picture, locked, a new touch) the two are brought together first.
  function pointTo(event) {
    const [x, y] = picturePlace(event);
    if (!page.eventMouse) {
      queueInput(MOVE_TO, x, y);
      return;
    }
    const inside = x >= 0 && y >= 0 && x < WIDTH && y < HEIGHT;
    const clamp = (v, size) => Math.min(Math.max(v, 0), size - 1);
    queueInput(meet ? MEET_AT : MOVE_TO, clamp(x, WIDTH), clamp(y, HEIGHT));
    meet = !inside;
  }

  function onPointerMove(event) {
    if (!page.running) return;
    const moves = event.getCoalescedEvents ? event.getCoalescedEvents() : [];
    for (const move of moves.length > 0 ? moves : [event]) {
      if (locked()) {
        // Four mickeys a picture pixel, the fractions kept.
        const box = canvas.getBoundingClientRect();
        mickeyRestX += 4 * move.movementX * WIDTH / box.width;
        mickeyRestY += 4 * move.movementY * HEIGHT / box.height;
        const mx = Math.trunc(mickeyRestX), my = Math.trunc(mickeyRestY);
        mickeyRestX -= mx;
        mickeyRestY -= my;
        if (mx !== 0 || my !== 0) queueInput(MOTION, mx, my);
      } else {
        pointTo(move);
      }
    }
  }

  function onPointerDown(event) {
    if (!page.running || (event.button !== 0 && event.button !== 2)) return;
    event.preventDefault();
    canvas.focus({ preventScroll: true });
    const which = event.button === 0 ? 0 : 1;
    // A mouse click on the canvas takes the pointer for the event mouse, as the window captures it;
    // that click only takes it. Touch and pen always point where they touch.
    if (event.pointerType !== 'mouse') meet = true;
    if (page.eventMouse && event.pointerType === 'mouse' && !locked() && canvas.requestPointerLock) {
      pointTo(event);
      swallowButton = which;
      const request = canvas.requestPointerLock();
      if (request && request.catch) request.catch(() => {});
      return;
    }
    if (!locked()) {
      canvas.setPointerCapture(event.pointerId);
      pointTo(event);
    }
    queueInput(BUTTON, which, 1);
  }

  function onPointerUp(event) {
    if (!page.running || (event.button !== 0 && event.button !== 2)) return;
    const which = event.button === 0 ? 0 : 1;
    if (swallowButton === which) { swallowButton = -1; return; }
    if (!locked()) pointTo(event);
    queueInput(BUTTON, which, 0);
  }

  function releaseButtons() {
    queueInput(BUTTON, 0, 0);
    queueInput(BUTTON, 1, 0);
  }

  document.addEventListener('pointerlockchange', () => {
    const now = locked();
    if (page.locked && !now) lockReleasedAt = performance.now();
    page.locked = now;
    mickeyRestX = mickeyRestY = 0;
    if (!now) meet = true;
  });
  document.addEventListener('pointerlockerror', () => { swallowButton = -1; });

  // ---- Screenshot ---------------------------------------------------------------------------------

  // The picture as a PNG at 5 x 6 device pixels a picture pixel: 1600 x 1200, 4:3 and crisp.
  function screenshot() {
    const shot = document.createElement('canvas');
    shot.width = WIDTH * 5;
    shot.height = HEIGHT * 6;
    const shotContext = shot.getContext('2d');
    shotContext.imageSmoothingEnabled = false;
    shotContext.drawImage(canvas, 0, 0, shot.width, shot.height);
    shot.toBlob((blob) => {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = `${name}-${String(++shotNumber).padStart(3, '0')}.png`;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    }, 'image/png');
  }

  // ---- Start and end ------------------------------------------------------------------------------

  function isExit(error) {
    return error && (error.name === 'ExitStatus' || error instanceof Error && /^ExitStatus/.test(String(error)));
  }
  // The runtime's exit after the program yielded surfaces as an ExitStatus thrown out of the
  // resumed program: that is its end, reported through onExit.
  window.addEventListener('error', (event) => { if (isExit(event.error)) event.preventDefault(); });
  window.addEventListener('unhandledrejection', (event) => { if (isExit(event.reason)) event.preventDefault(); });

  function ended(status) {
    if (page.ended) return;
    page.running = false;
    page.ended = true;
    page.status = status;
    page.endedAt = performance.now();
    // What the program left on the screen, even when it ended before an animation frame came.
    if (run && run.latticeReady) present();
    if (locked()) document.exitPointerLock();
    const how = status === 0 ? 'ended' : `stopped with status ${status}`;
    $('overlay-text').textContent = `${name} has ${how}.`;
    $('overlay').hidden = false;
    $('again').focus();
    hook('ended', status);
  }

  function loadScriptTag(src) {
    return new Promise((resolve, reject) => {
      if (window.createLatticeProgram) { resolve(); return; }
      const tag = document.createElement('script');
      tag.src = src;
      tag.onload = resolve;
      tag.onerror = () => reject(new Error(`cannot load ${src}`));
      document.head.appendChild(tag);
    });
  }

  // The script of the address: a file on this site, played into the program as in the window.
  async function fetchScript(address) {
    const url = new URL(address, location.href);
    if (url.origin !== location.origin) throw new Error(`script ${address}: only scripts from this site are played`);
    const response = await fetch(url);
    if (!response.ok) throw new Error(`cannot read the script ${address} (${response.status})`);
    return response.text();
  }

  function argumentsOfAddress() {
    const args = [];
    const seed = params.get('seed');
    if (seed !== null) args.push('--seed', seed);
    const speed = params.get('speed');
    if (speed !== null) args.push('--speed', speed);
    if (scriptText !== null) args.push('--script', '/script.txt');
    return args;
  }

  async function start() {
    $('overlay').hidden = true;
    say('');
    queue = [];
    page.ended = false;
    page.status = null;
    page.presents = 0;
    swallowButton = -1;
    const module = {
      arguments: argumentsOfAddress(),
      lattice: backendCalls,
      print: (text) => { page.console.push(text); sayMore(text); },
      printErr: (text) => { page.console.push(text); sayMore(text); },
      onExit: ended,
      onRuntimeInitialized: () => { module.latticeReady = true; },
      preRun: [() => { if (scriptText !== null) module.FS.writeFile('/script.txt', scriptText); }],
    };
    hook('starting', module);
    run = module;
    page.running = true;
    try {
      await window.createLatticeProgram(module);
    } catch (error) {
      if (isExit(error)) return;
      page.running = false;
      page.errors.push(String(error));
      say(`${name} could not start: ${error}`);
    }
  }

  async function open() {
    $('program').value = name;
    if (!program) {
      showChooser();
      return;
    }
    document.title = `${name} - lattice demos`;
    canvas.classList.toggle('pointer-hidden', program.mouse !== 'none');
    fillKeypad();
    Promise.all([`help/${program.help}.html`, 'help/page.html'].map((file) => fetch(file).then((r) => (r.ok ? r.text() : ''))))
      .then((parts) => { $('help').innerHTML = parts.join('\n'); });
    try {
      const address = params.get('script');
      if (address !== null) scriptText = await fetchScript(address);
      await loadScriptTag(`${name}.js`);
    } catch (error) {
      page.errors.push(String(error));
      say(String(error.message || error));
      return;
    }
    start();
  }

  function showChooser() {
    const chooser = $('chooser');
    chooser.hidden = false;
    for (const id of ['speed-group', 'fullscreen', 'screenshot', 'restart', 'keys-toggle']) $(id).hidden = true;
    for (const [key, about] of Object.entries(PROGRAMS)) {
      const link = document.createElement('a');
      link.href = `index.html?program=${key}`;
      link.innerHTML = `<b>${key}</b>`;
      link.append(about.about);
      chooser.append(link);
    }
    $('help').innerHTML = '<h2>Lattice physics demos</h2><p>Six small programs that show lattice models of ' +
      'physics on an emulated VGA PC (320 × 200, 256 colours). Choose one; its keys and mouse are ' +
      'explained here while it runs.</p>';
  }

  function fillKeypad() {
    const pad = $('keypad');
    for (const key of program.keys) {
      const button = document.createElement('button');
      button.textContent = key === 'Space' ? 'Space' : key === 'Escape' ? 'Esc' : key;
      button.dataset.key = key;
      button.addEventListener('pointerdown', (event) => { event.preventDefault(); typeKey(key); });
      button.addEventListener('click', (event) => { if (event.detail === 0) typeKey(key); });
      pad.append(button);
    }
    // Without a keyboard (a touch screen) the keys are buttons under the picture.
    pad.hidden = !matchMedia('(any-pointer: coarse)').matches || matchMedia('(any-pointer: fine)').matches;
  }

  // ---- Wiring -------------------------------------------------------------------------------------

  document.addEventListener('keydown', onKeyDown);
  canvas.addEventListener('pointermove', onPointerMove);
  canvas.addEventListener('pointerleave', () => { if (!locked()) meet = true; });
  canvas.addEventListener('pointerdown', onPointerDown);
  canvas.addEventListener('pointerup', onPointerUp);
  canvas.addEventListener('pointercancel', (event) => { if (event.button !== 2) queueInput(BUTTON, 0, 0); });
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  window.addEventListener('blur', releaseButtons);
  $('program').addEventListener('change', (event) => {
    if (event.target.value) location.search = `?program=${event.target.value}`;
  });
  const keepFocus = (id, action) => $(id).addEventListener('click', () => { action(); canvas.focus(); });
  keepFocus('slower', () => queueInput(SPEED, SLOWER));
  keepFocus('faster', () => queueInput(SPEED, FASTER));
  keepFocus('fullscreen', toggleFullscreen);
  keepFocus('screenshot', screenshot);
  keepFocus('restart', () => { if (program) location.reload(); });
  keepFocus('keys-toggle', () => { $('keypad').hidden = !$('keypad').hidden; layout(); });
  $('again').addEventListener('click', () => { start(); canvas.focus(); });
  new ResizeObserver(layout).observe($('stage'));
  document.addEventListener('fullscreenchange', layout);
  layout();
  requestAnimationFrame(frame);
  if (program) hook('attach', { page, calls: backendCalls, canvas, say, start, layout, run: () => run,
    setSpeed: (stepsPerSecond) => queueInput(SPEED, SET_SPEED, stepsPerSecond) });
  open();
})();
