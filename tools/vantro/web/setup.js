// The page's set-up: the views table, the panels, the design families and the controls' events.
'use strict';
(() => {
  const P = window.respscopePage;
  const { state, $, MAX_PINS, table, loadViews, makePanels, fillChoices, showRows, syncPair, designChanged,
    refresh, refreshPins, refusedFields, useDescription, readFile, download, draw, clearReadout, PLOT_HEIGHT,
    plotWidth, poleZeroZoom, showConsole, refreshFigures } = P;

  // The design controls, the biquad's fields and the description box.
  function listenToFilter() {
    for (const name of ['order', 'taps', 'beta', 'ripple', 'attenuation', 'edge1', 'edge2']) syncPair(name);
    $('window').addEventListener('change', designChanged);
    for (const id of ['method', 'specify', 'norm', 'type', 'antisymmetric']) $(id).addEventListener('change', designChanged);
    for (const f of document.querySelectorAll('#design input[data-list], #grid-density')) f.addEventListener('input', designChanged);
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
  }

  // The view's controls, the pin and download buttons, and the window's size.
  function listenToView() {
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
      refreshFigures();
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
      for (const view of P.VIEWS) {
        const plot = state.plots[view];
        const el = document.querySelector(`[data-view="${view}"] .plot`);
        if (plot) plot.setSize({ width: plotWidth(el), height: PLOT_HEIGHT });
      }
      if (state.detailPlot) state.detailPlot.setSize({ width: plotWidth($('passband-panel')), height: PLOT_HEIGHT });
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
    listenToFilter();
    listenToView();
    P.setUpEqualiser();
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
