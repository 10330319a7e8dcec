// The page of vantro --serve: its panels are the object's views as the server's table names
// them (/api/views), its design controls follow the design tool's families (read once from
// /api/families); every control change asks the server for the filter description
// (/api/design), the object's lists (/api/run), the roots (/api/roots) and the figures
// (/api/measure), then redraws.
// This file: the page's state, the views table and the requests to the server; the page's
// other scripts (loaded after it by index.html) share the namespace window.respscopePage.
'use strict';
(() => {
  const P = (window.respscopePage = {});

  // The object's views by name, in outlet order, and those over frequency; from /api/views.
  P.VIEWS = [];
  P.FREQUENCY_VIEWS = [];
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
    designLines: [],       // what the design tool said of the current design (its stderr)
    axes: {},              // view -> {x: [low, high], y: [low, high]}, as the plot draws them
    masks: {},             // panel -> the mask's areas drawn on it (plots.js)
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
    P.VIEWS = answer.views.map((v) => v.view);
    P.FREQUENCY_VIEWS = answer.views.filter((v) => v.domain === 'frequency').map((v) => v.view);
  }

  // A panel per view, before the poles and zeros; the heading carries the view's unit.
  function makePanels() {
    const poleZero = document.querySelector('[data-view="poles and zeros"]');
    for (const view of P.VIEWS) {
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
        const note = document.createElement('p');
        note.className = 'mask-note';
        note.hidden = true;
        panel.append(note);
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
    // The design tool's stderr lines, when the answer is a design's.
    const lines = r.headers.get('X-Design-Lines');
    return { answer, text, lines: lines ? JSON.parse(lines) : [] };
  }

  // The run's request as text, with the description's own text inside (its numbers unchanged).
  function runRequest(descriptionText) {
    return `{"args":${JSON.stringify(`@numpoints ${state.numpoints}`)},` +
      `"dicts":{"${DICT_NAME}":${descriptionText}},"messages":["dictionary ${DICT_NAME}"]}`;
  }

  // The figures of a description (/api/measure), in Hz and seconds at the page's sampling rate
  // (the answer's "fs": the rate asked for, or null); null when it cannot be measured.
  function measureFigures(descriptionText) {
    const fs = state.fs;
    return post(`/api/measure${fs ? `?fs=${encodeURIComponent(fs)}` : ''}`, descriptionText)
      .then((r) => Object.assign(r.answer, { fs }), () => null);
  }

  async function evaluate(descriptionText) {
    const request = runRequest(descriptionText);
    // The figures first: the server reads their description on its host thread before the
    // run's longer turn there, and computes them beside the run.
    const [figures, roots, run] = await Promise.all([
      measureFigures(descriptionText),
      post('/api/roots', descriptionText).then((r) => r.answer, () => null),
      post('/api/run', request),
    ]);
    const lists = {};
    for (const l of run.answer.lists) lists[l.view] = l.values.map(number);
    return { request, lists, roots, figures, console: run.answer.console, notes: run.answer.notes || [],
      axes: run.answer.axes || {}, passband: run.answer.passband || null };
  }

  Object.assign(P, { state, $, VIEW_INFO, COLORS, MAX_PINS, loadViews, makePanels, post, evaluate, measureFigures });
})();
