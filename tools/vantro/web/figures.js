// The figures table, the console lines and the list of pins.
'use strict';
(() => {
  const P = window.respscopePage;
  const { state, $, COLORS, MAX_PINS } = P;

  // The figures again at a new sampling rate (the lists stay); an answer is dropped when the
  // filter or the rate changed meanwhile, or a later request was made.
  let figuresTicket = 0;
  async function refreshFigures() {
    if (!state.text || state.mode === 'eq') return; // the equaliser designs again at a new rate
    const generation = state.generation;
    const ticket = ++figuresTicket;
    const figures = await P.measureFigures(state.text);
    if (generation !== state.generation || ticket !== figuresTicket || (figures && figures.fs !== state.fs)) return;
    state.figures = figures;
    showFigures();
  }

  function showConsole(extra) {
    const lines = state.designLines.concat(state.notes.map((n) => `note: ${n}`), state.console, extra);
    $('console').textContent = lines.length ? lines.join('\n') : '(no console lines)';
    $('console').classList.toggle('has-lines', lines.length > 0);
  }

  // The figures of the current filter (/api/measure), a row each: name, value, unit; the mask
  // rows when the design has requirements.
  function showFigures() {
    const el = $('figures');
    el.textContent = '';
    const f = state.figures;
    if (!f) return;
    const text = (v) => (v === null ? '—' : typeof v === 'number' ? String(Number(v.toPrecision(6)))
      : Array.isArray(v) ? v.map(text).join(', ') : typeof v === 'object'
        ? Object.entries(v).map(([k, x]) => `${k} ${text(x)}`).join(', ') : String(v));
    for (const [name, value] of Object.entries(f.measure)) {
      const row = el.insertRow();
      row.dataset.figure = name;
      row.dataset.value = JSON.stringify(value);
      row.insertCell().textContent = name.replace(/_/g, ' ');
      row.insertCell().textContent = text(value);
      row.insertCell().textContent = f.units[name] || '';
    }
  }

  function drawPins() {
    const ul = $('pins');
    ul.textContent = '';
    state.pins.forEach((pin, k) => {
      const li = document.createElement('li');
      li.dataset.pin = String(k + 1);
      const swatch = document.createElement('span');
      swatch.className = 'swatch';
      swatch.style.borderColor = COLORS[k + 1];
      const name = document.createElement('span');
      name.textContent = `pin ${k + 1}: ${pin.label}`;
      const keep = document.createElement('button');
      keep.textContent = 'use';
      keep.title = 'make this pinned filter the current one';
      keep.addEventListener('click', () => {
        state.mode = 'description';
        state.text = pin.text;
        state.label = pin.label;
        $('description-text').value = pin.text;
        P.refresh();
      });
      const remove = document.createElement('button');
      remove.textContent = '×';
      remove.title = 'remove this pin';
      remove.addEventListener('click', () => { state.pins.splice(k, 1); P.draw(); });
      li.append(swatch, name, keep, remove);
      ul.appendChild(li);
    });
    $('pin').disabled = state.pins.length >= MAX_PINS || !state.text;
  }

  Object.assign(P, { showConsole, showFigures, refreshFigures, drawPins });
})();
