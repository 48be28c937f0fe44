// Shared runs: the Share button puts the running session into the page's address and copies it:
// the program and its speed, and the session's input so far as a script of the headless machine
// (platform/session/input_log.cpp, through WebInputLog), in compact form (share-format.js),
// compressed with fflate (zlib) and base64url-coded, in the fragment:
//   index.html?program=NAME#share=SPEED~DATA
// Opening such an address runs the program with that script and the seed of its `# options:`
// line (whose --draws must be this build's), flat out and with the user's input held back until
// the script has played; then the shared speed and the user take over. Older addresses hold the
// plain script: they play too. The address bar holds a shared run only while it is the run on the
// page: new input takes the fragment off, never leaving a link that replays an older run.
//
// A shared address is data, never code: its text is only checked here and parsed by the
// program's own script parser; what the page says about it goes into the page as text.
import { FORMAT, FormatError, cutPoints, packScript, unpackScript } from './share-format.js';

{
  const LONGEST_ADDRESS = 100000;   // characters of the fragment
  const LONGEST_SCRIPT = 16000000;  // bytes of the script it holds
  const HEADER_LINES = 3;           // the program's name, how to replay, the options
  const HIGHEST_SPEED = 100000;
  const FILE = '/shared-run.txt';
  const PREFIX = '#share=';
  // The draws' layout of this build (rt::kDrawLayoutVersion in platform/machine/include/draw_lanes.h),
  // which a shared run's options line names: a run made under another replays differently.
  const DRAWS_VERSION = 2;

  let api = null;
  let shared = null;  // the run to replay: { text, speed, options }
  let replaying = false;
  let speedAfter = 60;  // the shared run's speed, once it has played
  let sharedLogLength = -1;  // the input log's length when the address was last set, -1: no run in it
  // What tests read.
  const state = {
    replaying: () => replaying, refused: null, replayed: false,
    // The run's script (shared, or the address's script=) still plays.
    scriptPlays: () => {
      const run = api.run();
      return Boolean(api.page.running && run && run.latticeReady && run._WebScriptPlaying() === 1);
    },
    // The session's input log as a script (null before the program is ready), and its length.
    log: () => {
      const run = api.run();
      return api.page.running && run && run.latticeReady ? run.UTF8ToString(run._WebInputLog()) : null;
    },
    logLength: () => {
      const run = api.run();
      return api.page.running && run && run.latticeReady ? run._WebInputLogLength() : -1;
    },
  };

  // fflate, loaded when a run is shared or a shared one opened: the page starts without it.
  let compression = null;
  function loadCompression() {
    compression = compression || new Promise((resolve, reject) => {
      const tag = document.createElement('script');
      tag.src = 'lib/fflate.js';
      tag.onload = resolve;
      tag.onerror = () => reject(new Error('cannot load the compression library'));
      document.head.append(tag);
    });
    return compression;
  }

  // ---- base64url and Adler-32 -----------------------------------------------------------------

  function toBase64url(bytes) {
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  function fromBase64url(text) {
    const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // fflate reads the zlib stream without its checksum: checked here, so an altered address is refused.
  function adler32(bytes) {
    let a = 1, b = 0;
    for (let i = 0; i < bytes.length; i += 4096) {
      const end = Math.min(i + 4096, bytes.length);
      for (let j = i; j < end; j++) {
        a += bytes[j];
        b += a;
      }
      a %= 65521;
      b %= 65521;
    }
    return ((b << 16) | a) >>> 0;
  }

  // ---- Reading a shared address -----------------------------------------------------------------

  class Refused extends Error {}

  function inflate(data) {
    if (data.length < 6) throw new Refused('it is cut short');
    const parts = [];
    let size = 0;
    const unzip = new window.fflate.Unzlib((chunk) => {
      size += chunk.length;
      if (size > LONGEST_SCRIPT) throw new Refused(`its script is longer than ${LONGEST_SCRIPT} bytes`);
      parts.push(chunk);
    });
    try {
      // In small pieces, so that no piece can unpack to much more than the limit.
      for (let at = 0; at < data.length; at += 1024) unzip.push(data.subarray(at, at + 1024), at + 1024 >= data.length);
    } catch (error) {
      if (error instanceof Refused) throw error;
      throw new Refused('it is cut short or altered');
    }
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.length;
    }
    const stored = ((data[data.length - 4] << 24) | (data[data.length - 3] << 16) | (data[data.length - 2] << 8) |
      data[data.length - 1]) >>> 0;
    if (adler32(bytes) !== stored) throw new Refused('it is cut short or altered');
    return bytes;
  }

  // The run in `fragment` for `program`; throws Refused with the reason.
  function parse(fragment, program) {
    if (fragment.length > LONGEST_ADDRESS) throw new Refused(`it is longer than ${LONGEST_ADDRESS} characters`);
    const match = /^#share=(max|[1-9][0-9]{0,5})~([A-Za-z0-9_-]+)$/.exec(fragment);
    if (!match) throw new Refused('it is not of the form #share=SPEED~DATA');
    const speed = match[1] === 'max' ? 0 : Number(match[1]);
    if (speed > HIGHEST_SPEED) throw new Refused(`its speed is above ${HIGHEST_SPEED}`);
    let data;
    try {
      data = fromBase64url(match[2]);
    } catch {
      throw new Refused('it is cut short or altered');
    }
    let text;
    try {
      const bytes = inflate(data);
      text = bytes[0] === FORMAT ? unpackScript(bytes, LONGEST_SCRIPT)
        : new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    } catch (error) {
      if (error instanceof Refused) throw error;
      if (error instanceof FormatError && /longer than/.test(error.message)) throw new Refused(error.message);
      throw new Refused('it is cut short or altered');
    }
    const lines = text.split('\n');
    if (lines[0] !== `# ${program}: a session's input; replay it with`) throw new Refused(`it holds no run of ${program}`);
    const line = lines.find((l) => l.startsWith('# options:'));
    const options = line && /^# options:(?: --draws ([0-9]{1,3}))?((?: --seed [0-9]{1,20})?(?: --no-mouse)?)$/.exec(line);
    if (!options) throw new Refused('its options line is not one the page knows');
    if (Number(options[1] || 1) !== DRAWS_VERSION) {
      throw new Refused('it was made by an earlier build, whose random draws differ, so it would not replay the same');
    }
    const args = options[2].trim() === '' ? [] : options[2].trim().split(' ');
    if (args[0] === '--seed' && BigInt(args[1]) > 0xFFFFFFFFFFFFFFFFn) throw new Refused('its seed is out of range');
    return { text, speed, options: args };
  }

  // ---- Sharing ----------------------------------------------------------------------------------

  function addressOf(text, speed) {
    const data = window.fflate.zlibSync(packScript(text), { level: 9 });
    const url = new URL(location.href);
    url.search = `?program=${encodeURIComponent(api.page.program)}`;
    url.hash = `share=${speed === 0 ? 'max' : speed}~${toBase64url(data)}`;
    return url.href;
  }

  const fragmentLength = (address) => address.length - address.indexOf('#');

  // The longest start of `text` whose address fits, cut where no button is held: [address, share
  // of the lines kept], or null when not even the options fit.
  function addressOfStart(text, speed) {
    const cuts = cutPoints(text, HEADER_LINES);
    let low = 0, high = cuts.length - 1, best = null;
    while (low <= high) {
      const middle = (low + high) >> 1;
      const address = addressOf(text.slice(0, cuts[middle]), speed);
      if (fragmentLength(address) <= LONGEST_ADDRESS) {
        best = [address, cuts[middle] / text.length];
        low = middle + 1;
      } else {
        high = middle - 1;
      }
    }
    return best;
  }

  // The address bar shows `address` for the run as its input log now stands.
  function showInAddress(address) {
    history.replaceState(null, '', address);
    state.address = address;
    sharedLogLength = api.run()._WebInputLogLength();
  }

  // New input since the address was set: the run there is no longer this one.
  function forgetIfStale() {
    if (sharedLogLength < 0 || !location.hash.startsWith(PREFIX)) return;
    const run = api.run();
    if (!api.page.running || !run || !run.latticeReady || run._WebInputLogLength() === sharedLogLength) return;
    sharedLogLength = -1;
    history.replaceState(null, '', location.href.slice(0, location.href.indexOf('#')));
    state.address = null;
  }

  async function share() {
    try {
      await loadCompression();
    } catch (error) {
      api.say(`Cannot share: ${error.message}.`);
      return;
    }
    const run = api.run();
    if (!api.page.running || !run || !run.latticeReady) {
      api.say('Nothing runs to share: start the program first.');
      return;
    }
    if (replaying) {
      api.say('The shared run is still being replayed: share it once it is yours.');
      return;
    }
    const text = run.UTF8ToString(run._WebInputLog());
    let address = addressOf(text, api.page.speed);
    let what = 'this run';
    if (fragmentLength(address) > LONGEST_ADDRESS) {
      const start = addressOfStart(text, api.page.speed);
      if (!start) {
        api.say(`This session cannot be shared: not even its start fits in ${LONGEST_ADDRESS} characters.`);
        return;
      }
      address = start[0];
      what = `the first ${Math.floor(100 * start[1])} % of this session's input (all of it is too long for one ` +
        `address); opened, it replays that much and goes on from there`;
    }
    showInAddress(address);
    state.partial = what !== 'this run';
    const copied = navigator.clipboard && navigator.clipboard.writeText ? navigator.clipboard.writeText(address)
      : Promise.reject(new Error('no clipboard'));
    copied.then(() => api.say(`The address of ${what} is copied (${address.length} characters).`),
      () => api.say(`The address of ${what} is in the address bar (${address.length} characters).`));
  }

  // Ctrl+F8, as in the window: the session's input so far downloaded as PROGRAM-NNN.txt, a script
  // that `PROGRAM --headless --script FILE` replays to where it was saved, and ends.
  let savedNumber = 0;
  function saveSession() {
    const run = api.run();
    if (!api.page.running || !run || !run.latticeReady) return;
    const file = `${api.page.program}-${String(++savedNumber).padStart(3, '0')}.txt`;
    api.download(new Blob([run.UTF8ToString(run._WebSavedSession())], { type: 'text/plain' }), file);
    api.say(`The session's input is saved as ${file}: replay it with ${api.page.program} --headless --script ${file}.`);
  }

  // ---- Replaying --------------------------------------------------------------------------------

  function release(text) {
    replaying = false;
    api.page.inputHeld = false;
    if (text) api.say(text);
  }

  // Reads the address's shared run; a refused one is named in a notice and taken out of the address.
  function readAddress() {
    try {
      shared = parse(location.hash, api.page.program);
    } catch (error) {
      if (!(error instanceof Refused)) throw error;
      state.refused = error.message;
      // Only the reason, as text; the address is left without the fragment.
      history.replaceState(null, '', location.href.slice(0, location.href.indexOf('#')));
      api.notice(`This shared address cannot be played (${error.message}); ${api.page.program} starts without it.`);
    }
  }

  const part = {
    hotkey: (event) => (event.key === 'F8' ? saveSession : null),
    attach(given) {
      api = given;
      api.page.share = state;
      document.getElementById('share').addEventListener('click', () => { share(); api.canvas.focus(); });
      if (!location.hash.startsWith(PREFIX)) return;
      // The program starts once the run is read (the library comes beside the program's own files).
      part.loading = loadCompression().then(readAddress, (error) => {
        api.notice(`This shared address cannot be played (${error.message}); ${api.page.program} starts without it.`);
      });
    },
    starting(module) {
      if (!shared) return;
      const run = shared;
      shared = null;  // once: a program started again starts afresh
      // Flat out until it has played, then at the shared speed.
      module.arguments.push(...run.options, '--speed', 'max', '--script', FILE);
      speedAfter = run.speed;
      api.say('Replaying the shared run…');
      module.preRun.push(() => module.FS.writeFile(FILE, run.text));
      replaying = true;
      api.page.inputHeld = true;
      state.text = run.text;
    },
    presented() {
      if (replaying && !state.scriptPlays()) {
        state.replayed = true;
        api.setSpeed(speedAfter);
        release('The shared run has been replayed: it is yours now.');
        // The address replays the run as it stands: until new input comes.
        if (location.hash.startsWith(PREFIX)) sharedLogLength = api.run()._WebInputLogLength();
      }
      forgetIfStale();
    },
    ended(status) {
      if (!replaying) return;
      // The program's parser refused the script: its line is on the page; start without it.
      if (status === 2) {
        // Its lines begin with the program's name ("noise3d: script:4: ..."), which the notice says.
        const prefix = `${api.page.program}: script:`;
        const line = api.page.console.findLast((text) => text.startsWith(prefix));
        const why = line ? line.slice(api.page.program.length + 2) : 'its script was refused';
        state.refused = why;
        release();
        history.replaceState(null, '', location.href.slice(0, location.href.indexOf('#')));
        api.say('');
        api.notice(`This shared address cannot be played (${why}); ${api.page.program} starts without it.`);
        // After the runtime's own exit has run its course.
        setTimeout(api.start, 0);
        return;
      }
      release();
    },
  };
  (window.latticeParts = window.latticeParts || []).push(part);
}
