// The Values line under the picture: the running program's current numbers, named in English with
// their units, as its figures rows give them. A few times a second the page asks the program for
// the row of its next step (WebWantFiguresSample) and shows the last one it made; the program makes
// no other row for it, with the chart hidden or shown.
{
  const EVERY_MS = 250;
  // Units that say nothing beside the number.
  const SILENT_UNITS = new Set(['1', 'index']);
  const NUMBER = new Intl.NumberFormat('en', { maximumSignificantDigits: 4 });

  let api = null;
  let line = null;
  let columns = null;  // [{ name, unit }] from the header
  let lastAsked = 0;
  let shownRow = '';
  const state = { updates: 0, text: () => line.textContent };

  // "damping_divisor [1]" -> { name: 'damping divisor', unit: '' }; "kinetic [cell value^2]" ->
  // { name: 'kinetic', unit: 'cell value²' }; "free_cells [cells]" -> no unit; a note such as
  // "[0 = title]" in brackets.
  function column(field) {
    const match = /^([^[]*?)\s*(?:\[([^\]]*)\])?$/.exec(field);
    const name = match[1].replace(/_/g, ' ');
    let unit = (match[2] || '').replace(/\^2\b/g, '²');
    const last = name.split(' ').at(-1);
    if (SILENT_UNITS.has(unit) || unit === last || unit === `${last}s`) unit = '';
    if (unit.includes('=')) unit = `(${unit})`;
    return { name, unit };
  }

  function show(row) {
    const values = row.split(',');
    if (values.length !== columns.length) return;
    const parts = values.map((value, i) => {
      const number = Number(value);
      const shown = Number.isFinite(number) ? NUMBER.format(number) : value;
      return `${columns[i].name} ${shown}${columns[i].unit ? ` ${columns[i].unit}` : ''}`;
    });
    // The space after "Values" comes with the numbers, so that nothing there moves when they come.
    line.replaceChildren(...parts.flatMap((part, i) => {
      const item = document.createElement('span');
      item.textContent = part;
      return [document.createTextNode(i === 0 ? ' ' : ' · '), item];
    }));
    state.updates++;
  }

  const part = {
    attach(given) {
      api = given;
      api.page.values = state;
      line = document.getElementById('values-text');
    },
    starting() {
      columns = null;
      shownRow = '';
      line.textContent = '';
    },
    presented(run) {
      const now = performance.now();
      if (!run || !run.latticeReady || now - lastAsked < EVERY_MS) return;
      lastAsked = now;
      if (!columns) {
        const header = run.UTF8ToString(run._WebFiguresHeader());
        if (header === '') return;
        columns = header.split(',').map(column);
      }
      const row = run.UTF8ToString(run._WebFiguresSample());
      if (row !== '' && row !== shownRow) {
        shownRow = row;
        show(row);
      }
      run._WebWantFiguresSample();
    },
  };
  (window.latticeParts = window.latticeParts || []).push(part);
}
