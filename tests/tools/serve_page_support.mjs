// The harness of the page's browser tests: vantro --serve on a free port, puppeteer-core driving
// the system's chromium on it, and the helpers the tests share (waiting for a redraw, typing
// into a field, comparing each panel with what the API sends).
// A test calls runPageTest(async (t) => { ... }) with t = { page, check, settle, change, type,
// panelsAgainstApi, options, downloads, redrawLimitMs, server }; the page is loaded and drawn.
// Command line: --vantro EXE --modules DIR --out DIR [--design EXE] [--chromium PATH]
// [--redraw-limit-ms MS] (the design tool for tests that compare the page's designs with it)
// Exit status: 0 passed, 1 failed, 77 skipped (no chromium on this machine).
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const SKIP = 77;
const REDRAW_TIMEOUT_MS = 15000;
const options = { chromium: '/usr/bin/chromium' };
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
// The target is 100 ms; the assertion only catches a page that has stopped keeping up. A server
// built with the sanitizers answers several times slower: its build passes a wider limit.
const REDRAW_LIMIT_MS = Number(options['redraw-limit-ms'] || 1000);
for (const k of ['vantro', 'modules', 'out']) {
  if (!options[k]) { console.error(`usage: missing --${k}`); process.exit(2); }
}
if (!fs.existsSync(options.chromium)) {
  console.log(`SKIP: no chromium at ${options.chromium} (Debian's chromium package); the browser test needs it`);
  process.exit(SKIP);
}
const require = createRequire(path.resolve(options.modules, 'package.json'));
let puppeteer;
try {
  puppeteer = require('puppeteer-core');
} catch (e) {
  console.error(`FAIL: puppeteer-core is not installed in ${options.modules}/node_modules (run scripts/deps.sh test)`);
  process.exit(1);
}

let failures = 0;
export function check(ok, what) {
  if (ok) {
    console.log(`ok: ${what}`);
  } else {
    failures += 1;
    console.log(`FAIL: ${what}`);
  }
}

function startServer() {
  return new Promise((resolve, reject) => {
    const child = spawn(options.vantro, ['--serve', '--port', '0'], { stdio: ['ignore', 'ignore', 'pipe'] });
    let err = '';
    child.stderr.on('data', (d) => {
      err += d;
      const m = err.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (m) resolve({ child, url: m[0] });
    });
    child.on('exit', (code) => reject(new Error(`vantro --serve exited (${code}): ${err}`)));
  });
}

export const number = (v) => (typeof v === 'number' ? v : v === 'inf' ? Infinity : v === '-inf' ? -Infinity : NaN);
export const same = (a, b) => a.length === b.length && a.every((x, i) => Object.is(x, b[i]) || x === b[i]);

export async function runPageTest(body) {
  try {
    await withPage(body);
  } catch (e) {
    check(false, `${e.stack || e}`);
  }
  process.exit(failures ? 1 : 0);
}

