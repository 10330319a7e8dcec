// The page of vantro --serve in a real browser (puppeteer-core driving the system's chromium):
// controls redraw the panels with the API's values, the cursor reads them out, pins overlay,
// the downloaded description reproduces the lists in vantro and loads back, the console shows
// an invalid dictionary's line; the redraw time at 4096 points is measured and a screenshot saved.
// Usage: node serve_page_test.mjs --vantro EXE --modules DIR --out DIR [--chromium PATH]
// Exit status: 0 passed, 1 failed, 77 skipped (no chromium on this machine).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { runPageTest, number, same } from './serve_page_support.mjs';

const TIMED_CHANGES = 12;

runPageTest(async ({ page, options, check, settle, change, type, panelsAgainstApi, downloads, redrawLimitMs: REDRAW_LIMIT_MS }) => {
  const views = await page.evaluate(() => [...document.querySelectorAll('[data-view]')].map((e) => e.dataset.view));
  check(same(views, ['magnitude response', 'phase response', 'phase delay', 'group delay',
    'impulse response', 'step response', 'poles and zeros']), 'seven panels named by their views');
  const viewNames = await page.evaluate(async () => (await (await fetch('/api/views')).json()).views.map((v) => v.view));
  check(same(views.slice(0, -1), viewNames), 'the panels before the poles and zeros are the views of /api/views');
  const headings = await page.evaluate(() => [...document.querySelectorAll('.panel h2')].map((e) => e.textContent));
  check(same(headings, ['magnitude response', 'passband detail (dB, within 3 dB of the peak)', 'phase response (rad)', 'phase delay (samples)',
    'group delay (samples)', 'impulse response', 'step response', 'poles (×) and zeros (○)']),
  `the panels' headings carry the units (${headings.join('; ')})`);
  await panelsAgainstApi('first design');

  // The order, typed into its field.
  await change(() => type('#order', '6'));
  const order = await page.evaluate(() => JSON.parse(window.respscope.text).order);
  check(order === 6, 'the design has order 6 after typing it');
  await panelsAgainstApi('order 6');
  const poles = await page.evaluate(() => document.querySelectorAll('.pole[data-set="current"]').length);
  check(poles === 6, `the poles and zeros panel shows 6 poles (${poles})`);
  // The six zeros at z = -1 share one marker with its multiplicity beside it.
  const zeros = await page.evaluate(() => [...document.querySelectorAll('.zero[data-set="current"]')]
    .map((e) => Number(e.dataset.multiplicity)));
  const counts = await page.evaluate(() => [...document.querySelectorAll('[data-view="poles and zeros"] .multiplicity')].map((e) => e.textContent));
  check(same(zeros, [6]) && counts.includes('6'), `the six zeros at -1: one marker, multiplicity 6 (${zeros}; ${counts})`);
  // Zoom on the poles and zeros: a dragged rectangle, then a double-click for all of them.
  const pz = await (await page.$('[data-view="poles and zeros"] svg')).boundingBox();
  const wholeBox = await page.$eval('[data-view="poles and zeros"] svg', (e) => e.getAttribute('viewBox'));
  await page.mouse.move(pz.x + pz.width * 0.5, pz.y + pz.height * 0.3);
  await page.mouse.down();
  await page.mouse.move(pz.x + pz.width * 0.8, pz.y + pz.height * 0.6, { steps: 4 });
  await page.mouse.up();
  const zoomedBox = await page.$eval('[data-view="poles and zeros"] svg', (e) => e.getAttribute('viewBox'));
  const width = (b) => Number(b.split(' ')[2]);
  check(width(zoomedBox) < width(wholeBox) / 2, `poles and zeros: a drag zooms (${wholeBox} to ${zoomedBox})`);
  await page.mouse.click(pz.x + pz.width * 0.5, pz.y + pz.height * 0.5, { clickCount: 2 });
  const resetBox = await page.$eval('[data-view="poles and zeros"] svg', (e) => e.getAttribute('viewBox'));
  check(resetBox === wholeBox, `poles and zeros: a double-click shows them all (${resetBox})`);

  // An edge, by its slider.
  await change(async () => {
    await page.focus('#edge1-range');
    for (let k = 0; k < 50; k += 1) await page.keyboard.press('ArrowRight');
  });
  const edge = await page.evaluate(() => document.getElementById('edge1').value);
  check(Math.abs(Number(edge) - 0.3) < 1e-9, `the edge slider moved the edge to 0.3 (${edge})`);
  const atEdge = await panelsAgainstApi('edge 0.3');

  // The cursor over the magnitude panel: every frequency view read out at one index.
  const over = await page.$('[data-view="magnitude response"] .u-over');
  const box = await over.boundingBox();
  await page.mouse.move(box.x + box.width * 0.4, box.y + box.height / 2);
  await page.waitForFunction(() => document.getElementById('readout').dataset.index !== undefined);
  const read = await page.evaluate(() => {
    const el = document.getElementById('readout');
    const values = {};
    for (const d of el.querySelectorAll('[data-readout][data-value]')) values[d.dataset.readout] = d.dataset.value;
    return { index: Number(el.dataset.index), values, text: el.textContent };
  });
  const listOf = (answer, view) => answer.lists.find((l) => l.view === view).values.map(number);
  check(read.index > 0 && read.index < 512, `the cursor reads index ${read.index}`);
  for (const view of ['magnitude response', 'phase response', 'phase delay', 'group delay'])
    check(Number(read.values[view]) === listOf(atEdge, view)[read.index],
      `read-out of ${view} at index ${read.index} is the API's value (${read.values[view]})`);

  // Pin, then change the order: the pin stays as an overlay with a legend entry.
  const pinned = await page.evaluate(() => window.respscope.lists['group delay']);
  await page.click('#pin');
  await change(() => type('#order', '3'));
  const overlay = await page.evaluate(() => ({
    series: window.respscope.plots['group delay'].series.length,
    pin: window.respscope.plots['group delay'].data[2],
    legend: [...document.querySelectorAll('#pins li')].map((li) => li.textContent),
    uplotLegend: document.querySelector('[data-view="group delay"] .u-legend').textContent,
  }));
  check(overlay.series === 3 && same(overlay.pin, pinned.map((v) => (Number.isFinite(v) ? v : null))),
    'the pinned filter is drawn over the current one with its own values');
  check(overlay.legend.length === 1 && overlay.legend[0].includes('pin 1') && overlay.uplotLegend.includes('pin 1'),
    'the pin has a legend entry');
  await panelsAgainstApi('order 3 with a pin');
  await page.select('#scale', 'linear');
  await panelsAgainstApi('linear magnitude');
  await page.select('#scale', 'db');
  await page.mouse.move(box.x + box.width * 0.3, box.y + box.height / 2);
  // The figures beside the views: a row per figure of /api/measure for the filter shown.
  const figures = await page.evaluate(async () => {
    const s = window.respscope;
    const answer = await (await fetch('/api/measure', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: s.text })).json();
    const rows = {};
    for (const r of document.querySelectorAll('#figures tr[data-figure]')) rows[r.dataset.figure] = JSON.parse(r.dataset.value);
    return { answer: answer.measure, rows, units: answer.units };
  });
  check(Object.keys(figures.answer).length > 10 && JSON.stringify(figures.rows) === JSON.stringify(figures.answer),
    'the figures table holds /api/measure\'s figures of the filter shown');
  check(figures.units.edges_3db === 'x pi rad/sample' && Array.isArray(figures.rows.edges_3db),
    'the figures carry their units');
  await page.screenshot({ path: path.join(options.out, 'serve-page.png') });
  console.log(`screenshot: ${path.join(options.out, 'serve-page.png')}`);

  // Download: vantro --dict gives exactly the page's lists; the file loads back.
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await page.click('#download');
  const file = path.join(downloads, 'filter.json');
  for (let t = 0; t < 100 && !fs.existsSync(file); t += 1) await new Promise((r) => setTimeout(r, 50));
  check(fs.existsSync(file), 'download saved filter.json');
  const pageLists = await page.evaluate(() => {
    const s = window.respscope;
    return Object.fromEntries(Object.entries(s.lists).map(([k, v]) => [k, v.map(String)]));
  });
  const printed = execFileSync(options.vantro, ['--quiet', '--args', '@numpoints 512', '--dict', `filter=${file}`, 'dictionary filter'])
    .toString().trim().split('\n').map((l) => JSON.parse(l));
  check(printed.length === 6 && printed.every((l) => same(l.values.map((v) => String(number(v))), pageLists[l.view])),
    'vantro --dict with the downloaded file prints exactly the lists the page shows');
  const fileInput = await page.$('#description-file');
  await change(() => fileInput.uploadFile(file));
  const reloaded = await page.evaluate(() => ({ mode: window.respscope.mode, text: window.respscope.text,
    lists: Object.fromEntries(Object.entries(window.respscope.lists).map(([k, v]) => [k, v.map(String)])) }));
  check(reloaded.mode === 'description' && reloaded.text === fs.readFileSync(file, 'utf8'),
    'the downloaded file loads back as the current description');
  check(Object.keys(pageLists).every((k) => same(reloaded.lists[k], pageLists[k])),
    'the loaded file gives the same lists');

  // An invalid dictionary: the object's console line on the page. The line is the one the
  // server's roots endpoint answers from the object for a description it refuses.
  const refusalLine = await page.evaluate(async () => (await (await fetch('/api/roots', { method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: '{"schema": "tapsmith", "numerator": [1, 0.5]}' })).json()).console[0]);
  check(typeof refusalLine === 'string' && refusalLine.startsWith('respscope: '), `the object's refusal line (${refusalLine})`);
  await change(async () => {
    await page.$eval('#description-text', (e) => { e.value = '{"schema": "tapsmith", "numerator": [1, 0.5]}'; });
    await page.click('#use-description');
  });
  const consoleText = await page.$eval('#console', (e) => e.textContent);
  check(consoleText.includes(refusalLine),
    `the console shows the object's line (${consoleText.trim()})`);
  const nothingSent = await page.$eval('#status', (e) => e.textContent);
  check(nothingSent.includes('nothing was sent'), `the status line says nothing was sent (${nothingSent})`);

  // A misspelt key: vantro's note with its "did you mean" beside the object's line.
  await change(async () => {
    await page.$eval('#description-text', (e) => { e.value = '{"schema": "tapsmith", "numerater": [1, 0.5], "denominator": [1]}'; });
    await page.click('#use-description');
  });
  const misspelt = await page.$eval('#console', (e) => e.textContent);
  check(misspelt.includes('note: ') && misspelt.includes('did you mean "numerator"') &&
    misspelt.includes(refusalLine),
  `the console shows the note on the misspelt key and the object's line (${misspelt.trim()})`);
  // A description without "schema": the note says so; nothing drawn, and the status says that.
  await change(async () => {
    await page.$eval('#description-text', (e) => { e.value = '{"numerator": [1, 0.5], "denominator": [1]}'; });
    await page.click('#use-description');
  });
  const noSchema = await page.evaluate(() => ({ console: document.getElementById('console').textContent,
    status: document.getElementById('status').textContent, lists: Object.keys(window.respscope.lists).length }));
  check(noSchema.console.includes('note: ') && noSchema.console.includes('schema'),
    `a description without "schema": the console has the note (${noSchema.console.trim()})`);
  check(noSchema.lists > 0 || noSchema.status.includes('nothing was sent'),
    `... and the status line tells whether anything was sent (${noSchema.status})`);

  // A coefficient array holding a string: refused by the object, so no poles or zeros drawn.
  await change(async () => {
    await page.$eval('#description-text', (e) => {
      e.value = '{"schema": "tapsmith", "numerator": [1, "x"], "denominator": [1, 0.5]}';
    });
    await page.click('#use-description');
  });
  const refused = await page.evaluate(() => ({
    console: document.getElementById('console').textContent,
    marks: document.querySelectorAll('[data-set="current"]').length,
  }));
  check(refused.console.includes(refusalLine) && refused.marks === 0,
    `a refused description draws no poles or zeros (${refused.marks} marks)`);

  // Redraw time at 4096 points: control change to panels drawn, measured by the page.
  await page.click('#use-design');
  await settle();
  await change(() => page.select('#numpoints', '4096'));
  const stale = await page.$eval('#readout', (e) => ({ text: e.textContent, index: e.dataset.index }));
  check(!stale.text.includes('undefined') && stale.index === undefined,
    `the read-out of 512 points is cleared at 4096 (${JSON.stringify(stale)})`);
  const times = [];
  for (let k = 0; k < TIMED_CHANGES; k += 1) {
    await change(() => page.$eval('#order', (e, v) => {
      e.value = String(v);
      e.dispatchEvent(new Event('input', { bubbles: true }));
    }, 2 + (k % 8)));
    times.push(await page.evaluate(() => window.respscope.lastRedrawMs));
    if (process.env.RESPSCOPE_TIMINGS) console.log(`last redraw: ${JSON.stringify(await page.evaluate(() => window.respscope.lastTimings))}`);
  }
  const points = await page.evaluate(() => window.respscope.lists['step response'].length);
  times.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  console.log(`redraw at ${points} points, ${TIMED_CHANGES} order changes: median ${median.toFixed(1)} ms, ` +
    `max ${times[times.length - 1].toFixed(1)} ms (target 100 ms)`);
  check(points === 4096, 'the views have 4096 points');
  check(times[times.length - 1] < REDRAW_LIMIT_MS, `every redraw under ${REDRAW_LIMIT_MS} ms`);
  // An elliptic design from a requirement: the tool picks the order.
  await change(() => page.select('#family', 'elliptic'));
  await change(() => page.select('#specify', 'requirement'));
  const required = await page.evaluate(() => JSON.parse(window.respscope.text));
  check(required.response === 'elliptic' && Number.isInteger(required.order) && required.order > 0,
    `an elliptic design from pass 0.2, stop 0.3, 1 dB, 40 dB: order ${required.order}`);
  await panelsAgainstApi('elliptic requirement');
  const chosenStatus = await page.$eval('#status', (e) => e.textContent);
  check(chosenStatus.includes(`order ${required.order}`), `the status line gives the order chosen (${chosenStatus})`);
  // The mask of its requirement, shaded on the magnitude panel: the areas at the requirement's
  // edges and levels, tinted where nothing else is drawn (just inside a stop area's top).
  const masks = await page.evaluate(() => {
    const s = window.respscope;
    const canvas = document.querySelector('[data-view="magnitude response"] canvas');
    const tint = (box) => {
      const [r, g, b] = canvas.getContext('2d').getImageData(Math.round((box[0] + box[2]) / 2), Math.round(box[1]) + 2, 1, 1).data;
      return r - Math.max(g, b);
    };
    return { areas: s.masks['magnitude response'], tints: s.masks['magnitude response'].map((a) => tint(a.box)),
      note: document.querySelector('.mask-note').textContent, hidden: document.querySelector('.mask-note').hidden };
  });
  check(JSON.stringify(masks.areas.map((a) => [a.band, a.edges, a.level])) ===
    JSON.stringify([['pass', [0, 0.2], -1], ['stop', [0.3, 1], -40]]) && !masks.hidden && masks.note.includes('−40 dB'),
  `the requirement's mask on the magnitude panel (${JSON.stringify(masks.areas)}; ${masks.note})`);
  await page.screenshot({ path: path.join(options.out, 'serve-page-mask.png') });
  check(masks.tints[1] > 10, `the stop area is shaded (red over the others by ${masks.tints[1]})`);
  const toolLine = await page.$eval('#console', (e) => e.textContent);
  check(toolLine.includes(`respscope-design: elliptic lowpass of order ${required.order}`),
    `the console shows the design tool's line (${toolLine.trim()})`);
  await change(() => page.select('#specify', 'edges'));
  const unmasked = await page.evaluate(() => ({ areas: window.respscope.masks['magnitude response'].length,
    hidden: document.querySelector('.mask-note').hidden }));
  check(unmasked.areas === 0 && unmasked.hidden, 'a design by order and edges has no mask');

  // An FIR design: its impulse response is its numerator, then zeros (an independent check).
  await change(() => page.select('#family', 'fir'));
  await change(() => type('#taps', '31'));
  const fir = await page.evaluate(() => ({ numerator: JSON.parse(window.respscope.text).numerator,
    impulse: window.respscope.lists['impulse response'] }));
  check(fir.numerator.length === 31 && fir.impulse.every((v, i) => v === (i < 31 ? fir.numerator[i] : 0)),
    'the FIR design of 31 taps: the impulse response is its numerator, then zeros');
  await panelsAgainstApi('fir 31 taps');
  // The family choices and the rows follow the server's table: each family's first design
  // method shows the rows of the options it always reads, and designs.
  const table = await page.evaluate(async () => (await fetch('/api/families')).json());
  // The families of band types (the audio families have none and are not offered).
  table.families = table.families.filter((f) => f.bands.length > 0);
  const offered = await page.$$eval('#family option', (options) => options.map((o) => o.value));
  check(same(offered, table.families.map((f) => f.name)), `the family choices are the table's (${offered.join(', ')})`);
  const ROWS = ['band', 'order', 'taps', 'window', 'ripple', 'attenuation', 'norm'];
  for (const family of table.families) {
    await change(() => page.select('#family', family.name));
    const shown = await page.evaluate((rows) => rows.filter((n) => !document.getElementById(`${n}-row`).hidden), ROWS);
    const reads = ROWS.filter((n) => family.methods[0].options.some((o) => o.name === n && !o.when));
    const status = await page.$eval('#status', (e) => e.textContent);
    check(same(shown, reads) && !status.startsWith('error'),
      `${family.name}: the rows of ${reads.join(', ')} are shown (${shown.join(', ')}) and it designs (${status})`);
  }

  // The sampling rate: frequencies in Hz, time in seconds (the server's span scaled).
  const axesNow = await panelsAgainstApi('before the sampling rate');
  const samplesShown = await page.evaluate(() => window.respscope.plots['impulse response'].scales.x.max);
  await type('#fs', '48000');
  await page.waitForFunction(() => window.respscope.fs === 48000);
  const withFs = await page.evaluate(() => {
    const p = window.respscope.plots;
    return { fMax: p['magnitude response'].data[0].at(-1), tMax: p['impulse response'].scales.x.max,
      label: document.querySelector('[data-view="magnitude response"] .u-axis').textContent };
  });
  const n = listOf(axesNow, 'magnitude response').length;
  check(Math.abs(withFs.fMax - 24000 * (n - 1) / n) < 1e-6, `fs 48000: the last frequency is ${withFs.fMax} Hz`);
  check(Math.abs(withFs.tMax - samplesShown / 48000) < 1e-12,
    `fs 48000: the time panels end at the same span in seconds (${withFs.tMax} s for ${samplesShown} samples)`);
  // The figures at the rate: in Hz and seconds, as /api/measure?fs= answers them.
  await page.waitForFunction(() => window.respscope.figures && window.respscope.figures.fs === 48000);
  const figuresAtRate = await page.evaluate(async () => {
    const answer = await (await fetch('/api/measure?fs=48000', { method: 'POST', headers: { 'Content-Type': 'application/json' },
      body: window.respscope.text })).json();
    const rows = {};
    for (const r of document.querySelectorAll('#figures tr[data-figure]')) rows[r.dataset.figure] = JSON.parse(r.dataset.value);
    return { same: JSON.stringify(rows) === JSON.stringify(answer.measure), unit: answer.units.settling_time };
  });
  check(figuresAtRate.same && figuresAtRate.unit === 's', `fs 48000: the figures in Hz and seconds (${JSON.stringify(figuresAtRate)})`);
  // A sampling rate that is not a number is refused beside its field.
  await type('#fs', '1e');
  const badFs = await page.evaluate(() => ({ note: (document.querySelector('.field-error[data-for="fs"]') || {}).textContent,
    fs: window.respscope.fs }));
  check(badFs.note === 'not a number' && badFs.fs === 1, // "1" was a rate until the "e" came
    `a sampling rate "1e" is refused beside its field and the last one kept (${JSON.stringify(badFs)})`);
  await page.click('#fs', { clickCount: 3 });
  await page.keyboard.press('Backspace');
  await page.waitForFunction(() => window.respscope.fs === null && !document.querySelector('.field-error'));

  // Logarithmic frequency: from the first bin.
  await page.select('#freqaxis', 'log');
  const logAxis = await page.evaluate(() => {
    const u = window.respscope.plots['magnitude response'];
    return { distr: u.scales.x.distr, first: u.data[0][0], last: u.data[0].at(-1), points: u.data[0].length,
      min: u.scales.x.min, max: u.scales.x.max };
  });
  check(logAxis.distr === 3 && logAxis.first > 0 && logAxis.points === n - 1,
    `logarithmic frequency from the first bin (${JSON.stringify(logAxis)})`);
  check(logAxis.min === logAxis.first && logAxis.max === logAxis.last,
    `... and the axis spans the bins drawn, not past Nyquist (${logAxis.min}…${logAxis.max})`);
  await page.select('#freqaxis', 'linear');

  // Zoom: a drag narrows a panel's x range, a double-click gives back the whole (server's) one.
  for (const view of ['magnitude response', 'impulse response']) {
    const area = await (await page.$(`[data-view="${view}"] .u-over`)).boundingBox();
    const before = await page.evaluate((v) => [window.respscope.plots[v].scales.x.min, window.respscope.plots[v].scales.x.max], view);
    await page.mouse.move(area.x + area.width * 0.2, area.y + area.height / 2);
    await page.mouse.down();
    await page.mouse.move(area.x + area.width * 0.5, area.y + area.height / 2, { steps: 5 });
    await page.mouse.up();
    const zoomed = await page.evaluate((v) => [window.respscope.plots[v].scales.x.min, window.respscope.plots[v].scales.x.max], view);
    check(zoomed[0] > before[0] && zoomed[1] < before[1], `${view}: a drag zooms to ${zoomed.join('…')}`);
    await page.mouse.click(area.x + area.width * 0.7, area.y + area.height / 2, { clickCount: 2 });
    const reset = await page.evaluate((v) => [window.respscope.plots[v].scales.x.min, window.respscope.plots[v].scales.x.max], view);
    check(same(reset, before), `${view}: a double-click resets to ${reset.join('…')}`);
  }

  // A low cut-off: every delay within 20 dB of the magnitude's peak lies inside the drawn range.
  await change(() => page.select('#family', 'butterworth'));
  await change(() => type('#order', '8'));
  await change(() => type('#edge1', '0.02'));
  const lowCut = await page.evaluate(() => {
    const s = window.respscope;
    const m = s.lists['magnitude response'];
    const peak = Math.max(...m.filter(Number.isFinite).map(Math.abs));
    const out = {};
    for (const view of ['group delay', 'phase delay']) {
      const u = s.plots[view];
      const band = s.lists[view].filter((d, i) => Number.isFinite(d) && Math.abs(m[i]) >= peak / 10);
      out[view] = { lo: Math.min(...band), hi: Math.max(...band), min: u.scales.y.min, max: u.scales.y.max,
        count: band.length };
    }
    return { out, design: JSON.parse(s.text) };
  });
  for (const [view, r] of Object.entries(lowCut.out))
    check(lowCut.design.order === 8 && r.count > 0 && r.lo >= r.min && r.hi <= r.max,
      `butterworth 8 at 0.02: the ${view} within 20 dB of the peak (${r.lo.toFixed(1)}…${r.hi.toFixed(1)}, ` +
      `${r.count} values) lies inside the drawn ${r.min}…${r.max}`);

  // An emptied biquad field is refused beside it and nothing is sent.
  await change(() => page.click('#use-biquad'));
  const sentBefore = await page.evaluate(() => window.respscope.lastRequest);
  await change(async () => {
    await page.click('#b1', { clickCount: 3 });
    await page.keyboard.press('Backspace');
  });
  const emptied = await page.evaluate(() => ({
    note: (document.querySelector('.field-error[data-for="b1"]') || {}).textContent,
    status: document.getElementById('status').textContent, request: window.respscope.lastRequest }));
  check(emptied.note === 'empty: give a number' && emptied.status.startsWith('not sent') && emptied.request === sentBefore,
    `an empty biquad field is refused beside it, nothing sent (${JSON.stringify(emptied.note)}; ${emptied.status})`);
  await change(() => type('#b1', '0.25'));
  const accepted = await page.evaluate(() => document.querySelectorAll('.field-error').length);
  check(accepted === 0, 'filled again, the field is accepted');
});
