// The page's FIR methods in a real browser: each method of /api/families, picked and edited
// with the page's controls, designs exactly what respscope-design prints for the command line
// the controls stand for; the panels hold the API's lists; the requirement forms report their
// taps and the tool's line; a malformed list is refused beside its field and nothing is sent;
// the method choice and the rows follow the table.
// Usage: node serve_page_fir_test.mjs --vantro EXE --design EXE --modules DIR --out DIR
//        [--chromium PATH]
// Exit status: 0 passed, 1 failed, 77 skipped (no chromium on this machine).
import { spawnSync } from 'node:child_process';
import { runPageTest, same } from './serve_page_support.mjs';

// What the design tool writes for the arguments.
function designTool(exe, args) {
  const r = spawnSync(exe, args, { encoding: 'utf8' });
  return { out: r.stdout, err: r.stderr, status: r.status };
}

// Edits made with the controls once a method is picked, by method name (what each one varies).
const EDITS = {
  window: [['select', '#window', 'blackman'], ['type', '#taps', '41']],
  requirement: [['type', '#gstop', '50']],
  remez: [['type', '#taps', '31'], ['type', '#weight', '1,10'], ['type', '#grid-density', '20']],
  'remez-requirement': [['type', '#gpass', '0.5'], ['type', '#stop1', '0.32']],
  firls: [['type', '#taps', '33'], ['type', '#weight', '1, 5']],
  firwin2: [['select', '#window', 'kaiser'], ['type', '#gains', '0,1,1,0'], ['click', '#antisymmetric']],
};

// Malformed lists typed into the band edges: the note beside the field.
const MALFORMED = [
  { text: '0,,0.3,1', note: 'a missing number between commas' },
  { text: '0,a,0.3,1', note: 'not a number: "a"' },
  { text: ' ', note: 'empty: give numbers, comma-separated' },
  { text: '0,0.2,0.3,1e', note: 'not a number: "1e"' },
];

