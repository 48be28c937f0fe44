// The page's half of the web backend (platform/backends/web/web_backend.cpp): loads the chosen
// program's WebAssembly, queues the user's keys and pointer for its poll points, lets it yield
// to the browser, presents its picture, and shows its end.
//
// Address: index.html?program=NAME[&script=URL][&seed=N][&speed=N|max]
'use strict';

(() => {
  // keys: [key, what it does]; bar: laplace's buttons along the bottom row [label, meaning, x];
  // right: what holding the right button does, where it does something.
  const PROGRAMS = {
    diffcomp: { about: 'diffusion on bytes with random rounding beside reals, a running mean, difference maps, probe',
                mouse: 'poll', help: 'diffcomp',
                keys: [['Space', 'restart the mean'], ['a', 'pause'], ['Escape', 'end']] },
    diffvar: { about: 'the same diffusion under four integer rounding rules beside the real-valued one',
               mouse: 'poll', help: 'diffvar', keys: [['Escape', 'end']] },
    laplace: { about: 'Laplace relaxation on the whole screen: drag a frame, paint held cells, run',
               mouse: 'poll', help: 'laplace', keys: [['c', 'colour picker'], ['Space', 'stop the run']],
               bar: [['cadre', 'frame', 25], ['dessine', 'draw', 78], ['lance', 'run', 131], ['fin', 'end', 162]],
               right: 'back to the bar' },
    wave100: { about: 'wave tank of 100 x 100 16-bit cells with sources, shields, four methods',
               mouse: 'events', help: 'wave', keys: waveKeys() },
    wave320: { about: 'the wave tank on 320 x 200 8-bit cells filling the screen',
               mouse: 'events', help: 'wave', keys: waveKeys(), right: 'show the panel' },
    noise3d: { about: 'noise fed into a smoothed lattice, its running average as 3-D columns',
               mouse: 'none', help: 'noise3d', keys: [['Space', 'pause, one step'], ['Escape', 'end']] },
  };
  function waveKeys() {
    return [['a', 'damping n ×2'], ['A', 'damping n ÷2'], ['m', 'amplitude +1'], ['M', 'amplitude −1'],
      ['P', 'pulsation +0.01'], ['p', 'pulsation −0.01'], ['r', 'disc size +1'], ['R', 'disc size −1'],
      ['c', 'next method'], ['b', 'next shield'], ['B', 'previous shield'], ['Space', 'step by step'],
      ['Escape', 'exit']];
  }
  const WIDTH = 320, HEIGHT = 200;
  const BAR_ROW = 195;  // laplace's button bar
  // Input kinds and fields as web_backend.cpp reads them.
  const KEY = 1, MOVE_TO = 2, MOTION = 3, BUTTON = 4, SPEED = 5, MEET_AT = 6;
  const SLOWER = 1, FASTER = 2, SET_SPEED = 3, CTRL = 1, ALT = 2;
  // Ctrl with these stays the browser's (reload, address, tabs, windows).
  const BROWSER_CTRL_KEYS = new Set(['r', 'l', 'w', 't', 'n', 'q']);
  // The options' ranges, as the programs check them.
  const SEED_MAX = 18446744073709551615n, SPEED_MAX = 100000;
  // A picture at a whole number of device pixels a column, unless that leaves more than this
  // much of the room unused; then it fills the room.
  const WHOLE_SCALE_AT_LEAST = 0.85;
  // The help beside the picture only while the picture keeps this much of its size.
  const HELP_BESIDE_AT_LEAST = 0.85;
  const HELP_WIDTH_REM = 24;  // style.css's --help

  const $ = (id) => document.getElementById(id);
  const params = new URLSearchParams(location.search);
  const asked = params.get('program');
  const name = asked === null ? '' : asked.trim().toLowerCase();
  const program = Object.hasOwn(PROGRAMS, name) ? PROGRAMS[name] : null;
  const canvas = $('screen');
  const context = canvas.getContext('2d', { alpha: false });

  // What tests and benchmarks read.
  const page = {
    program: program ? name : '', running: false, ended: false, status: null, errors: [], console: [],
    presents: 0, frames: 0, speed: null, eventMouse: false, locked: false,
    resumes: 0, asleep: false,  // the program's returns from yields and sleeps; asleep until input
    queued: () => queue.length,
    readFile: (path) => (run && run.FS ? Array.from(run.FS.readFile(path)) : null),
  };
  window.latticePage = page;

  // The page's parts in modules of their own (record.js, figures.js, share.js) hook in here; a
  // hook that returns true has taken the event.
  const parts = window.latticeParts || [];
  const hook = (name, ...args) => parts.some((part) => part[name] && part[name](...args) === true);

  let run = null;  // the running program's module
  let wasm = null;  // the program's compiled WebAssembly, kept for starting it again
  let queue = [];
  let wake = null;  // resolves a sleep that waits for input
  let mickeyRestX = 0, mickeyRestY = 0;
  let swallowButton = -1;  // the click that took the pointer lock, kept from the program
  let lockAsked = -1;      // the button whose click asked for the lock, until the browser answers
  let lockReleasedAt = -1e9;
  let meet = true;  // the next absolute place brings the event mouse's pointer to the page's
  let shotNumber = 0;
  let scriptText = null;
  let helpChoice = null;  // 'open' or 'closed' once the user chose; else the page decides

  // ---- Messages -----------------------------------------------------------------------------------

  // The address's problems stay for the page's life; the program's output for its run; the page's
  // parts say one line at a time.
  const notices = [];
  let output = [];
  let partLine = '';
  function showMessages() {
    const text = [...notices, ...(partLine ? [partLine] : []), ...output].join('\n');
    $('message').textContent = text;
    $('message-bar').hidden = text === '';
  }
  function notice(text) {
    notices.push(text);
    showMessages();
  }
  function say(text) {
    partLine = text;
    showMessages();
  }
  // A value of the address as the user typed it, shortened.
  function shown(value) {
    return value.length > 40 ? value.slice(0, 40) + '…' : value;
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
  const fingers = new Set();
  function once(resume) {
    let done = false;
    return () => { if (!done) { done = true; page.resumes++; resume(); } };
  }

  // A timer for `ms` (Infinity: none). setTimeout fires at once for more than 2^31 - 1 ms, so a
  // longer wait is made of such timers. Returns what cancels it.
  const LONGEST_TIMER_MS = 2147483647;
  function timer(ms, fire) {
    let id = 0;
    const arm = (left) => {
      if (left === Infinity) return;
      id = left > LONGEST_TIMER_MS ? setTimeout(() => arm(left - LONGEST_TIMER_MS), LONGEST_TIMER_MS)
        : setTimeout(fire, left);
    };
    arm(ms);
    return () => clearTimeout(id);
  }

  const backendCalls = {
    yieldToBrowser: () => new Promise((resume) => {
      const done = once(resume);
      yielded.push(done);
      resumeOnFrame = done;
      resumeAt = 0;
      wantFrame();
      channel.port2.postMessage(0);
    }),
    // A sleep of Infinity ms lasts until input.
    sleep: (ms, wakeOnInput) => new Promise((resume) => {
      let cancel = () => {};
      const done = once(() => {
        cancel();
        if (wake === done) wake = null;
        page.asleep = false;
        resume();
      });
      resumeOnFrame = done;
      resumeAt = performance.now() + ms;
      cancel = timer(ms, done);
      if (wakeOnInput) {
        waitingForInput();
        if (queue.length > 0) { done(); return; }
        wake = done;
        page.asleep = ms === Infinity;
      } else {
        wantFrame();
      }
    }),
    takeInput: () => queue.shift(),
    speedChanged: (stepsPerSecond) => {
      page.speed = stepsPerSecond;
      $('speed').textContent = stepsPerSecond === 0 ? 'max'
        : stepsPerSecond === 1 ? '1 step/s' : `${stepsPerSecond} steps/s`;
    },
    eventMouseChanged: (active) => {
      page.eventMouse = active;
      meet = true;
      if (!active && document.pointerLockElement === canvas) document.exitPointerLock();
    },
  };

  // ---- Presenting -------------------------------------------------------------------------------

  // Animation frames only while the program works: a busy or paced program asks for the next
  // one at its yields and sleeps. A program waiting for input asks for none; what it drew before
  // it began to wait is presented at once.
  let frameRequest = 0;

  function present() {
    const at = run._WebPresent();
    if (at === 0) return;
    const pixels = new Uint8ClampedArray(run.HEAPU8.buffer, at, WIDTH * HEIGHT * 4);
    context.putImageData(new ImageData(pixels, WIDTH, HEIGHT), 0, 0);
    if (page.presents++ === 0) {
      page.firstFrameAt = performance.now();
      $('loading').hidden = true;
    }
  }

  function wantFrame() {
    if (frameRequest === 0 && page.running) frameRequest = requestAnimationFrame(frame);
  }

  function stopFrames() {
    if (frameRequest !== 0) cancelAnimationFrame(frameRequest);
    frameRequest = 0;
  }

  function waitingForInput() {
    if (fingers.size > 0) {
      wantFrame();
      return;
    }
    // After the program has been suspended: the picture is whole then.
    const waiting = run;
    queueMicrotask(() => {
      if (frameRequest === 0 && page.running && run === waiting && run.latticeReady) {
        present();
        hook('presented', run);
      }
    });
  }

  function frame() {
    frameRequest = 0;
    page.frames++;
    if (!page.running || !run || !run.latticeReady) return;
    present();
    hook('presented', run);
    resumeIfHeldBack();
    if (fingers.size > 0 && resumeOnFrame) wantFrame();
  }

  function resumeIfHeldBack() {
    if (resumeOnFrame && performance.now() >= resumeAt) {
      const resume = resumeOnFrame;
      resumeOnFrame = null;
      resume();
    }
  }

  // ---- Layout -------------------------------------------------------------------------------------

  // The largest 4:3 box (each pixel 1 wide, 1.2 high) inside width x height.
  function fitted(width, height) {
    return Math.max(0, Math.min(width, height * 4 / 3));
  }

  // The picture's width on a stage of width x height CSS px: as large as fits, at a whole
  // number of device pixels a column where that fills the stage nearly as well; room is kept for
  // the focus ring.
  function pictureWidth(width, height) {
    const ring = 8;
    const ratio = window.devicePixelRatio || 1;
    const fit = fitted(Math.max(0, width - ring) * ratio, Math.max(0, height - ring) * ratio) / WIDTH;
    const whole = Math.floor(fit);
    return WIDTH * (whole >= 1 && whole >= WHOLE_SCALE_AT_LEAST * fit ? whole : fit) / ratio;
  }

  // The help beside the picture while it costs the picture little, else folded away (opened over
  // the picture by the Help button); the keypad beside the picture or under it, wherever the
  // picture is the larger.
  function placeHelpAndKeypad() {
    const classes = document.body.classList;
    const column = $('stage-column');
    const pad = $('keypad');
    const rem = parseFloat(getComputedStyle(document.documentElement).fontSize);
    const padding = rem, gap = rem / 2;  // style.css's #stage-column
    // The keypad's width beside the picture and its height under it.
    const keypadSizes = () => {
      column.classList.add('keypad-beside');
      const beside = pad.offsetWidth + gap;
      column.classList.remove('keypad-beside');
      return { beside, under: pad.offsetHeight + gap };
    };
    const pictureIn = (width, height, keypad) => {
      const w = width - padding, h = height - padding;
      if (pad.hidden) return pictureWidth(w, h);
      return Math.max(pictureWidth(w - keypad.beside, h), pictureWidth(w, h - keypad.under));
    };
    classes.add('help-folded');
    classes.remove('help-open');
    const main = $('main');
    const width = main.clientWidth, height = main.clientHeight;
    const keypad = keypadSizes();
    const beside = pictureIn(width - HELP_WIDTH_REM * rem, height, keypad) >=
      HELP_BESIDE_AT_LEAST * pictureIn(width, height, keypad);
    const open = helpChoice === null ? beside : helpChoice === 'open';
    classes.toggle('help-folded', !beside);
    classes.toggle('help-open', open);
    $('help-toggle').setAttribute('aria-expanded', String(open));
    if (pad.hidden) {
      column.classList.remove('keypad-beside');
      return;
    }
    const placed = keypadSizes();
    const w = column.clientWidth - padding, h = column.clientHeight - padding;
    column.classList.toggle('keypad-beside', pictureWidth(w - placed.beside, h) > pictureWidth(w, h - placed.under));
  }

  function fitPicture() {
    const stage = $('stage');
    const width = pictureWidth(stage.clientWidth, stage.clientHeight);
    canvas.style.width = width + 'px';
    canvas.style.height = (width * 3 / 4) + 'px';
  }

  function layout() {
    if (!program) return;
    if (!document.fullscreenElement) {
      placeHelpAndKeypad();
      hook('arrange', { pictureWidth });
    }
    fitPicture();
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

  // The page's own keys, wherever the focus is.
  function hotkeyAction(event) {
    const plain = !event.ctrlKey && !event.altKey && !event.shiftKey && !event.metaKey;
    if (event.key === 'F11' && plain) return toggleFullscreen;
    if (!event.ctrlKey || event.altKey) return null;
    for (const part of parts) {
      const action = part.hotkey && part.hotkey(event);
      if (action) return action;
    }
    switch (event.key) {
      case 'F5': return screenshot;
      case 'F10': return () => { if (document.pointerLockElement) document.exitPointerLock(); };
      case 'F11': return () => queueInput(SPEED, SLOWER);
      case 'F12': return () => queueInput(SPEED, FASTER);
      default: return null;
    }
  }

  // The program has the keys while the picture has the focus, or nothing else has; the page's
  // controls keep theirs, and Tab always moves the focus.
  function programHasKeys(event) {
    const target = event.target;
    return event.key !== 'Tab' &&
      (target === canvas || target === document.body || target === document.documentElement || target === $('stage'));
  }

  function onKeyDown(event) {
    if (!page.running || event.metaKey) return;
    if (event.ctrlKey && !event.altKey && BROWSER_CTRL_KEYS.has(event.key.toLowerCase())) return;
    const action = hotkeyAction(event);
    if (action) {
      event.preventDefault();
      if (!event.repeat) action();
      return;
    }
    if (!programHasKeys(event)) return;
    event.preventDefault();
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
    // A click while the browser has not yet answered is a click.
    if (page.eventMouse && event.pointerType === 'mouse' && !locked() && lockAsked === -1 && canvas.requestPointerLock) {
      pointTo(event);
      swallowButton = which;
      lockAsked = which;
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
    lockAsked = -1;
    mickeyRestX = mickeyRestY = 0;
    if (!now) meet = true;
  });
  // Refused (a frame that embeds the page without pointer lock, say): the click that
  // asked is a click after all, or no click would ever reach the program.
  document.addEventListener('pointerlockerror', () => {
    const asked = lockAsked;
    lockAsked = -1;
    if (asked === -1 || !page.running) {
      swallowButton = -1;
      return;
    }
    queueInput(BUTTON, asked, 1);
    if (swallowButton === asked) swallowButton = -1;  // still held: its release goes through
    else queueInput(BUTTON, asked, 0);
  });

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

  // ---- The address ------------------------------------------------------------------------------

  // The program's options from the address; a value out of range is named in a notice and left
  // out, so that the program starts with its default.
  function optionsOfAddress() {
    const options = [];
    const seed = params.get('seed');
    if (seed !== null) {
      if (/^[0-9]+$/.test(seed) && BigInt(seed) <= SEED_MAX) {
        options.push('--seed', seed);
      } else {
        notice(`seed=${shown(seed)} is not a whole number from 0 to ${SEED_MAX}: ${name} started with a random seed.`);
      }
    }
    const speed = params.get('speed');
    if (speed !== null) {
      if (speed === 'max' || /^[0-9]+$/.test(speed) && Number(speed) >= 1 && Number(speed) <= SPEED_MAX) {
        options.push('--speed', speed);
      } else {
        notice(`speed=${shown(speed)} is not a whole number from 1 to ${SPEED_MAX} or max: ` +
          `${name} started at its default speed.`);
      }
    }
    return options;
  }

  // ---- Loading ------------------------------------------------------------------------------------

  // The answer for `url`, its body reporting the bytes read so far (and the whole size when it is
  // known) as it is read.
  async function counted(url, progress) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`cannot load ${url} (${response.status})`);
    // A compressed answer gives its compressed length, not the length read here.
    const length = response.headers.get('content-encoding') ? 0 : Number(response.headers.get('content-length') || 0);
    progress(0, length);
    let read = 0;
    const body = response.body.pipeThrough(new TransformStream({
      transform(part, onward) {
        read += part.length;
        progress(read, length);
        onward.enqueue(part);
      },
    }));
    return new Response(body, { headers: { 'content-type': response.headers.get('content-type') || '' } });
  }

  // The program's WebAssembly, compiled while it comes in where the host says what it is.
  async function compiledWasm(progress) {
    const response = await counted(`${name}.wasm`, progress);
    if (/^application\/wasm\b/.test(response.headers.get('content-type'))) return WebAssembly.compileStreaming(response);
    return WebAssembly.compile(await response.arrayBuffer());
  }

  // The loading panel: how much of the program's WebAssembly, most of its bytes, has come. (Its
  // JavaScript comes beside it through a script element, which the browser parses as it comes.)
  function showLoading(read, length) {
    const bar = $('loading-bar');
    const kb = (bytes) => Math.round(bytes / 1024);
    if (length > 0 && read <= length) {
      bar.max = length;
      bar.value = read;
      $('loading-text').textContent = `Loading ${name}: ${kb(read)} of ${kb(length)} KB`;
    } else {
      bar.removeAttribute('value');
      $('loading-text').textContent = `Loading ${name}: ${kb(read)} KB`;
    }
  }

  function loadScript(src) {
    return new Promise((resolve, reject) => {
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
    if (url.origin !== location.origin) throw new Error(`the script ${shown(address)} is not on this site`);
    const response = await fetch(url);
    if (!response.ok) {
      throw new Error(`cannot read the script ${shown(address)} (${response.status} ${response.statusText})`);
    }
    return response.text();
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
    stopFrames();
    if (locked()) document.exitPointerLock();
    // The whole script is read before the program begins: a bad line ends it at once.
    const scriptError = status !== 0 && scriptText !== null && output.find((line) => /^script:[0-9]+: /.test(line));
    if (scriptError) {
      scriptText = null;
      notice(`${scriptError} (in ${shown(params.get('script'))}): ${name} started without the script.`);
      setTimeout(start, 0);
      return;
    }
    // What the program left on the screen, even when it ended before an animation frame came.
    if (run && run.latticeReady) present();
    $('loading').hidden = true;
    const how = status === 0 ? 'ended' : `stopped with status ${status}`;
    $('overlay-text').textContent = `${name} has ${how}.`;
    $('overlay').hidden = false;
    $('again').focus();
    hook('ended', status);
  }

  async function start() {
    $('overlay').hidden = true;
    output = [];
    showMessages();
    queue = [];
    page.ended = false;
    page.status = null;
    page.presents = 0;
    swallowButton = -1;
    lockAsked = -1;
    const print = (text) => { page.console.push(text); output.push(text); showMessages(); };
    const module = {
      arguments: [...addressOptions, ...(scriptText !== null ? ['--script', '/script.txt'] : [])],
      lattice: backendCalls,
      print,
      printErr: print,
      onExit: ended,
      onRuntimeInitialized: () => { module.latticeReady = true; },
      preRun: [() => { if (scriptText !== null) module.FS.writeFile('/script.txt', scriptText); }],
      // The WebAssembly compiled once, for every start.
      instantiateWasm: (imports, receive) => {
        WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance, wasm), (error) => {
          page.errors.push(String(error));
          notice(`${name} could not start: ${error}`);
        });
        return {};
      },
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
      notice(`${name} could not start: ${error}`);
    }
  }

  let addressOptions = [];

  async function open() {
    // The files first, the page's own work while they come.
    $('loading-text').textContent = `Loading ${name}…`;
    const compiling = compiledWasm(showLoading);
    const code = loadScript(`${name}.js`);
    const address = params.get('script');
    const script = address === null ? Promise.resolve(null) : fetchScript(address).catch((error) => {
      notice(`${error.message}: ${name} started without it.`);
      return null;
    });
    const helpFiles = [`help/${program.help}.html`, 'help/page.html'];
    Promise.all(helpFiles.map((file) => fetch(file).then((r) => (r.ok ? r.text() : ''))))
      .then((parts) => { $('help-text').innerHTML = parts.join('\n'); });
    document.title = `${name} - lattice demos`;
    $('program').value = name;
    canvas.setAttribute('aria-label', `${name}: the program's picture; its keys and pointer go to the program`);
    canvas.classList.toggle('pointer-hidden', program.mouse !== 'none');
    $('stage-column').hidden = false;
    $('loading').hidden = false;
    fillKeypad();
    layout();
    canvas.focus({ preventScroll: true });
    addressOptions = optionsOfAddress();
    try {
      // A part may have the start wait for what it loads (share.js: a shared run's script).
      [wasm] = await Promise.all([compiling, code, ...parts.map((part) => part.loading)]);
      $('loading-text').textContent = `Starting ${name}…`;
      scriptText = await script;
    } catch (error) {
      page.errors.push(String(error));
      $('loading-text').textContent = `${name} could not be loaded: ${error.message || error}`;
      $('loading-bar').hidden = true;
      return;
    }
    start();
  }

  function showChooser() {
    document.body.classList.add('choosing');
    $('chooser').hidden = false;
    for (const id of ['speed-group', 'fullscreen', 'screenshot', 'restart', 'keys-toggle', 'help-toggle']) {
      $(id).hidden = true;
    }
    if (asked !== null) {
      notice(asked.trim() === '' ? 'The address names no program (program= is empty): choose one below.'
        : `There is no program "${shown(asked)}": choose one of the six below.`);
    }
    const cards = $('cards');
    for (const [key, about] of Object.entries(PROGRAMS)) {
      const link = document.createElement('a');
      link.href = `index.html?program=${key}`;
      const title = document.createElement('b');
      title.textContent = key;
      link.append(title, about.about);
      cards.append(link);
    }
  }

  // The program's keys as buttons: a key is typed at the touch; laplace's bar buttons and the
  // right button are held as long as the finger (or the mouse button) is.
  function fillKeypad() {
    const pad = $('keypad');
    const add = (glyph, what, data, press, release, spoken = glyph) => {
      const button = document.createElement('button');
      button.type = 'button';
      const face = document.createElement('span');
      face.className = 'glyph';
      face.textContent = glyph;
      const caption = document.createElement('span');
      caption.className = 'what';
      caption.textContent = what;
      button.append(face, caption);
      button.setAttribute('aria-label', `${spoken}: ${what}`);
      Object.assign(button.dataset, data);
      let held = false;
      const up = () => { if (held) { held = false; if (release) release(); } };
      button.addEventListener('pointerdown', (event) => {
        event.preventDefault();  // the focus stays with the picture
        if (release) button.setPointerCapture(event.pointerId);
        held = true;
        press();
      });
      for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) button.addEventListener(type, up);
      // From the keyboard (Enter, Space): a click of its own.
      button.addEventListener('click', (event) => {
        if (event.detail !== 0) return;
        press();
        if (release) setTimeout(release, 100);
      });
      pad.append(button);
    };
    for (const [label, what, x] of program.bar || []) {
      add(label, what, { bar: label }, () => { queueInput(MOVE_TO, x, BAR_ROW); queueInput(BUTTON, 0, 1); },
        () => queueInput(BUTTON, 0, 0));
    }
    if (program.right) {
      add('right', program.right, { button: 'right' }, () => queueInput(BUTTON, 1, 1), () => queueInput(BUTTON, 1, 0),
        'right button');
    }
    for (const [key, what] of program.keys) {
      add(key === 'Escape' ? 'Esc' : key, what, { key }, () => typeKey(key));
    }
    // Without a keyboard (a touch screen) the keys are buttons beside the picture.
    showKeypad(matchMedia('(any-pointer: coarse)').matches && !matchMedia('(any-pointer: fine)').matches);
  }

  function showKeypad(visible) {
    $('keypad').hidden = !visible;
    $('keys-toggle').setAttribute('aria-expanded', String(visible));
    layout();
  }

  // ---- Wiring -------------------------------------------------------------------------------------

  document.addEventListener('keydown', onKeyDown);
  canvas.addEventListener('pointermove', onPointerMove);
  canvas.addEventListener('pointerleave', () => { if (!locked()) meet = true; });
  canvas.addEventListener('pointerdown', onPointerDown);
  canvas.addEventListener('pointerup', onPointerUp);
  canvas.addEventListener('pointercancel', (event) => { if (event.button !== 2) queueInput(BUTTON, 0, 0); });
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  window.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'mouse') return;
    fingers.add(event.pointerId);
    wantFrame();  // for a yield or sleep begun before the finger came down
  }, true);
  for (const type of ['pointerup', 'pointercancel']) {
    window.addEventListener(type, (event) => fingers.delete(event.pointerId), true);
  }
  window.addEventListener('blur', releaseButtons);
  $('program').addEventListener('change', (event) => {
    if (event.target.value) location.search = `?program=${event.target.value}`;
  });
  // A button clicked with the mouse gives the keys back to the picture; one pressed from the
  // keyboard keeps the focus, for the next press.
  const onClick = (id, action) => $(id).addEventListener('click', (event) => {
    action();
    if (event.detail !== 0) canvas.focus({ preventScroll: true });
  });
  onClick('slower', () => queueInput(SPEED, SLOWER));
  onClick('faster', () => queueInput(SPEED, FASTER));
  onClick('fullscreen', toggleFullscreen);
  onClick('screenshot', screenshot);
  onClick('restart', () => location.reload());
  onClick('keys-toggle', () => showKeypad($('keypad').hidden));
  $('help-toggle').addEventListener('click', (event) => {
    const open = !document.body.classList.contains('help-open');
    helpChoice = open ? 'open' : 'closed';
    layout();
    if (event.detail !== 0) canvas.focus({ preventScroll: true });
    else if (open) $('help-close').focus();
  });
  $('help-close').addEventListener('click', (event) => {
    helpChoice = 'closed';
    layout();
    (event.detail !== 0 ? canvas : $('help-toggle')).focus({ preventScroll: true });
  });
  onClick('message-close', () => {
    notices.length = 0;
    output = [];
    partLine = '';
    showMessages();
  });
  $('again').addEventListener('click', () => { start(); canvas.focus(); });
  const resized = new ResizeObserver(layout);
  resized.observe($('main'));
  resized.observe($('stage'));
  document.addEventListener('fullscreenchange', layout);
  if (program) {
    hook('attach', { page, calls: backendCalls, canvas, say, notice, start, layout, run: () => run,
      setSpeed: (stepsPerSecond) => queueInput(SPEED, SET_SPEED, stepsPerSecond) });
    if (asked !== name) {
      params.set('program', name);
      history.replaceState(null, '', `?${params}${location.hash}`);
    }
    open();
  } else {
    showChooser();
  }
})();
