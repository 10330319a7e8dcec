// The page's equaliser mode in a real browser: the bands' handles on the magnitude panel follow
// its scales, a drag moves a band's frequency and gain and the wheel its Q, bands are added and
// removed and their fields edited (and refused when not numbers); the description is what
// respscope-design writes for the same bands, and downloaded it gives vantro exactly the page's
// lists; the redraw per drag step at 4096 points is measured and a screenshot saved.
// Usage: node serve_page_eq_test.mjs --vantro EXE --design EXE --modules DIR --out DIR
//   [--chromium PATH] [--redraw-limit-ms MS]
// Exit status: 0 passed, 1 failed, 77 skipped (no chromium on this machine).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { runPageTest, number, same } from './serve_page_support.mjs';

const TIMED_STEPS = 16;
// The redraw per drag step at 4096 points that the page aims at. It is measured and printed
// here, not asserted: a test's timing depends on the machine's other work. The assertion only
// catches a page that has stopped keeping up (--redraw-limit-ms).
const DRAG_TARGET_MS = 50;

runPageTest(async ({ page, options, check, settle, change, type, panelsAgainstApi, downloads, redrawLimitMs }) => {
  if (!options.design) throw new Error('usage: missing --design');
  const table = await page.evaluate(async () => (await fetch('/api/families')).json());
  const gainTypes = new Set(table.biquad_types.filter((t) => t.gain).map((t) => t.name));
  const offered = await page.$$eval('#eq-type-0 option', (os) => os.map((o) => o.value));
  check(same(offered, table.biquad_types.map((t) => t.name)), `a band's types are the table's (${offered.join(', ')})`);

  const bandText = (b) => [b.type, b.freq, b.q].concat(gainTypes.has(b.type) ? [b.gain] : []).join(':');
  const current = () => page.evaluate(() => ({ mode: window.respscope.mode, bands: window.respscope.eq.bands,
    description: JSON.parse(window.respscope.text), fs: window.respscope.fs, status: document.getElementById('status').textContent }));
  // The description against the design tool's for the page's bands, and its bands and rate.
  const againstTool = async (what) => {
    const s = await current();
    const args = ['--family', 'eq', '--fs', String(s.fs)].concat(s.bands.flatMap((b) => ['--band', bandText(b)]));
    const tool = execFileSync(options.design, args).toString();
    const text = await page.evaluate(() => window.respscope.text);
    check(text === tool, `${what}: the description is what respscope-design ${args.join(' ')} writes`);
    check(same(s.description.bands, s.bands.map(bandText)) && s.description.fs === s.fs,
      `${what}: its bands are the page's (${s.description.bands.join(' ')}) at ${s.description.fs} Hz`);
    return s;
  };
  // Each handle at its band's frequency and gain (0 dB without one) on the magnitude panel's
  // scales as drawn, linear or logarithmic; hidden outside the drawn frequencies, at the edge
  // beyond the drawn gains.
  const handlesOnScales = async (what) => {
    const r = await page.evaluate(() => {
      const s = window.respscope;
      const u = s.plots['magnitude response'];
      const over = u.over.getBoundingClientRect();
      const handles = [...u.over.querySelectorAll('.eq-handle')].map((h) => {
        const b = h.getBoundingClientRect();
        return { band: Number(h.dataset.band), shown: h.style.display !== 'none',
          x: b.left + b.width / 2 - over.left, y: b.top + b.height / 2 - over.top };
      });
      return { handles, bands: s.eq.bands, scale: s.scale, width: over.width, height: over.height,
        x: { min: u.scales.x.min, max: u.scales.x.max, log: u.scales.x.distr === 3 }, y: { min: u.scales.y.min, max: u.scales.y.max } };
    });
    const along = (v, lo, hi, log) => (log ? Math.log10(v / lo) / Math.log10(hi / lo) : (v - lo) / (hi - lo));
    let placed = r.handles.length === r.bands.length;
    let shown = 0;
    for (const h of r.handles) {
      const b = r.bands[h.band];
      const db = gainTypes.has(b.type) ? b.gain : 0;
      const x = along(b.freq, r.x.min, r.x.max, r.x.log) * r.width;
      const y = Math.min(r.height, Math.max(0, (1 - along(r.scale === 'db' ? db : 10 ** (db / 20), r.y.min, r.y.max, false)) * r.height));
      const inside = x >= 0 && x <= r.width;
      placed = placed && h.shown === inside && (!inside || (Math.abs(h.x - x) < 1 && Math.abs(h.y - y) < 1));
      shown += h.shown ? 1 : 0;
    }
    check(placed, `${what}: ${r.handles.length} handles for ${r.bands.length} bands at their frequencies and gains ` +
      `(${shown} within the drawn frequencies)`);
    return r;
  };
  const handleCentre = async (k) => {
    const b = await (await page.$(`.eq-handle[data-band="${k}"]`)).boundingBox();
    return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
  };

  // The mode, with the rate it takes when none is set.
  check(await page.$$eval('.eq-handle', (h) => h.length) === 0, 'no handles outside the equaliser mode');
  await change(() => page.click('#use-eq'));
  const first = await againstTool('first bands');
  const note = await page.$eval('#eq-rate', (e) => e.textContent);
  check(first.mode === 'eq' && first.fs === 48000 && await page.$eval('#fs', (e) => e.value) === '48000' &&
    note.includes('48000'), `without a rate the equaliser takes 48000 Hz and says so (${note})`);
  check(first.description.response === 'eq' && first.status.startsWith('equaliser of 3 bands'),
    `the status names the equaliser (${first.status})`);
  await panelsAgainstApi('first bands');
  await handlesOnScales('linear frequency');
  await page.select('#freqaxis', 'log');
  await handlesOnScales('logarithmic frequency');
  await page.select('#scale', 'linear');
  await handlesOnScales('linear magnitude');
  await page.select('#scale', 'db');

  // A drag: across raises the frequency, up the gain, step by step; the description follows.
  let at = await handleCentre(1);
  await page.mouse.move(at.x, at.y);
  await page.mouse.down();
  let previous = (await current()).bands[1];
  let followed = true;
  for (let k = 1; k <= 4; k += 1) {
    await change(() => page.mouse.move(at.x + 12 * k, at.y - 4 * k));
    const s = await current();
    const b = s.bands[1];
    followed = followed && b.freq > previous.freq && b.gain > previous.gain && b.q === previous.q &&
      same(s.description.bands, s.bands.map(bandText));
    previous = b;
  }
  await page.mouse.up();
  check(followed, `a drag right and up raises the band's frequency and gain at each step, the description's ` +
    `bands following (now ${bandText(previous)})`);
  await handlesOnScales('after the drag');
  // A fast drag: the moves between two redraws are dropped, the last one drawn.
  const before = await page.evaluate(() => window.respscope.redraws);
  at = await handleCentre(1);
  await page.mouse.move(at.x, at.y);
  await page.mouse.down();
  await page.mouse.move(at.x - 80, at.y + 20, { steps: 20 });
  await page.mouse.up();
  await settle();
  const fast = await current();
  const redraws = (await page.evaluate(() => window.respscope.redraws)) - before;
  check(redraws < 20 && same(fast.description.bands, fast.bands.map(bandText)),
    `20 moves in a row: ${redraws} redraws, the last move's bands drawn (${fast.description.bands.join(' ')})`);
  await againstTool('after a fast drag');

  // The wheel over a handle: up for a higher Q, down for a lower one.
  at = await handleCentre(1);
  await page.mouse.move(at.x, at.y);
  const q0 = fast.bands[1].q;
  await change(() => page.mouse.wheel({ deltaY: -100 }));
  const q1 = (await current()).bands[1].q;
  await change(() => page.mouse.wheel({ deltaY: 100 }));
  await change(() => page.mouse.wheel({ deltaY: 100 }));
  const q2 = (await current()).bands[1].q;
  check(q1 > q0 && q2 < q1 && Number(await page.$eval('#eq-q-1', (e) => e.value)) === q2,
    `the wheel turns Q up and down (${q0}, ${q1}, ${q2}), its field following`);
  await againstTool('after the wheel');

  // Add a band, make it a notch (no gain: a vertical drag keeps it at 0 dB), remove another.
  await change(() => page.click('#eq-add'));
  let s = await current();
  check(s.bands.length === 4 && s.description.bands.length === 4, `a band added (${s.description.bands.join(' ')})`);
  await change(() => page.select('#eq-type-3', 'notch'));
  const gainCell = await page.$eval('#eq-bands tr[data-band="3"] td:nth-child(4)', (e) => e.textContent);
  check(gainCell === '—' && (await current()).description.bands[3].split(':').length === 3,
    'a notch has no gain field and its band no gain');
  at = await handleCentre(3);
  await page.mouse.move(at.x, at.y);
  await page.mouse.down();
  await change(() => page.mouse.move(at.x + 10, at.y - 40));
  await page.mouse.up();
  const notch = (await current()).description.bands[3];
  const moved = await handleCentre(3);
  check(notch.split(':').length === 3 && Math.abs(moved.x - at.x - 10) < 1.5,
    `a notch's handle moves across, its band without a gain (${notch})`);
  await handlesOnScales('four bands'); // the notch's at 0 dB
  await page.screenshot({ path: path.join(options.out, 'serve-page-eq.png') });
  console.log(`screenshot: ${path.join(options.out, 'serve-page-eq.png')}`);
  await change(() => page.click('#eq-bands tr[data-band="0"] .eq-remove'));
  s = await againstTool('a band removed');
  check(s.bands.length === 3 && s.bands[0].type === 'peaking', 'the first band removed, the others kept in order');

  // A field typed in, and one that is not a number refused beside it.
  await change(() => type('#eq-freq-0', '2500'));
  s = await againstTool('frequency typed');
  check(s.bands[0].freq === 2500, `the typed frequency designed (${s.description.bands[0]})`);
  await change(() => type('#eq-gain-0', '3e'));
  const refused = await page.evaluate(() => ({ note: (document.querySelector('.field-error[data-for="eq-gain-0"]') || {}).textContent,
    status: document.getElementById('status').textContent, band: JSON.parse(window.respscope.text).bands[0] }));
  check(refused.note === 'not a number' && refused.status.startsWith('not sent') && refused.band.endsWith(':3'), // "3" was a gain until the "e" came
    `a gain "3e" is refused beside its field and the last one kept (${refused.status}; ${refused.band})`);
  await change(() => type('#eq-gain-0', '-4.5'));
  s = await againstTool('gain typed');
  check(s.bands[0].gain === -4.5 && await page.$$eval('.field-error', (e) => e.length) === 0, 'the field accepted again');
  await panelsAgainstApi('three bands');

  // The figures follow the bands (in Hz and seconds at the equaliser's rate).
  const figures = await page.evaluate(async () => {
    const answer = await (await fetch(`/api/measure?fs=${window.respscope.fs}`, { method: 'POST', headers: { 'Content-Type': 'application/json' },
      body: window.respscope.text })).json();
    const rows = {};
    for (const r of document.querySelectorAll('#figures tr[data-figure]')) rows[r.dataset.figure] = JSON.parse(r.dataset.value);
    return { answer: answer.measure, rows };
  });
  check(JSON.stringify(figures.rows) === JSON.stringify(figures.answer), 'the figures table holds the bands\' figures');

  // A zoom of the magnitude panel: the handles stay on their bands, or hide outside.
  const area = await (await page.$('[data-view="magnitude response"] .u-over')).boundingBox();
  await page.mouse.move(area.x + area.width * 0.55, area.y + area.height / 2);
  await page.mouse.down();
  await page.mouse.move(area.x + area.width * 0.9, area.y + area.height / 2, { steps: 5 });
  await page.mouse.up();
  const zoomed = await handlesOnScales('zoomed');
  check(zoomed.x.min > 20, `the zoom narrowed the frequency axis (${zoomed.x.min.toFixed(0)}…${zoomed.x.max.toFixed(0)} Hz)`);
  await page.mouse.click(area.x + area.width * 0.5, area.y + area.height / 2, { clickCount: 2 });
  await handlesOnScales('zoom reset');

  // Download: the equaliser's description, which vantro reads to exactly the page's lists.
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await page.click('#download');
  const file = path.join(downloads, 'filter.json');
  for (let t = 0; t < 100 && !fs.existsSync(file); t += 1) await new Promise((r) => setTimeout(r, 50));
  const saved = fs.existsSync(file) ? JSON.parse(fs.readFileSync(file, 'utf8')) : {};
  check(same(saved.bands || [], s.bands.map(bandText)) && saved.fs === 48000, 'the downloaded file has the bands and the rate');
  const { lists, numpoints } = await page.evaluate(() => ({ numpoints: window.respscope.numpoints,
    lists: Object.fromEntries(Object.entries(window.respscope.lists).map(([k, v]) => [k, v.map(String)])) }));
  const printed = execFileSync(options.vantro, ['--quiet', '--args', `@numpoints ${numpoints}`, '--dict', `filter=${file}`,
    'dictionary filter']).toString().trim().split('\n').map((l) => JSON.parse(l));
  check(printed.length === 6 && printed.every((l) => same(l.values.map((v) => String(number(v))), lists[l.view])),
    'vantro --dict with the downloaded file prints exactly the lists the page shows');

  // The redraw per drag step at 4096 points: the move to the panels drawn, as the page measures it.
  await change(() => page.select('#numpoints', '4096'));
  at = await handleCentre(0);
  await page.mouse.move(at.x, at.y);
  await page.mouse.down();
  const times = [];
  for (let k = 1; k <= TIMED_STEPS; k += 1) {
    await change(() => page.mouse.move(at.x + 3 * k, at.y - (k % 2 ? 2 : -2) * k));
    times.push(await page.evaluate(() => window.respscope.lastRedrawMs));
    if (process.env.RESPSCOPE_TIMINGS) console.log(`last redraw: ${JSON.stringify(await page.evaluate(() => window.respscope.lastTimings))}`);
  }
  await page.mouse.up();
  const points = await page.evaluate(() => window.respscope.lists['magnitude response'].length);
  times.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  const max = times[times.length - 1];
  console.log(`redraw at ${points} points, ${TIMED_STEPS} drag steps: median ${median.toFixed(1)} ms, ` +
    `max ${max.toFixed(1)} ms (target ${DRAG_TARGET_MS} ms)`);
  check(points === 4096, 'the views have 4096 points');
  await againstTool('after the timed drag');
  // A step's time includes the wait for the next frame (up to one frame period), so its
  // maximum also measures where the change fell between two frames.
  console.log(`drag steps under the ${DRAG_TARGET_MS} ms target: ${times.filter((t) => t < DRAG_TARGET_MS).length} of ${times.length}`);
  check(max < redrawLimitMs, `every drag step redrawn under ${redrawLimitMs} ms`);
});
