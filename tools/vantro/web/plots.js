// The panels of the object's views (uPlot), the passband detail and the cursor's readout.
'use strict';
(() => {
  const P = window.respscopePage;
  const { state, $, COLORS, VIEW_INFO } = P;

  const isFrequency = (view) => P.FREQUENCY_VIEWS.includes(view);
  const isMagnitude = (view) => VIEW_INFO[view].quantity === 'magnitude';
  const PLOT_HEIGHT = 170;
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

  // The requirement's mask (/api/measure's "mask"), beneath the curves: shaded below -gpass dB
  // over the passbands and above -gstop dB over the stopbands, where the magnitude must not go.
  // What was drawn is kept in state.masks[panel] (edges in fractions of Nyquist, level in dB,
  // box in canvas pixels).
  const MASK_FILL = 'rgba(214, 39, 40, 0.16)';
  function drawMask(u, panel, decibels) {
    const mask = state.figures && state.figures.mask;
    const xs = u.scales.x, ys = u.scales.y;
    const drawn = [];
    if (mask && xs.min != null && ys.min != null) {
      const level = (dB) => (decibels ? dB : 10 ** (dB / 20));
      const areas = mask.pass.map(([lo, hi]) => ({ band: 'pass', lo, hi, level: -mask.gpass, from: ys.min, to: level(-mask.gpass) }))
        .concat(mask.stop.map(([lo, hi]) => ({ band: 'stop', lo, hi, level: -mask.gstop, from: level(-mask.gstop), to: ys.max })));
      const clamp = (v, scale) => Math.min(Math.max(v, scale.min), scale.max);
      const { ctx } = u;
      ctx.save();
      ctx.fillStyle = MASK_FILL;
      for (const a of areas) {
        const x0 = u.valToPos(clamp(a.lo * frequencyScale(), xs), 'x', true);
        const x1 = u.valToPos(clamp(a.hi * frequencyScale(), xs), 'x', true);
        const y0 = u.valToPos(clamp(a.to, ys), 'y', true);
        const y1 = u.valToPos(clamp(a.from, ys), 'y', true);
        if (x1 > x0 && y1 > y0) ctx.fillRect(x0, y0, x1 - x0, y1 - y0);
        drawn.push({ band: a.band, edges: [a.lo, a.hi], level: a.level, box: [x0, y0, x1, y1] });
      }
      ctx.restore();
    }
    state.masks[panel] = drawn;
  }

  // The mask's levels under the magnitude panel's heading, or nothing without a mask.
  function showMaskNote() {
    const mask = state.figures && state.figures.mask;
    const note = document.querySelector('.mask-note');
    if (!note) return;
    note.hidden = !mask;
    note.textContent = mask ? `shaded: outside the requirement (passband ≥ −${mask.gpass} dB, stopband ≤ −${mask.gstop} dB)` : '';
  }

  // A logarithmic frequency axis: lines at 1, 2 and 5 of each decade within the range, labels at
  // the decades (and at 2 and 5 when it spans less than two).
  const mantissa = (v) => Number((v / 10 ** Math.floor(Math.log10(v))).toPrecision(3));
  function decadeSplits(u, axis, min, max) {
    const out = [];
    if (!(min > 0) || !(max > min)) return out;
    for (let e = Math.floor(Math.log10(min)); e <= Math.ceil(Math.log10(max)); e += 1)
      for (const m of [1, 2, 5]) {
        const v = Number((m * 10 ** e).toPrecision(1));
        if (v >= min && v <= max) out.push(v);
      }
    return out;
  }
  function decadeLabels(u, splits) {
    const drawn = splits.filter((v) => v > 0);
    const span = drawn.length ? Math.log10(drawn[drawn.length - 1] / drawn[0]) : 0;
    return splits.map((v) => (v > 0 && (span < 2 || mantissa(v) === 1)
      ? v.toLocaleString('en', { maximumSignificantDigits: 3 }) : ''));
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
    // A logarithmic axis spans the bins drawn, not the decades around them (it would run past
    // the Nyquist frequency).
    const x = freq ? { time: false, distr: state.logFrequency ? 3 : 1, range: (u, min, max) => [min, max] }
      : { time: false, range: (u, min, max) => (whole(u, min, max) ? served('x', min, max) : [min, max]) };
    const xAxis = freq ? (state.fs ? 'frequency (Hz)' : 'frequency (× π rad/sample)') : state.fs ? 'time (s)' : 'sample';
    return new uPlot({
      width: plotWidth(el), height: PLOT_HEIGHT,
      series,
      scales: { x, y },
      axes: [freq && state.logFrequency ? { label: xAxis, splits: decadeSplits, values: decadeLabels } : { label: xAxis },
        { label: unitLabel(view), size: 56 }],
      cursor: { sync: { key: freq ? 'frequency' : 'time' }, drag: { x: true, y: false } },
      legend: { show: true, live: true },
      hooks: Object.assign(freq ? { setCursor: [(u) => readout(u.cursor.idx == null ? null : u.cursor.idx + firstIndex(view))] } : {},
        isMagnitude(view) ? { drawAxes: [(u) => drawMask(u, view, state.scale === 'db')] } : {}),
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
      hooks: { drawAxes: [(u) => drawMask(u, 'passband detail', true)] },
    }, plotData(view, true), el);
  }

  function drawDetail(seriesCount) {
    const panel = $('passband-panel');
    const view = P.VIEWS.find(isMagnitude);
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

  // What other scripts draw over the panels once they are drawn (the equaliser's handles).
  const afterDraw = [];

  function draw() {
    const seriesCount = 2 + state.pins.length;
    for (const view of P.VIEWS) {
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
    if (!state.passband) delete state.masks['passband detail'];
    showMaskNote();
    P.drawRoots();
    P.drawPins();
    P.showFigures();
    if (state.cursorIndex != null) readout(state.cursorIndex);
    for (const f of afterDraw) f();
  }

  function clearReadout() {
    state.cursorIndex = null;
    const el = $('readout');
    el.textContent = '';
    delete el.dataset.index;
  }

  function readout(idx) {
    const el = $('readout');
    if (idx == null) return;
    state.cursorIndex = idx;
    const n = (P.FREQUENCY_VIEWS.map((v) => state.lists[v]).find(Boolean) || []).length;
    if (!n || idx >= n) { clearReadout(); return; }
    el.dataset.index = String(idx);
    const rows = [state.fs
      ? `<div data-readout="frequency">f = ${((idx / n) * frequencyScale()).toPrecision(6)} Hz</div>`
      : `<div data-readout="frequency">ω = ${(idx / n).toFixed(5)} π</div>`];
    for (const view of P.FREQUENCY_VIEWS) {
      const values = state.lists[view];
      if (!values) continue;
      const v = shown(view, [values[idx]])[0];
      const text = v == null ? String(values[idx]) : v.toPrecision(6);
      rows.push(`<div data-readout="${view}" data-value="${values[idx]}">${view}: ${text} ${unitLabel(view)}</div>`);
    }
    el.innerHTML = rows.join('');
  }

  Object.assign(P, { PLOT_HEIGHT, plotWidth, draw, clearReadout, afterDraw });
})();
