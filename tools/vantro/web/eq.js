// The equaliser mode: bands (type, frequency in Hz, Q, gain) that the design tool's eq family
// designs (/api/design with one "band" string each), shown as a table and as handles on the
// magnitude panel. A drag sends one change at a time: while one is on its way, the latest
// values wait and go when it is drawn; the steps between are dropped, never queued. The handles
// and fields show the bands of the drawn response, so they move with it (and the page renders
// nothing between a move and its redraw).
'use strict';
(() => {
  const P = window.respscopePage;
  const { state, $, post, table, modes } = P;

  // The sampling rate the equaliser takes when none is set (the field is filled with it).
  const DEFAULT_RATE = 48000;
  const FIRST_BANDS = [
    { type: 'lowshelf', freq: 100, q: 0.71, gain: 4 },
    { type: 'peaking', freq: 1000, q: 1, gain: -6 },
    { type: 'highshelf', freq: 8000, q: 0.71, gain: 3 },
  ];
  const NEW_BAND = { type: 'peaking', q: 1, gain: 0 };
  // A drag keeps the gain within this many dB and the frequency within this fraction of
  // Nyquist (the lowest) and below it; the wheel turns Q by this factor a notch, within Q_RANGE.
  const DRAG_GAIN_DB = 40;
  const LOWEST_FRACTION = 1e-4;
  const HIGHEST_FRACTION = 0.999;
  const WHEEL_FACTOR = 1.1;
  const Q_RANGE = [0.1, 40];
  // The audible band, where a new band goes (in its widest gap on a logarithmic scale).
  const NEW_BAND_RANGE = [20, 20000];

  const eq = { bands: FIRST_BANDS.map((b) => ({ ...b })), rateNote: '' };
  state.eq = eq;

  // The section types and which take a gain, from the design tool's table.
  const takesGain = (type) => ((table.biquad_types || []).find((t) => t.name === type) || {}).gain === true;
  const bandText = (b) => [b.type, b.freq, b.q].concat(takesGain(b.type) ? [b.gain] : []).join(':');
  const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));
  const nyquist = () => state.fs / 2;

  // The magnitude panel's plot, where the handles sit.
  function magnitudePlot() {
    const view = P.VIEWS.find((v) => P.VIEW_INFO[v].quantity === 'magnitude');
    return view ? state.plots[view] : null;
  }

  // A band's place on the magnitude panel's scale: its gain (0 dB for types without one).
  function yValue(band) {
    const db = takesGain(band.type) ? band.gain : 0;
    return state.scale === 'db' ? db : Math.pow(10, db / 20);
  }

  // Puts each handle at its band's frequency and gain on the plot's current scales: hidden when
  // its frequency is outside the drawn range (a zoom), at the top or bottom edge when its gain
  // is beyond the drawn one.
  function positionHandles(u) {
    const layer = u.over.querySelector('.eq-handles');
    if (!layer) return;
    // The drawn area's size as the plot set it (reading the layout here would force one).
    const width = parseFloat(u.over.style.width), height = parseFloat(u.over.style.height);
    layer.querySelectorAll('.eq-handle').forEach((h) => {
      const band = eq.bands[Number(h.dataset.band)];
      const x = u.valToPos(band.freq, 'x');
      h.style.display = x >= 0 && x <= width ? '' : 'none';
      h.style.left = `${x}px`;
      h.style.top = `${clamp(u.valToPos(yValue(band), 'y'), 0, height)}px`;
    });
  }

  // The handles of the bands over the magnitude panel in the equaliser mode, none otherwise.
  function placeHandles() {
    const u = magnitudePlot();
    document.querySelectorAll('.eq-handles').forEach((e) => {
      if (!u || e.parentNode !== u.over || state.mode !== 'eq') e.remove();
    });
    if (!u || state.mode !== 'eq') return;
    let layer = u.over.querySelector('.eq-handles');
    if (!layer) {
      layer = document.createElement('div');
      layer.className = 'eq-handles';
      u.over.appendChild(layer);
      // Zooms, resizes and new data redraw the plot: the handles follow its scales.
      u.hooks.draw = (u.hooks.draw || []).concat([() => positionHandles(u)]);
    }
    while (layer.children.length > eq.bands.length) layer.lastChild.remove();
    while (layer.children.length < eq.bands.length) {
      const k = layer.children.length;
      const h = document.createElement('div');
      h.className = 'eq-handle';
      h.dataset.band = String(k);
      h.textContent = String(k + 1);
      h.addEventListener('mousedown', (e) => startDrag(e, k));
      h.addEventListener('wheel', (e) => turnQ(e, k), { passive: false });
      layer.appendChild(h);
    }
    layer.querySelectorAll('.eq-handle').forEach((h) => {
      const b = eq.bands[Number(h.dataset.band)];
      h.title = `band ${Number(h.dataset.band) + 1}: ${bandText(b)} (drag: frequency` +
        `${takesGain(b.type) ? ' and gain' : ''}; wheel: Q)`;
    });
    positionHandles(u);
  }

  // Across for the frequency, up and down for the gain (types without one keep 0 dB). The
  // gain is read on the vertical scale as it was when the drag began, as the scale follows the
  // response's peak while the gain changes.
  function startDrag(e, k) {
    if (e.button !== 0) return;
    e.preventDefault();
    e.stopPropagation(); // not a zoom of the panel
    const u = magnitudePlot();
    const box = u.over.getBoundingClientRect();
    const y = { min: u.scales.y.min, max: u.scales.y.max };
    const move = (ev) => {
      ev.stopPropagation(); // the panels' cursors stay where the drag began
      const band = eq.bands[k];
      const f = clamp(u.posToVal(ev.clientX - box.left, 'x'), LOWEST_FRACTION * nyquist(), HIGHEST_FRACTION * nyquist());
      const rounded = Number(f.toPrecision(4));
      band.freq = rounded < nyquist() ? rounded : f;
      if (takesGain(band.type)) {
        const v = y.max - ((ev.clientY - box.top) / box.height) * (y.max - y.min);
        const db = state.scale === 'db' ? v : 20 * Math.log10(Math.max(v, 1e-6));
        band.gain = Number(clamp(db, -DRAG_GAIN_DB, DRAG_GAIN_DB).toFixed(1));
      }
      changed();
    };
    const up = () => {
      window.removeEventListener('mousemove', move, true);
      window.removeEventListener('mouseup', up, true);
    };
    // Caught on the way down, before the panel under the mouse moves its cursor.
    window.addEventListener('mousemove', move, true);
    window.addEventListener('mouseup', up, true);
  }

  // The wheel over a handle: up for a higher Q (a narrower band), down for a lower one.
  function turnQ(e, k) {
    e.preventDefault();
    const band = eq.bands[k];
    band.q = Number(clamp(band.q * (e.deltaY < 0 ? WHEEL_FACTOR : 1 / WHEEL_FACTOR), ...Q_RANGE).toPrecision(3));
    changed();
  }

  // ---- the table of bands ----

  const FIELDS = ['freq', 'q', 'gain'];

  function numberField(k, name, value) {
    const input = document.createElement('input');
    input.type = 'number';
    input.step = 'any';
    input.id = `eq-${name}-${k}`;
    input.value = String(value);
    input.addEventListener('input', () => {
      const text = input.value.trim();
      if (text !== '' && Number.isFinite(Number(text))) eq.bands[k][name] = Number(text);
      changed(); // a field that is not a number is refused beside it
    });
    return input;
  }

  function bandRow(k) {
    const band = eq.bands[k];
    const row = document.createElement('tr');
    row.dataset.band = String(k);
    const type = document.createElement('select');
    type.id = `eq-type-${k}`;
    for (const t of table.biquad_types || []) type.add(new Option(t.name, t.name));
    type.value = band.type;
    type.addEventListener('change', () => {
      band.type = type.value;
      if (takesGain(band.type) && !Number.isFinite(band.gain)) band.gain = 0;
      showTable();
      changed();
    });
    row.insertCell().appendChild(type);
    for (const name of FIELDS) {
      const cell = row.insertCell();
      if (name === 'gain' && !takesGain(band.type)) cell.textContent = '—';
      else cell.appendChild(numberField(k, name, band[name]));
    }
    const remove = document.createElement('button');
    remove.type = 'button';
    remove.className = 'eq-remove';
    remove.textContent = '×';
    remove.title = 'remove this band';
    remove.disabled = eq.bands.length === 1; // the design needs a band
    remove.addEventListener('click', () => {
      eq.bands.splice(k, 1);
      showTable();
      changed();
    });
    row.insertCell().appendChild(remove);
    return row;
  }

  function showTable() {
    const body = $('eq-bands').tBodies[0];
    body.textContent = '';
    eq.bands.forEach((b, k) => body.appendChild(bandRow(k)));
  }

  // The bands' fields after a drag or a wheel turn; the rows stay, and the field being typed
  // into keeps its text.
  function showFields() {
    eq.bands.forEach((band, k) => {
      for (const name of FIELDS) {
        const input = $(`eq-${name}-${k}`);
        if (input && input !== document.activeElement && Number(input.value) !== band[name]) input.value = String(band[name]);
      }
    });
  }

  // A new band in the widest gap between the bands (on a logarithmic scale) within the audible
  // band and below Nyquist.
  function addBand() {
    const top = Math.min(NEW_BAND_RANGE[1], HIGHEST_FRACTION * (state.fs || DEFAULT_RATE) / 2);
    const edges = [NEW_BAND_RANGE[0], ...eq.bands.map((b) => b.freq).filter((f) => f > NEW_BAND_RANGE[0] && f < top), top]
      .sort((a, b) => a - b);
    let best = 0;
    for (let i = 1; i + 1 < edges.length; i += 1) if (edges[i + 1] / edges[i] > edges[best + 1] / edges[best]) best = i;
    eq.bands.push({ ...NEW_BAND, freq: Number(Math.sqrt(edges[best] * edges[best + 1]).toPrecision(4)) });
    showTable();
    changed();
  }

  // ---- the design and the redraws ----

  // Without a sampling rate the equaliser fills in its own, and says so.
  function ensureRate() {
    if (state.fs) return;
    if ($('fs').value.trim() !== '') return; // a rate being typed, or one refused beside it
    $('fs').value = String(DEFAULT_RATE);
    state.fs = DEFAULT_RATE;
    eq.rateNote = `no sampling rate was set: the equaliser takes ${DEFAULT_RATE} Hz`;
  }

  async function text() {
    if (!state.fs) throw new Error('the equaliser designs in Hz: give a sampling rate');
    const bands = eq.bands.map(bandText);
    const design = await post('/api/design', { family: 'eq', fs: state.fs, band: bands });
    return { text: design.text, label: `equaliser of ${bands.length} band${bands.length === 1 ? '' : 's'} at ${state.fs} Hz`,
      designLines: design.lines };
  }

  let inFlight = false;
  let again = false;

  // A change of the bands: redrawn one at a time.
  function changed() {
    if (state.mode !== 'eq') {
      state.mode = 'eq';
      ensureRate();
    }
    const rate = eq.rateNote || (state.fs ? `sampling rate ${state.fs} Hz (the view's field)` : '');
    if ($('eq-rate').textContent !== rate) $('eq-rate').textContent = rate;
    if (inFlight) {
      again = true;
      return;
    }
    inFlight = true;
    P.refresh().finally(() => {
      inFlight = false;
      if (again) {
        again = false;
        changed();
      }
    });
  }

  function setUpEqualiser() {
    modes.eq = { box: '#eq', text };
    P.afterDraw.push(placeHandles, showFields);
    showTable();
    $('eq-add').addEventListener('click', addBand);
    $('use-eq').addEventListener('click', changed);
    $('fs').addEventListener('input', () => {
      eq.rateNote = '';
      if (state.mode === 'eq') changed();
    });
  }

  Object.assign(P, { setUpEqualiser });
})();