async function withPage(body) {
  fs.mkdirSync(options.out, { recursive: true });
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'respscope-downloads-'));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'respscope-chromium-'));
  const server = await startServer();
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`, '--window-size=1400,1160'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: options.chromium, headless: true, args,
    defaultViewport: { width: 1400, height: 1160 } });
  try {
    const page = await browser.newPage();
    const pageErrors = [];
    page.on('pageerror', (e) => pageErrors.push(e.message));
    const settle = () => page.waitForFunction(
      () => window.respscope && window.respscope.redraws > 0 &&
        window.respscope.drawnGeneration === window.respscope.generation,
      { timeout: REDRAW_TIMEOUT_MS });
    // Runs the change, then waits until the panels show it.
    const change = async (fn) => {
      const before = await page.evaluate(() => window.respscope.generation);
      await fn();
      await page.waitForFunction((b) => window.respscope.generation > b &&
        window.respscope.drawnGeneration === window.respscope.generation, { timeout: REDRAW_TIMEOUT_MS }, before);
    };
    const type = async (selector, text) => {
      await page.click(selector, { clickCount: 3 });
      await page.keyboard.type(text);
    };
    // The lists the API sends for the page's last request, and what each panel holds.
    const panelsAgainstApi = async (what) => {
      const r = await page.evaluate(async () => {
        const s = window.respscope;
        const answer = await (await fetch('/api/run', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: s.lastRequest })).json();
        const plots = {}, scales = {};
        for (const [view, plot] of Object.entries(s.plots)) {
          plots[view] = plot.data[1];
          scales[view] = { x: [plot.scales.x.min, plot.scales.x.max], y: [plot.scales.y.min, plot.scales.y.max] };
        }
        // What each panel should hold, computed here (the page's engine: same logarithm).
        const number = (v) => (typeof v === 'number' ? v : v === 'inf' ? Infinity : v === '-inf' ? -Infinity : NaN);
        // A logarithmic frequency axis starts at the first bin.
        const frequency = new Set(s.views.filter((v) => v.domain === 'frequency').map((v) => v.view));
        const expected = {};
        for (const l of answer.lists) {
          expected[l.view] = l.values.map(number).map((v) => {
            const d = l.view === 'magnitude response' && s.scale === 'db' ? 20 * Math.log10(v) : v;
            return Number.isFinite(d) ? d : null;
          }).slice(s.logFrequency && frequency.has(l.view) ? 1 : 0);
        }
        const panels = [...document.querySelectorAll('[data-view]')].map((e) => e.dataset.view);
        const detail = s.detailPlot && !document.getElementById('passband-panel').hidden
          ? { x: [s.detailPlot.scales.x.min, s.detailPlot.scales.x.max], y: [s.detailPlot.scales.y.min, s.detailPlot.scales.y.max] }
          : null;
        return { answer, plots, scales, expected: expected, panels, pinAxes: s.pins.map((p) => p.axes || {}), detail, fs: s.fs };
      });
      // With a sampling rate the page draws time in seconds and frequency in Hz.
      const seconds = (q) => (r.fs ? [q[0] * (1 / r.fs), q[1] * (1 / r.fs)] : q);
      const hertz = (q) => (r.fs ? [q[0] * (r.fs / 2), q[1] * (r.fs / 2)] : q);
      check(r.answer.lists.length === 6, `${what}: the API sent six lists`);
      for (const l of r.answer.lists) {
        const values = l.values;
        const expected = r.expected[l.view];
        const held = r.plots[l.view] || [];
        const first = expected.findIndex((v, i) => !Object.is(v, held[i]));
        check(r.panels.includes(l.view) && same(held, expected),
          `${what}: panel "${l.view}" holds the API's ${values.length} values` +
          (first >= 0 ? ` (first difference at ${first}: ${held[first]} vs ${expected[first]})` : ''));
      }
      // The delay panels' values and the time panels' span as the server's plot draws them (with
      // pins: over them all).
      for (const [view, axis] of [['phase delay', 'y'], ['group delay', 'y'], ['impulse response', 'x'], ['step response', 'x']]) {
        const ranges = [r.answer.axes].concat(r.pinAxes).map((a) => a[view] && a[view][axis]).filter(Boolean);
        const span = ranges.length ? [Math.min(...ranges.map((q) => q[0])), Math.max(...ranges.map((q) => q[1]))] : null;
        const want = span && axis === 'x' ? seconds(span) : span;
        const got = r.scales[view] && r.scales[view][axis];
        check(want && got && same(got, want), `${what}: ${view} draws the server's ${axis} range ` +
          `(${JSON.stringify(got)} vs ${JSON.stringify(want)})`);
      }
      // The passband detail: shown when the server's plot has one, over its ranges.
      check(r.answer.passband ? r.detail && same(r.detail.x, hertz(r.answer.passband.x)) && same(r.detail.y, r.answer.passband.y)
        : r.detail === null, `${what}: the passband detail as the server's plot draws it ` +
        `(${JSON.stringify(r.detail)} vs ${JSON.stringify(r.answer.passband)})`);
      return r.answer;
    };

    await page.goto(server.url, { waitUntil: 'load' });
    await settle();
    await body({ page, check, settle, change, type, panelsAgainstApi, options, downloads,
      redrawLimitMs: REDRAW_LIMIT_MS, server });
    check(pageErrors.length === 0, `no script errors on the page (${pageErrors.join('; ')})`);
  } finally {
    await browser.close();
    server.child.kill('SIGTERM');
    fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(downloads, { recursive: true, force: true });
  }
  const code = server.child.exitCode !== null ? server.child.exitCode
    : await new Promise((resolve) => server.child.on('exit', (c) => resolve(c)));
  check(code === 0, `the server stopped with exit status 0 (${code})`);
}
