// Recording in the page: Ctrl+F7 and the Record button start and stop a recording of the picture
// into PROGRAM-NNN.gif. The program's own recorder (platform/media/recorder_web.cpp) takes the
// frames on the native recorder's grid, merges identical ones and times them, and hands each one
// here; a worker (record-worker.js) encodes them, so the program loses only a copy of the picture
// a frame. The file is downloaded when the recording stops, or when the program ends. It is the
// exact 320 x 200 picture, or with "4:3 GIF" pressed (remembered) the picture as shown, 640 x 480.
'use strict';

(() => {
  const AREA = 320 * 200, REGISTERS = 768;
  const SHAPE_KEY = 'lattice-record-shape';
  const SHOWN_SCALE = 2;  // 640 x 480
  let api = null;
  let button = null;
  let shapeButton = null;
  let shown = false;  // record the picture as shown (4:3) rather than itself
  let worker = null;
  let file = null;  // the recording running: { name, capped }
  // What the benchmark reads: the program thread's cost of handing frames over, and the worker's.
  const costs = { frames: 0, handMs: 0, recordings: [] };

  function show() {
    const on = file !== null;
    button.textContent = on ? '■ Stop' : 'Record';
    button.classList.toggle('recording', on);
    button.setAttribute('aria-pressed', String(on));
    button.title = on ? `Recording into ${file.name}: stop and download it (Ctrl+F7)`
      : `Record the picture into an animated GIF, ${shown ? '640 × 480 as shown (4:3)' : '320 × 200 exact'} (Ctrl+F7)`;
    shapeButton.setAttribute('aria-pressed', String(shown));
    shapeButton.disabled = on;
    const base = document.title.replace(/ - recording$/, '');
    document.title = on ? `${base} - recording` : base;
  }

  function onWorkerMessage({ data }) {
    if (data.kind === 'capped') {
      if (file && file.name === data.name) file.capped = true;
      return;
    }
    if (data.kind !== 'done') return;
    costs.recordings.push({ name: data.name, frames: data.frames, encodeMs: data.encodeMs,
      bytes: data.blob ? data.blob.size : 0 });
    if (!data.blob) {
      api.say(`Recording not written: no picture was shown (${data.name}).`);
      return;
    }
    api.download(data.blob, data.name);
    const size = data.blob.size >= 1e6 ? `${(data.blob.size / 1e6).toFixed(1)} MB` : `${Math.ceil(data.blob.size / 1e3)} kB`;
    const shape = `${data.width} × ${data.height}`;
    api.say(data.capped ? `Recording stopped at its size cap: ${data.name} (${shape}, ${size}).`
      : `Recording downloaded: ${data.name} (${shape}, ${size}).`);
  }

  // The recorder's calls (Module.lattice.record*).
  const calls = {
    // `shownRows`: the picture row of each row of the file, by the window's rule.
    recordStart(name, maxBytes, scale, shownRows) {
      if (!worker) {
        try {
          worker = new Worker('record-worker.js', { type: 'module' });
        } catch (error) {
          api.say(`Cannot record here: ${error.message}`);
          return 0;
        }
        worker.onmessage = onWorkerMessage;
        worker.onerror = (event) => { api.say(`Recording failed: ${event.message}`); };
      }
      file = { name, capped: false };
      worker.postMessage({ kind: 'start', name, maxBytes, scale, shownRows });
      show();
      return 1;
    },
    recordBegin(registers) {
      worker.postMessage({ kind: 'begin', registers: registers.slice() });
    },
    recordFrame(pixels, registers, delay) {
      const started = performance.now();
      const screen = new Uint8Array(AREA + REGISTERS);
      screen.set(pixels);
      screen.set(registers, AREA);
      worker.postMessage({ kind: 'frame', screen, delay }, [screen.buffer]);
      costs.handMs += performance.now() - started;
      costs.frames++;
    },
    recordGoesOn: () => file !== null && !file.capped,
    recordEnd(shown) {
      worker.postMessage({ kind: 'end', shown });
      file = null;
      show();
    },
  };

  function toggle() {
    const run = api.run();
    if (!api.page.running || !run || !run.latticeReady) return;
    run._WebToggleRecording(shown ? SHOWN_SCALE : 1);
  }

  function chooseShape(value) {
    shown = value;
    try {
      localStorage.setItem(SHAPE_KEY, value ? '4:3' : '');
    } catch { /* storage may be refused */ }
    show();
  }

  (window.latticeParts = window.latticeParts || []).push({
    attach(given) {
      api = given;
      Object.assign(api.calls, calls);
      api.page.recordCosts = costs;
      button = document.getElementById('record');
      button.addEventListener('click', () => { toggle(); api.canvas.focus(); });
      shapeButton = document.getElementById('record-shape');
      shapeButton.addEventListener('click', () => chooseShape(!shown));
      try {
        shown = localStorage.getItem(SHAPE_KEY) === '4:3';
      } catch { /* exact */ }
      show();
    },
    // Ctrl+F7's action.
    hotkey: (event) => (event.key === 'F7' ? toggle : null),
  });
})();