runPageTest(async ({ page, check, change, type, panelsAgainstApi, options }) => {
  if (!options.design) throw new Error('usage: missing --design EXE (respscope-design)');
  const table = await page.evaluate(async () => (await fetch('/api/families')).json());
  const fir = table.families.find((f) => f.name === 'fir');
  const choices = [...new Set(fir.methods.map((m) => m.choice))];
  const hidden = (id) => page.evaluate((i) => document.getElementById(i).hidden, id);

  // A family without --method shows no method choice; FIR shows its choices, in order.
  const firstName = await page.$eval('#family', (e) => e.value);
  const first = table.families.find((f) => f.name === firstName);
  check(first.methods.every((m) => m.choice === undefined) && await hidden('method-row'),
    `${first.name}: no method choice in the table, none on the page`);
  await change(() => page.select('#family', 'fir'));
  const offered = await page.$$eval('#method option', (o) => o.map((e) => e.value));
  check(!(await hidden('method-row')) && same(offered, choices),
    `fir: the method choices are the table's (${offered.join(', ')})`);

  // The options of the FIR methods that have a row of their own (the requirement's edges and
  // levels sit in its block), and the controls' state.
  const rowOf = (name) => (name === 'freq' ? 'edge1-row' : `${name}-row`);
  const optionNames = [...new Set(fir.methods.flatMap((m) => m.options.map((o) => o.name)))];
  const hasRow = await page.evaluate((ids) => ids.map((id) => document.getElementById(id) !== null), optionNames.map(rowOf));
  const names = optionNames.filter((n, i) => hasRow[i]);
  const shownRows = async () => {
    const shown = await page.evaluate((ids) => ids.map((id) => !document.getElementById(id).hidden), names.map(rowOf));
    return names.filter((n, i) => shown[i]);
  };
  // A field's text set at once (typing it would send each prefix that is a list).
  const setField = (selector, text) => page.$eval(selector, (e, t) => {
    e.value = t;
    e.dispatchEvent(new Event('input', { bubbles: true }));
  }, text);
  const controls = () => page.evaluate(() => Object.fromEntries([...document.querySelectorAll('#design input, #design select')]
    .map((e) => [e.id, { value: e.value, checked: e.checked, list: e.dataset.list !== undefined, checkbox: e.type === 'checkbox' }])));
  // The command line the controls stand for with the method's options (a conditional one while
  // its condition holds; --method left out for the default), lists as typed but for the spaces
  // the page allows and the tool does not.
  const commandLine = (method, c) => {
    const args = ['--family', 'fir'];
    if (method.choice !== fir.methods[0].choice) args.push('--method', method.choice);
    const twoEdges = (table.bands.find((b) => b.name === c.band.value) || {}).edges === 2;
    const read = method.options.filter((o) => o.role !== 'check' &&
      Object.entries(o.when || {}).every(([k, v]) => c[k].value === v));
    for (const { name } of read) {
      if (name === 'freq') args.push('--freq', c.edge1.value, ...(twoEdges ? [c.edge2.value] : []));
      else if (name === 'pass' || name === 'stop') args.push(`--${name}`, ...[c[`${name}1`], c[`${name}2`]].map((e) => e.value).filter(Boolean));
      else if (c[name].checkbox) args.push(...(c[name].checked ? [`--${name}`] : []));
      else if (c[name].list) args.push(...(c[name].value.trim() ? [`--${name}`, c[name].value.replace(/\s/g, '')] : []));
      else args.push(`--${name}=${c[name].value}`);
    }
    return { args, rows: names.filter((n) => read.some((o) => o.name === n)) };
  };

  for (const method of fir.methods) {
    await change(() => page.select('#method', method.choice));
    const withRequirement = fir.methods.some((m) => m.choice === method.choice && m.requirement);
    check(await hidden('specify-row') === !withRequirement,
      `${method.name}: the requirement choice is ${withRequirement ? '' : 'not '}offered`);
    if (withRequirement) await change(() => page.select('#specify', method.requirement ? 'requirement' : 'edges'));
    for (const [how, selector, value] of EDITS[method.name] || []) {
      await change(() => (how === 'select' ? page.select(selector, value)
        : how === 'click' ? page.click(selector) : type(selector, value)));
    }
    const { args, rows } = commandLine(method, await controls());
    const shown = await shownRows();
    check(same(shown, rows) && await hidden('requirement') === !method.requirement,
      `${method.name}: the rows of ${rows.join(', ') || 'no option'}${method.requirement ? ' and the requirement' : ''} are shown ` +
      `(${shown.join(', ')})`);

    const want = designTool(options.design, args);
    const got = await page.evaluate(() => ({ text: window.respscope.text, lines: window.respscope.designLines,
      status: document.getElementById('status').textContent, console: document.getElementById('console').textContent }));
    check(want.status === 0 && got.text === want.out,
      `${method.name}: the page designs what respscope-design ${args.join(' ')} prints` +
      (want.status === 0 ? '' : ` (it exited ${want.status}: ${want.err.trim()})`));
    const toolLines = want.err.split('\n').filter(Boolean);
    check(same(got.lines, toolLines) && toolLines.every((l) => got.console.includes(l)),
      `${method.name}: the console shows the tool's lines (${toolLines.join(' / ') || 'none'})`);
    if (method.requirement) {
      const taps = JSON.parse(want.out).taps;
      check(got.status.includes(`→ ${taps} taps`), `${method.name}: the status line gives the ${taps} taps chosen (${got.status})`);
    }
    await panelsAgainstApi(method.name);
  }

  // The remez design by taps again: a malformed list is refused beside its field, nothing sent.
  const remez = fir.methods.find((m) => m.choice === 'remez' && !m.requirement);
  await change(() => page.select('#method', remez.choice));
  await change(() => page.select('#specify', 'edges'));
  let designRequests = 0;
  page.on('request', (r) => { if (r.url().endsWith('/api/design')) designRequests += 1; });
  for (const bad of MALFORMED) {
    const before = { requests: designRequests, run: await page.evaluate(() => window.respscope.lastRequest) };
    await change(() => setField('#bands', bad.text));
    const after = await page.evaluate(() => ({ note: (document.querySelector('.field-error[data-for="bands"]') || {}).textContent,
      status: document.getElementById('status').textContent, run: window.respscope.lastRequest }));
    check(after.note === bad.note && after.status.startsWith('not sent') && designRequests === before.requests &&
      after.run === before.run, `bands "${bad.text}": refused beside the field (${after.note}), nothing sent (${after.status})`);
  }
  // An emptied optional list (its placeholder shown) is left out of the request.
  await change(() => setField('#bands', '0,0.25,0.35,1'));
  await change(() => setField('#weight', ''));
  const { args } = commandLine(remez, await controls());
  const unweighted = designTool(options.design, args);
  const text = await page.evaluate(() => window.respscope.text);
  check(!args.includes('--weight') && unweighted.status === 0 && text === unweighted.out &&
    (await page.$$('.field-error')).length === 0,
  `remez: edited bands and no weights design what respscope-design ${args.join(' ')} prints`);
  // A design the tool refuses: its line in the status, as it says it.
  await change(() => page.select('#type', 'hilbert'));
  const refused = designTool(options.design, commandLine(remez, await controls()).args);
  const status = await page.$eval('#status', (e) => e.textContent);
  check(refused.status === 2 && status === `error: ${refused.err.trim().replace(/^respscope-design: /, '')}`,
    `remez hilbert from 0: the status gives the tool's refusal (${status})`);
});
