// The program's figures in the page: the program runs with --figures /figures.csv in its own file
// system; a few times a second the page has it write out its buffered rows (WebFlushFigures),
// reads the rows that are new and charts them with uPlot in the "Figures" panel (the page's
// layout puts it where the picture keeps the most room). CSV downloads the file as the program wrote it, the native --figures file's header
// first. Hidden, the panel reads nothing until it is shown again; a program started while it is
// hidden writes no figures (a row can cost as much as a step flat out) until the chart is shown:
// then its file begins at that moment of the same run (WebBeginFigures), the header, then the
// rows, numbered as the run's steps.
'use strict';

(() => {
  const FILE = '/figures.csv';  // where WebBeginFigures begins it too
  const EVERY_MS = 250;  // chart updates, at most
  const KEEP = 3000;     // rows charted, the last ones; the file keeps every row
  const HIDDEN_KEY = 'lattice-figures-hidden';
  const HEIGHT = 120;  // of the plot
  const RESERVED = HEIGHT + 18;  // the plot with one row of legend, kept while the chart is made
  const SHORT = new Intl.NumberFormat('en', { notation: 'compact', maximumSignificantDigits: 3 });
  const COLOURS = ['#f0c674', '#81a2be', '#b5bd68', '#cc6666', '#b294bb', '#8abeb7', '#de935f', '#c5c8c6'];

  let api = null;
  let panel = null, chartBox = null, note = null, toggleButton = null;
  let plot = null;
  let axisOf = 1;  // the column of the left axis
  let library = null;  // uPlot's loading, begun with a shown chart or its first rows
  let header = null;  // the CSV's first line
  let columns = [];   // [x, y1, y2, ...] as uPlot takes them
  let offset = 0;     // bytes of the file read so far
  let rest = '';      // the start of a row not yet whole
  let lastRead = 0;
  let csvNumber = 0;
  let writing = false;  // this run writes figures
  const decoder = new TextDecoder();
  // What tests and the benchmark read.
  const state = { rows: 0, updates: 0, ms: 0, header: () => header };

  const hidden = () => panel.hidden;

  function reset() {
    if (plot) plot.destroy();
    plot = null;
    header = null;
    columns = [];
    offset = 0;
    rest = '';
    state.rows = 0;
    note.textContent = 'no rows yet';
  }

  // The column the left axis shows: the first one shown whose charted values vary.
  function axisColumn() {
    for (let i = 1; i < columns.length; i++) {
      if (plot && !plot.series[i].show) continue;
      const column = columns[i];
      let low = Infinity, high = -Infinity;
      for (const v of column) {
        if (v < low) low = v;
        if (v > high) high = v;
      }
      if (low < high) return i;
    }
    return 1;
  }

  // Each column has a range of its own and its values in the legend; the left axis is one
  // column's, in its colour and named above the chart. A change of that column makes the chart anew (uPlot's axes are set
  // at the start), keeping which columns are shown.
  function makePlot() {
    const names = header.split(',');
    const shown = plot ? plot.series.map((s) => s.show) : [];
    if (plot) plot.destroy();
    plot = null;
    axisOf = axisColumn();
    const scales = { x: { time: false } };
    const series = [{ label: names[0] }];
    names.slice(1).forEach((label, i) => {
      scales[`y${i + 1}`] = { auto: true };
      series.push({ label, scale: `y${i + 1}`, stroke: COLOURS[i % COLOURS.length], width: 1.5,
        show: shown[i + 1] !== false, value: (u, v) => (v == null ? '' : String(v)) });
    });
    const axis = { stroke: '#aaa', grid: { stroke: '#2a2a2a' }, ticks: { stroke: '#2a2a2a' } };
    plot = new window.uPlot({
      width: Math.max(200, chartBox.clientWidth), height: HEIGHT, scales, series,
      legend: { live: true },
      cursor: { drag: { x: false, y: false } },
      axes: [{ ...axis }, { ...axis, scale: `y${axisOf}`, size: 56, stroke: COLOURS[(axisOf - 1) % COLOURS.length],
        values: (u, splits) => splits.map((v) => SHORT.format(v)) }],
      // A column shown or hidden from the legend may give the axis to another.
      hooks: { setSeries: [() => queueMicrotask(() => { if (plot && axisColumn() !== axisOf) makePlot(); })] },
    }, columns, chartBox);
  }

  // A row every N steps, so that a run writes at most about ROWS_A_SECOND rows a second at the
  // speed it starts with (flat out: as if it ran EVERY_AT_MAX × that).
  const ROWS_A_SECOND = 60;
  const EVERY_AT_MAX = 16;
  function rowEvery(args) {
    const at = args.lastIndexOf('--speed');
    const speed = at >= 0 ? args[at + 1] : '60';
    if (String(speed).toLowerCase() === 'max') return EVERY_AT_MAX;
    const stepsASecond = Number(speed);
    return Number.isFinite(stepsASecond) && stepsASecond > 0 ? Math.max(1, Math.ceil(stepsASecond / ROWS_A_SECOND)) : 1;
  }

  // The chart shown in a run that writes no figures: its file begins now.
  function begin(run) {
    if (!api.page.running || !run.latticeReady) {
      if (api.page.ended) note.textContent = 'the run ended before the chart was shown: start it again for figures';
      return;
    }
    writing = run._WebBeginFigures() === 1;
    reset();
    if (!writing) note.textContent = 'the figures file cannot be made';
  }

  // Reads the rows written since the last look (after a flush while the program runs).
  function read(run, flush) {
    if (!run || !run.FS || hidden()) return;
    if (!writing) begin(run);
    if (!writing) return;
    const started = performance.now();
    if (flush) run._WebFlushFigures();
    let size = 0;
    try {
      size = run.FS.stat(FILE).size;
    } catch {
      return;
    }
    if (size <= offset) return;
    const stream = run.FS.open(FILE, 'r');
    const bytes = new Uint8Array(size - offset);
    run.FS.read(stream, bytes, 0, bytes.length, offset);
    run.FS.close(stream);
    offset = size;
    const lines = (rest + decoder.decode(bytes)).split('\n');
    rest = lines.pop();
    for (const line of lines) {
      if (header === null) {
        header = line;
        columns = header.split(',').map(() => []);
        continue;
      }
      const values = line.split(',');
      if (values.length !== columns.length) continue;
      values.forEach((v, i) => columns[i].push(Number(v)));
      state.rows++;
    }
    if (columns.length > 0 && columns[0].length > KEEP * 1.5) {
      for (const column of columns) column.splice(0, column.length - KEEP);
    }
    if (header === null) return;
    note.textContent = `${state.rows} rows` + (plot ? `; the axis: ${header.split(',')[axisOf]}` : '');
    if (!window.uPlot) {
      loadChart();
      return;
    }
    if (!plot || axisColumn() !== axisOf) makePlot();
    else plot.setData(columns);
    // uPlot draws in a microtask: the one queued now runs after it.
    queueMicrotask(() => {
      state.ms += performance.now() - started;
      state.updates++;
    });
  }

  // uPlot and its style sheet, loaded beside the program: the page starts without them.
  function loadChart() {
    if (library) return library;
    const style = document.createElement('link');
    style.rel = 'stylesheet';
    style.href = 'lib/uPlot.min.css';
    document.head.append(style);
    library = new Promise((resolve, reject) => {
      const tag = document.createElement('script');
      tag.src = 'lib/uPlot.iife.min.js';
      tag.onload = resolve;
      tag.onerror = () => reject(new Error('cannot load the chart library'));
      document.head.append(tag);
    }).then(() => { if (!plot && header !== null) makePlot(); }, (error) => { note.textContent = error.message; });
    return library;
  }

  function downloadCsv() {
    const run = api.run();
    if (!run || !run.FS) return;
    if (!writing) {
      api.say('No figures yet: this run writes them from when the chart is shown.');
      return;
    }
    if (api.page.running) run._WebFlushFigures();
    let bytes;
    try {
      bytes = run.FS.readFile(FILE);
    } catch {
      api.say('No figures yet.');
      return;
    }
    const file = `${api.page.program}-${String(++csvNumber).padStart(3, '0')}.csv`;
    api.download(new Blob([bytes], { type: 'text/csv' }), file);
  }

  function showPressed(shown) {
    toggleButton.classList.toggle('on', shown);
    toggleButton.setAttribute('aria-pressed', String(shown));
  }

  function setHidden(value) {
    panel.hidden = value;
    showPressed(!value);
    try {
      localStorage.setItem(HIDDEN_KEY, value ? '1' : '');
    } catch { /* storage may be refused */ }
    api.layout();
    if (!value) read(api.run(), api.page.running);
  }

  function button(text, title, action) {
    const made = document.createElement('button');
    made.type = 'button';
    made.textContent = text;
    made.title = title;
    made.addEventListener('click', () => { action(); api.canvas.focus(); });
    return made;
  }

  const part = {
    attach(given) {
      api = given;
      api.page.figures = state;
      panel = document.createElement('section');
      panel.id = 'figures';
      const bar = document.createElement('div');
      bar.className = 'figures-bar';
      const title = document.createElement('h2');
      title.textContent = 'Figures';
      note = document.createElement('span');
      note.className = 'figures-note';
      const csv = button('CSV', 'Download the figures as the --figures file has them', downloadCsv);
      csv.id = 'figures-csv';
      const hide = button('Hide', 'Hide the chart', () => setHidden(true));
      bar.append(title, note, csv, hide);
      chartBox = document.createElement('div');
      chartBox.className = 'figures-chart';
      chartBox.style.minHeight = `${RESERVED}px`;
      panel.append(bar, chartBox);
      document.getElementById('stage').after(panel);
      toggleButton = document.getElementById('figures-toggle');
      toggleButton.addEventListener('click', () => { setHidden(!panel.hidden); api.canvas.focus(); });
      new ResizeObserver(() => { if (plot) plot.setSize({ width: Math.max(200, chartBox.clientWidth), height: HEIGHT }); })
        .observe(chartBox);
      // Shown unless the user hid it; at first hidden where it would take the picture's room: on a
      // touch screen (the keys' buttons go there) and in a window lower than 800 pixels.
      let stored = api.touchOnly() || matchMedia('(max-height: 799px)').matches;
      try {
        const choice = localStorage.getItem(HIDDEN_KEY);
        if (choice !== null) stored = choice === '1';
      } catch { /* as shown */ }
      panel.hidden = stored;
      showPressed(!stored);
      // The chart's library comes beside the program's files, not before the page's own script.
      // The program waits for it, so that the chart takes its room with the first picture and the
      // picture keeps its size.
      if (!stored) part.loading = loadChart();
      reset();
    },
    starting(module) {
      writing = !hidden();
      module.arguments.push('--figures-every', String(rowEvery(module.arguments)));
      if (writing) module.arguments.push('--figures', FILE);
      reset();
    },
    presented(run) {
      // The header at once, so that the chart is laid out with the first picture.
      const now = performance.now();
      if (header !== null && now - lastRead < EVERY_MS) return;
      lastRead = now;
      read(run, true);
    },
    // The runtime wrote every row on its way out.
    ended() { read(api.run(), false); },
  };
  (window.latticeParts = window.latticeParts || []).push(part);
})();
