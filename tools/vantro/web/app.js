// The page of vantro --serve: its panels are the object's views as the server's table names
// them (/api/views), its design controls follow the design tool's families (read once from
// /api/families); every control change asks the server for the filter description
// (/api/design), the object's lists (/api/run), the roots (/api/roots) and the figures
// (/api/measure), then redraws.
'use strict';
(() => {
  // The object's views by name, in outlet order, and those over frequency; from /api/views.
  let VIEWS = [];
  let FREQUENCY_VIEWS = [];
  const VIEW_INFO = {};    // name -> {outlet, key, axis, unit, domain, quantity}
  const COLORS = ['#1f5fbf', '#d95f02', '#1b9e77', '#7570b3', '#c2185b'];
  const MAX_PINS = 4;
  const DICT_NAME = 'filter';

  // Everything the page shows; the browser test reads it too.
  const state = {
    mode: 'design',        // where the current filter comes from: design, biquad, description
    text: null,            // the current filter description, as JSON text (downloaded as is)
    label: '',
    lists: {},             // view -> numbers (non-finite as Infinity, -Infinity, NaN)
    roots: null,           // {zeros: [[re, im]], poles: [...]}
    figures: null,         // /api/measure's answer: {measure: {name: value}, units: {name: unit}}
    console: [],           // the object's console lines of the last run
    notes: [],             // vantro's notes on it
    axes: {},              // view -> {x: [low, high], y: [low, high]}, as the plot draws them
    pins: [],              // {label, text, lists, roots}
    numpoints: 512,
    scale: 'db',
    fs: null,              // sampling rate in Hz: frequencies in Hz and time in seconds
    logFrequency: false,   // frequency axes logarithmic, from the first bin
    generation: 0,
    redraws: 0,
    drawnGeneration: 0,    // the change the panels show (equals generation once settled)
    lastRedrawMs: null,
    lastRequest: null,     // the last /api/run body sent for the current filter
    plots: {},             // view -> uPlot
    cursorIndex: null,
    views: [],             // the server's views table
  };
  window.respscope = state;

  const $ = (id) => document.getElementById(id);

  async function loadViews() {
    const r = await fetch('/api/views');
    const answer = await r.json();
    if (!r.ok) throw new Error(answer.error || `/api/views: ${r.status}`);
    state.views = answer.views;
    for (const v of answer.views) VIEW_INFO[v.view] = v;
    VIEWS = answer.views.map((v) => v.view);
    FREQUENCY_VIEWS = answer.views.filter((v) => v.domain === 'frequency').map((v) => v.view);
  }

  // A panel per view, before the poles and zeros; the heading carries the view's unit.
  function makePanels() {
    const poleZero = document.querySelector('[data-view="poles and zeros"]');
    for (const view of VIEWS) {
      const panel = document.createElement('div');
      panel.className = 'panel';
      panel.dataset.view = view;
      const heading = document.createElement('h2');
      const unit = VIEW_INFO[view].unit;
      heading.textContent = unit ? `${view} (${unit})` : view;
      const plot = document.createElement('div');
      plot.className = 'plot';
      panel.append(heading, plot);
      poleZero.before(panel);
      if (VIEW_INFO[view].quantity === 'magnitude') {
        // The passband detail after the magnitude, when the server's plot has one.
        const detail = document.createElement('div');
        detail.className = 'panel';
        detail.id = 'passband-panel';
        detail.dataset.detail = 'passband';
        detail.hidden = true;
        detail.innerHTML = '<h2>passband detail (dB, within 3 dB of the peak)</h2><div class="plot"></div>';
        poleZero.before(detail);
      }
    }
  }

  const number = (v) => (typeof v === 'number' ? v
    : v === 'inf' ? Infinity : v === '-inf' ? -Infinity : NaN);

  async function post(path, body) {
    const r = await fetch(path, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: typeof body === 'string' ? body : JSON.stringify(body),
    });
    const text = await r.text();
    let answer;
    try {
      answer = JSON.parse(text);
    } catch (e) {
      throw new Error(`${path}: the answer is not JSON (${r.status})`);
    }
    if (!r.ok) throw new Error(answer.error || `${path}: ${r.status}`);
    return { answer, text };
  }

  // The run's request as text, with the description's own text inside (its numbers unchanged).
  function runRequest(descriptionText) {
    return `{"args":${JSON.stringify(`@numpoints ${state.numpoints}`)},` +
      `"dicts":{"${DICT_NAME}":${descriptionText}},"messages":["dictionary ${DICT_NAME}"]}`;
  }

  async function evaluate(descriptionText) {
    const request = runRequest(descriptionText);
    const [run, roots, figures] = await Promise.all([
      post('/api/run', request),
      post('/api/roots', descriptionText).then((r) => r.answer, () => null),
      post('/api/measure', descriptionText).then((r) => r.answer, () => null),
    ]);
    const lists = {};
    for (const l of run.answer.lists) lists[l.view] = l.values.map(number);
    return { request, lists, roots, figures, console: run.answer.console, notes: run.answer.notes || [],
      axes: run.answer.axes || {}, passband: run.answer.passband || null };
  }

  // ---- the current filter from the controls ----

  // The design tool's families and band types (GET /api/families): what each family reads, by
  // which design method, and which bands it allows.
  const table = { families: [], bands: [] };

  const familyRecord = () => table.families.find((f) => f.name === $('family').value) || table.families[0];
  const twoEdges = () => (table.bands.find((b) => b.name === $('band').value) || {}).edges === 2;

  // The method the controls pick: the requirement one when asked for and the family has one.
  function designMethod(family) {
    const requirement = family.methods.find((m) => m.name === 'requirement');
    return $('specify').value === 'requirement' && requirement ? requirement : family.methods[0];
  }

  // Whether the controls design from a requirement (the family has that method and it is chosen).
  const requirementMode = () => designMethod(familyRecord()).name === 'requirement';

  // The options the method takes from the controls: not those only checked, and a conditional
  // one only while its condition holds (beta with the kaiser window).
  const activeOptions = (method) => method.options.filter((o) => o.role !== 'check' &&
    Object.entries(o.when || {}).every(([option, value]) => $(option).value === value));

  // One or two edges from a pair of fields (the second only when filled in).
  function edges(name) {
    const second = $(`${name}2`).value;
    return second === '' ? [Number($(`${name}1`).value)] : [Number($(`${name}1`).value), Number(second)];
  }

  // An option's value from its control; numbers unless named here.
  const CONTROL_VALUES = {
    band: () => $('band').value,
    window: () => $('window').value,
    norm: () => $('norm').value,
    freq: () => (twoEdges() ? [Number($('edge1').value), Number($('edge2').value)] : [Number($('edge1').value)]),
    pass: () => edges('pass'),
    stop: () => edges('stop'),
  };
  const controlValue = (name) => (CONTROL_VALUES[name] ? CONTROL_VALUES[name]() : Number($(name).value));

  function designParams() {
    const family = familyRecord();
    const p = { family: family.name };
    for (const o of activeOptions(designMethod(family))) p[o.name] = controlValue(o.name);
    return p;
  }

  function designLabel(p) {
    if (p.pass) return `${p.family} pass ${p.pass.join(', ')} stop ${p.stop.join(', ')}`;
    const extra = p.ripple !== undefined ? ` ${p.ripple} dB` : p.attenuation !== undefined ? ` ${p.attenuation} dB` : '';
    const size = p.taps !== undefined ? `${p.taps} taps ${p.window}` : `${p.order}`;
    return `${p.family} ${p.band} ${size}${extra} @ ${p.freq.join(', ')}`;
  }

  function biquadText() {
    const v = ['b0', 'b1', 'b2', 'a1', 'a2'].map((k) => Number($(k).value));
    if (v.some((x) => !Number.isFinite(x))) throw new Error('the biquad needs five numbers');
    return JSON.stringify({
      schema: 'tapsmith', response: 'biquad', topology: 'biquad',
      numerator: [v[0], v[1], v[2]], denominator: [1, v[3], v[4]],
    }, null, 2) + '\n';
  }

  async function currentText() {
    if (state.mode === 'design') {
      const p = designParams();
      const design = await post('/api/design', p);
      return { text: design.text, label: designLabel(p) };
    }
    if (state.mode === 'biquad') return { text: biquadText(), label: 'biquad ' + ['b0', 'b1', 'b2', 'a1', 'a2'].map((k) => $(k).value).join(' ') };
    return { text: state.text, label: state.label };
  }

  // The fields the current filter and the view read that do not hold a number, each marked
  // with a message beside it. Hidden rows do not count; a field with a placeholder may be empty.
  function refusedFields() {
    document.querySelectorAll('.field-error').forEach((e) => e.remove());
    document.querySelectorAll('input.refused').forEach((e) => e.classList.remove('refused'));
    const box = { design: '#design', biquad: '#biquad' }[state.mode];
    const fields = [...document.querySelectorAll(`${box ? `${box} input[type=number], ` : ''}#fs`)];
    const refused = [];
    for (const f of fields) {
      if (f.offsetParent === null) continue;
      const text = f.value.trim();
      let why = '';
      if (f.validity.badInput || (text !== '' && !Number.isFinite(Number(text)))) why = 'not a number';
      else if (text === '' && !f.placeholder) why = 'empty: give a number';
      if (!why) continue;
      const note = document.createElement('span');
      note.className = 'field-error';
      note.dataset.for = f.id;
      note.textContent = why;
      f.classList.add('refused');
      f.insertAdjacentElement('afterend', note);
      refused.push(`${f.id}: ${why}`);
    }
    return refused;
  }

  // One redraw per change; answers of older changes are dropped.
  async function refresh() {
    const generation = ++state.generation;
    const t0 = performance.now();
    const refused = refusedFields();
    if (refused.length) {
      state.redraws += 1;
      state.drawnGeneration = generation;
      $('status').textContent = `not sent: ${refused.join('; ')}`;
      return;
    }
    try {
      const current = await currentText();
      const { text } = current;
      let { label } = current;
      if (state.mode === 'design' && requirementMode()) {
        // What the design tool chose for the requirement, as the description says.
        const chosen = JSON.parse(text);
        if (Number.isInteger(chosen.order)) label += ` → order ${chosen.order}`;
        else if (Number.isInteger(chosen.taps)) label += ` → ${chosen.taps} taps` +
          (Number.isFinite(chosen.beta) ? `, kaiser beta ${chosen.beta.toFixed(3)}` : '');
      }
      const t1 = performance.now();
      const result = await evaluate(text);
      if (generation !== state.generation) return;
      const t2 = performance.now();
      const points = (lists) => (FREQUENCY_VIEWS.map((v) => lists[v]).find(Boolean) || []).length;
      if (points(result.lists) !== points(state.lists)) clearReadout(); // its index means another frequency
      Object.assign(state, { text, label, lists: result.lists, roots: result.roots, figures: result.figures,
        console: result.console, notes: result.notes, axes: result.axes, passband: result.passband,
        lastRequest: result.request });
      draw();
      const t3 = performance.now();
      await new Promise((resolve) => requestAnimationFrame(() => resolve()));
      if (generation !== state.generation) return;
      state.lastRedrawMs = performance.now() - t0;
      // Where the time went: description, lists and roots, drawing, until the frame is shown.
      state.lastTimings = { description: t1 - t0, lists: t2 - t1, draw: t3 - t2, frame: performance.now() - t3 };
      state.redraws += 1;
      state.drawnGeneration = generation;
      const sent = Object.keys(state.lists).length > 0;
      $('status').textContent = sent
        ? `${label} — ${state.numpoints} points, ${state.lastRedrawMs.toFixed(0)} ms`
        : `${label} — nothing was sent: the object kept no filter (see the console)`;
      $('status').classList.toggle('nothing', !sent);
      showConsole([]);
    } catch (e) {
      if (generation !== state.generation) return;
      state.redraws += 1;
      state.drawnGeneration = generation;
      showConsole([`error: ${e.message}`]);
      $('status').textContent = `error: ${e.message}`;
    }
  }

  async function refreshPins() {
    await Promise.all(state.pins.map(async (pin) => {
      try {
        Object.assign(pin, await evaluate(pin.text));
      } catch (e) {
        pin.lists = {};
      }
    }));
  }

  function showConsole(extra) {
    const lines = state.notes.map((n) => `note: ${n}`).concat(state.console, extra);
    $('console').textContent = lines.length ? lines.join('\n') : '(no console lines)';
    $('console').classList.toggle('has-lines', lines.length > 0);
  }

  // ---- drawing ----

  const isFrequency = (view) => FREQUENCY_VIEWS.includes(view);
  const isMagnitude = (view) => VIEW_INFO[view].quantity === 'magnitude';
  const PLOT_HEIGHT = 170;
  const POLE_ZERO_COINCIDENT_PIXELS = 3; // roots this close share one marker
  const plotWidth = (el) => Math.max(200, Math.floor(el.getBoundingClientRect().width));

  function shown(view, values, detail = false) {
    if (isMagnitude(view) && (state.scale === 'db' || detail))
      return values.map((v) => { const d = 20 * Math.log10(v); return Number.isFinite(d) ? d : null; });
    return values.map((v) => (Number.isFinite(v) ? v : null));
  }

  // Index i of n frequency points sits at i/n (× π rad/sample) or at i/n · fs/2 Hz; sample i
  // at i or at i/fs seconds.
  const frequencyScale = () => (state.fs ? state.fs / 2 : 1);
  const timeScale = () => (state.fs ? 1 / state.fs : 1);
  // The first index drawn: frequency 0 has no place on a logarithmic axis.
  const firstIndex = (view) => (isFrequency(view) && state.logFrequency ? 1 : 0);

  function xValues(view, n) {
    const x = new Array(n);
    for (let i = 0; i < n; i += 1) x[i] = isFrequency(view) ? (i / n) * frequencyScale() : i * timeScale();
    return x;
  }

  // The columns of a panel: x, then the current filter and the pins; the passband detail (in
  // dB, over a linear frequency axis) when asked.
  function plotData(view, detail = false) {
    const series = [state.lists[view] || []].concat(state.pins.map((p) => (p.lists && p.lists[view]) || []));
    const n = Math.max(0, ...series.map((s) => s.length));
    const pad = (s) => { const v = shown(view, s, detail); while (v.length < n) v.push(null); return v; };
    const first = detail ? 0 : Math.min(firstIndex(view), n);
    return [xValues(view, n)].concat(series.map(pad)).map((column) => column.slice(first));
  }

  function unitLabel(view) {
    if (isMagnitude(view)) return state.scale === 'db' ? 'dB' : '|H|';
    return VIEW_INFO[view].unit;
  }

  function makePlot(view, el) {
    const freq = isFrequency(view);
    const xLabel = freq ? (state.fs ? 'f (Hz)' : 'ω/π') : state.fs ? 't (s)' : 'n';
    const series = [{ label: xLabel, value: (u, v) => (v == null ? '–' : freq || state.fs ? v.toPrecision(5) : v) }];
    series.push({ label: 'current', stroke: COLORS[0], width: 1.5, points: { show: false } });
    state.pins.forEach((p, k) => series.push({ label: `pin ${k + 1}`, stroke: COLORS[k + 1], width: 1, dash: [4, 3], points: { show: false } }));
    // Magnitudes in dB: at most 160 dB below the peak, so deep notches do not flatten the rest.
    // Delays and time spans as the server's plot draws them (its "axes"), so that a spike at a
    // zero does not flatten the passband and time panels end where the responses have settled.
    // With pins, the ranges of all of them, as the plot's ranges cover every series it overlays.
    const served = (axis, min, max) => {
      const ranges = [state.axes].concat(state.pins.map((p) => p.axes || {}))
        .map((a) => a[view] && a[view][axis])
        .filter((r) => r && Number.isFinite(r[0]) && Number.isFinite(r[1]));
      if (!ranges.length) return [min, max];
      const r = [Math.min(...ranges.map((q) => q[0])), Math.max(...ranges.map((q) => q[1]))];
      return axis === 'x' ? [r[0] * timeScale(), r[1] * timeScale()] : r;
    };
    const delay = VIEW_INFO[view].quantity === 'delay';
    const y = isMagnitude(view) && state.scale === 'db'
      ? { range: (u, min, max) => [Math.max(min, max - 160), max + 3] }
      : delay ? { range: (u, min, max) => served('y', min, max) } : {};
    // The x range is the server's only while the whole length is asked for (not a zoom).
    const whole = (u, min, max) => {
      const xs = u.data[0];
      return xs.length > 0 && min === xs[0] && max === xs[xs.length - 1];
    };
    const x = freq ? { time: false, distr: state.logFrequency ? 3 : 1 }
      : { time: false, range: (u, min, max) => (whole(u, min, max) ? served('x', min, max) : [min, max]) };
    const xAxis = freq ? (state.fs ? 'frequency (Hz)' : 'frequency (× π rad/sample)') : state.fs ? 'time (s)' : 'sample';
    return new uPlot({
      width: plotWidth(el), height: PLOT_HEIGHT,
      series,
      scales: { x, y },
      axes: [{ label: xAxis }, { label: unitLabel(view), size: 56 }],
      cursor: { sync: { key: freq ? 'frequency' : 'time' }, drag: { x: true, y: false } },
      legend: { show: true, live: true },
      hooks: freq ? { setCursor: [(u) => readout(u.cursor.idx == null ? null : u.cursor.idx + firstIndex(view))] } : {},
    }, plotData(view), el);
  }

  // The passband detail: the server's plot's ranges (x scaled to Hz with a sampling rate).
  function makeDetailPlot(view, el) {
    const whole = (u, min, max) => u.data[0].length > 0 && min === u.data[0][0] && max === u.data[0][u.data[0].length - 1];
    const band = (axis, min, max) => {
      const r = state.passband && state.passband[axis];
      if (!r) return [min, max];
      return axis === 'x' ? [r[0] * frequencyScale(), r[1] * frequencyScale()] : [r[0], r[1]];
    };
    const series = [{ label: state.fs ? 'f (Hz)' : 'ω/π', value: (u, v) => (v == null ? '–' : v.toPrecision(5)) },
      { label: 'current', stroke: COLORS[0], width: 1.5, points: { show: false } }];
    state.pins.forEach((p, k) => series.push({ label: `pin ${k + 1}`, stroke: COLORS[k + 1], width: 1, dash: [4, 3], points: { show: false } }));
    return new uPlot({
      width: plotWidth(el), height: PLOT_HEIGHT, series,
      scales: { x: { time: false, range: (u, min, max) => (whole(u, min, max) ? band('x', min, max) : [min, max]) },
        y: { range: (u, min, max) => band('y', min, max) } },
      axes: [{ label: state.fs ? 'frequency (Hz)' : 'frequency (× π rad/sample)' }, { label: 'dB', size: 56 }],
      cursor: { drag: { x: true, y: false } },
      legend: { show: true, live: true },
    }, plotData(view, true), el);
  }

  function drawDetail(seriesCount) {
    const panel = $('passband-panel');
    const view = VIEWS.find(isMagnitude);
    if (!panel || !view) return;
    panel.hidden = !state.passband;
    const el = panel.querySelector('.plot');
    const key = `${seriesCount} ${state.fs}`;
    if (!state.passband) {
      if (state.detailPlot) state.detailPlot.destroy();
      state.detailPlot = null;
      el.textContent = '';
    } else if (!state.detailPlot || state.detailPlot.__key !== key) {
      if (state.detailPlot) state.detailPlot.destroy();
      el.textContent = '';
      state.detailPlot = makeDetailPlot(view, el);
      state.detailPlot.__key = key;
    } else {
      state.detailPlot.setData(plotData(view, true));
    }
  }

  function draw() {
    const seriesCount = 2 + state.pins.length;
    for (const view of VIEWS) {
      const el = document.querySelector(`[data-view="${view}"] .plot`);
      const plot = state.plots[view];
      const axes = `${state.scale} ${state.fs} ${state.logFrequency}`;
      if (!plot || plot.series.length !== seriesCount || plot.__axes !== axes) {
        if (plot) plot.destroy();
        el.textContent = '';
        state.plots[view] = makePlot(view, el);
        state.plots[view].__axes = axes;
      } else {
        plot.setData(plotData(view));
      }
      document.querySelector(`[data-view="${view}"]`).dataset.points = String((state.lists[view] || []).length);
    }
    drawDetail(seriesCount);
    drawRoots();
    drawPins();
    showFigures();
    if (state.cursorIndex != null) readout(state.cursorIndex);
  }

  function clearReadout() {
    state.cursorIndex = null;
    const el = $('readout');
    el.textContent = '';
    delete el.dataset.index;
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

  function readout(idx) {
    const el = $('readout');
    if (idx == null) return;
    state.cursorIndex = idx;
    const n = (FREQUENCY_VIEWS.map((v) => state.lists[v]).find(Boolean) || []).length;
    if (!n || idx >= n) { clearReadout(); return; }
    el.dataset.index = String(idx);
    const rows = [state.fs
      ? `<div data-readout="frequency">f = ${((idx / n) * frequencyScale()).toPrecision(6)} Hz</div>`
      : `<div data-readout="frequency">ω = ${(idx / n).toFixed(5)} π</div>`];
    for (const view of FREQUENCY_VIEWS) {
      const values = state.lists[view];
      if (!values) continue;
      const v = shown(view, [values[idx]])[0];
      const text = v == null ? String(values[idx]) : v.toPrecision(6);
      rows.push(`<div data-readout="${view}" data-value="${values[idx]}">${view}: ${text} ${unitLabel(view)}</div>`);
    }
    el.innerHTML = rows.join('');
  }

  function svg(tag, attrs) {
    const e = document.createElementNS('http://www.w3.org/2000/svg', tag);
    for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, v);
    return e;
  }

  function drawRoots() {
    const root = document.querySelector('[data-view="poles and zeros"] svg');
    root.textContent = '';
    const sets = [{ roots: state.roots, color: COLORS[0], kind: 'current' }]
      .concat(state.pins.map((p, k) => ({ roots: p.roots, color: COLORS[k + 1], kind: `pin ${k + 1}` })));
    let extent = 1.2;
    for (const s of sets) {
      if (!s.roots) continue;
      for (const z of s.roots.zeros.concat(s.roots.poles))
        if (z && Number.isFinite(z[0]) && Number.isFinite(z[1])) extent = Math.max(extent, 1.1 * Math.hypot(z[0], z[1]));
    }
    extent = Math.min(extent, 10);
    // A zoom (a dragged rectangle) holds until a double-click.
    const box = state.poleZeroZoom || [-extent, -extent, 2 * extent, 2 * extent];
    root.setAttribute('viewBox', box.join(' '));
    const pixels = Math.max(1, root.getBoundingClientRect().width);
    const tolerance = POLE_ZERO_COINCIDENT_PIXELS * (box[2] / pixels);
    const thin = extent / 200;
    root.appendChild(svg('circle', { cx: 0, cy: 0, r: 1, fill: 'none', stroke: '#999', 'stroke-width': thin }));
    root.appendChild(svg('line', { x1: -extent, y1: 0, x2: extent, y2: 0, stroke: '#ccc', 'stroke-width': thin }));
    root.appendChild(svg('line', { x1: 0, y1: -extent, x2: 0, y2: extent, stroke: '#ccc', 'stroke-width': thin }));
    const mark = box[2] / 80;
    // Coincident roots share one marker, their count beside it, as on the plot.
    const count = (z, n, color) => {
      if (n < 2) return;
      const t = svg('text', { class: 'multiplicity', x: z[0] + 1.3 * mark, y: -z[1] - 1.3 * mark,
        'font-size': 3 * mark, fill: color });
      t.textContent = String(n);
      root.appendChild(t);
    };
    for (const s of sets) {
      if (!s.roots) continue;
      for (const { z, n } of coincident(s.roots.zeros, tolerance)) {
        root.appendChild(svg('circle', { class: 'zero', 'data-set': s.kind, 'data-multiplicity': n, cx: z[0], cy: -z[1], r: mark,
          fill: 'none', stroke: s.color, 'stroke-width': 2 * thin }));
        count(z, n, s.color);
      }
      for (const { z: p, n } of coincident(s.roots.poles, tolerance)) {
        const g = svg('g', { class: 'pole', 'data-set': s.kind, 'data-multiplicity': n, stroke: s.color, 'stroke-width': 2 * thin });
        g.appendChild(svg('line', { x1: p[0] - mark, y1: -p[1] - mark, x2: p[0] + mark, y2: -p[1] + mark }));
        g.appendChild(svg('line', { x1: p[0] - mark, y1: -p[1] + mark, x2: p[0] + mark, y2: -p[1] - mark }));
        root.appendChild(g);
        count(p, n, s.color);
      }
    }
  }

  // Finite roots in groups: those within `tolerance` of a group's first member join it.
  function coincident(points, tolerance) {
    const groups = [];
    for (const z of points) {
      if (!z || !Number.isFinite(z[0]) || !Number.isFinite(z[1])) continue;
      const g = groups.find((q) => Math.hypot(q.z[0] - z[0], q.z[1] - z[1]) <= tolerance);
      if (g) g.n += 1;
      else groups.push({ z, n: 1 });
    }
    return groups;
  }

  // Drag a rectangle over the poles and zeros to zoom; a double-click shows them all again.
  function poleZeroZoom() {
    const root = document.querySelector('[data-view="poles and zeros"] svg');
    const at = (e) => {
      const p = root.createSVGPoint();
      p.x = e.clientX;
      p.y = e.clientY;
      return p.matrixTransform(root.getScreenCTM().inverse());
    };
    let start = null;
    root.addEventListener('mousedown', (e) => { start = at(e); e.preventDefault(); });
    root.addEventListener('mouseup', (e) => {
      if (!start) return;
      const end = at(e);
      const side = Math.max(Math.abs(end.x - start.x), Math.abs(end.y - start.y));
      if (side > 0.01) {
        state.poleZeroZoom = [Math.min(start.x, end.x), Math.min(start.y, end.y), side, side];
        drawRoots();
      }
      start = null;
    });
    root.addEventListener('dblclick', () => { state.poleZeroZoom = null; drawRoots(); });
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
        refresh();
      });
      const remove = document.createElement('button');
      remove.textContent = '×';
      remove.title = 'remove this pin';
      remove.addEventListener('click', () => { state.pins.splice(k, 1); draw(); });
      li.append(swatch, name, keep, remove);
      ul.appendChild(li);
    });
    $('pin').disabled = state.pins.length >= MAX_PINS || !state.text;
  }

  // ---- controls ----

  function syncPair(name) {
    const range = $(`${name}-range`);
    const field = $(name);
    range.addEventListener('input', () => { field.value = range.value; designChanged(); });
    field.addEventListener('input', () => {
      if (field.value !== '' && Number.isFinite(Number(field.value))) { range.value = field.value; designChanged(); }
    });
  }

  function designChanged() {
    state.mode = 'design';
    showRows();
    refresh();
  }

  // The row of an option's control, if it has one (the requirement's edges and levels sit in
  // their own block).
  const optionRow = (name) => $(name === 'freq' ? 'edge1-row' : `${name}-row`);

  function showRows() {
    const family = familyRecord();
    const method = designMethod(family);
    const shown = new Set(activeOptions(method).map((o) => o.name));
    $('specify-row').hidden = !family.methods.some((m) => m.name === 'requirement');
    $('requirement').hidden = method.name !== 'requirement';
    for (const name of new Set(table.families.flatMap((f) => f.methods.flatMap((m) => m.options.map((o) => o.name))))) {
      const row = optionRow(name);
      if (row) row.hidden = !shown.has(name);
    }
    $('edge2-row').hidden = !shown.has('freq') || !twoEdges();
    for (const option of $('band').options) option.disabled = !family.bands.includes(option.value);
  }

  // The family and band choices from the table; the page's first family is the select's
  // data-default.
  function fillChoices() {
    const fill = (select, records, chosen) => {
      select.textContent = '';
      for (const r of records) {
        const option = document.createElement('option');
        option.value = r.name;
        option.textContent = r.name;
        option.title = r.title;
        select.appendChild(option);
      }
      if (records.some((r) => r.name === chosen)) select.value = chosen;
    };
    fill($('family'), table.families, $('family').dataset.default);
    fill($('band'), table.bands, $('band').dataset.default);
  }

  function useDescription(text, label) {
    try {
      const parsed = JSON.parse(text);
      if (parsed === null || typeof parsed !== 'object' || Array.isArray(parsed)) throw new Error('the top level is not an object');
    } catch (e) {
      state.console = [];
      showConsole([`error: the description is not valid JSON (${e.message})`]);
      return;
    }
    state.mode = 'description';
    state.text = text;
    state.label = label;
    refresh();
  }

  function download() {
    if (!state.text) return;
    const blob = new Blob([state.text], { type: 'application/json' });
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = 'filter.json';
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 1000);
  }

  function readFile(file) {
    file.text().then((text) => {
      $('description-text').value = text;
      useDescription(text, file.name);
    });
  }

  async function setUp() {
    try {
      await loadViews();
    } catch (e) {
      $('status').textContent = `error: the views table did not load (${e.message})`;
      return;
    }
    makePanels();
    Object.assign(table, await (await fetch('/api/families')).json());
    // The controls design the families of band types; the audio families (no bands) are not
    // offered here.
    table.families = table.families.filter((f) => f.bands.length > 0);
    fillChoices();
    poleZeroZoom();
    for (const name of ['order', 'taps', 'beta', 'ripple', 'attenuation', 'edge1', 'edge2']) syncPair(name);
    $('window').addEventListener('change', designChanged);
    for (const id of ['specify', 'norm']) $(id).addEventListener('change', designChanged);
    for (const id of ['pass1', 'pass2', 'stop1', 'stop2', 'gpass', 'gstop']) $(id).addEventListener('input', designChanged);
    $('family').addEventListener('change', designChanged);
    $('band').addEventListener('change', designChanged);
    $('use-design').addEventListener('click', designChanged);
    for (const k of ['b0', 'b1', 'b2', 'a1', 'a2'])
      $(k).addEventListener('input', () => { if (state.mode === 'biquad') refresh(); });
    $('use-biquad').addEventListener('click', () => { state.mode = 'biquad'; refresh(); });
    $('use-description').addEventListener('click', () => useDescription($('description-text').value, 'description'));
    $('description-file').addEventListener('change', (e) => { if (e.target.files[0]) readFile(e.target.files[0]); });
    const box = $('description');
    box.addEventListener('dragover', (e) => { e.preventDefault(); box.classList.add('drop'); });
    box.addEventListener('dragleave', () => box.classList.remove('drop'));
    box.addEventListener('drop', (e) => {
      e.preventDefault();
      box.classList.remove('drop');
      if (e.dataTransfer.files[0]) readFile(e.dataTransfer.files[0]);
    });
    $('numpoints').addEventListener('change', async () => {
      state.numpoints = Number($('numpoints').value);
      await refreshPins();
      refresh();
    });
    $('scale').addEventListener('change', () => { state.scale = $('scale').value; draw(); });
    $('fs').addEventListener('input', () => {
      if (refusedFields().length) return;
      const fs = Number($('fs').value);
      state.fs = $('fs').value.trim() !== '' && fs > 0 ? fs : null;
      draw();
    });
    $('freqaxis').addEventListener('change', () => {
      state.logFrequency = $('freqaxis').value === 'log';
      clearReadout();
      draw();
    });
    $('pin').addEventListener('click', () => {
      if (state.pins.length >= MAX_PINS || !state.text) return;
      state.pins.push({ label: state.label, text: state.text, lists: state.lists, roots: state.roots, axes: state.axes });
      draw();
    });
    $('download').addEventListener('click', download);
    window.addEventListener('resize', () => {
      for (const view of VIEWS) {
        const plot = state.plots[view];
        const el = document.querySelector(`[data-view="${view}"] .plot`);
        if (plot) plot.setSize({ width: plotWidth(el), height: PLOT_HEIGHT });
      }
      if (state.detailPlot) state.detailPlot.setSize({ width: plotWidth($('passband-panel')), height: PLOT_HEIGHT });
    });
    showRows();
    showConsole([]);
    refresh();
  }

  if (typeof uPlot === 'undefined') {
    document.body.innerHTML = '<p>uPlot did not load: the page\'s assets are incomplete.</p>';
    return;
  }
  setUp().catch((e) => { $('status').textContent = `error: the design families did not load (${e.message})`; });
})();
