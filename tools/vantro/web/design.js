// The current filter from the design, biquad and description controls, and the refresh that
// sends it to the server and redraws.
'use strict';
(() => {
  const P = window.respscopePage;
  const { state, $, post, evaluate } = P;

  // The design tool's families and band types (GET /api/families): what each family reads, by
  // which design method, and which bands it allows.
  const table = { families: [], bands: [] };

  const familyRecord = () => table.families.find((f) => f.name === $('family').value) || table.families[0];
  const twoEdges = () => (table.bands.find((b) => b.name === $('band').value) || {}).edges === 2;

  // The family's --method choices, in the order of its methods (none for most families).
  const methodChoices = (family) => [...new Set(family.methods.map((m) => m.choice).filter(Boolean))];

  // The family's methods of the chosen --method value (all of them where it has no choice).
  function chosenMethods(family) {
    const methods = family.methods.filter((m) => m.choice === undefined || m.choice === $('method').value);
    return methods.length ? methods : family.methods;
  }

  // The method the controls pick: of the chosen ones, the requirement one when asked for and
  // there is one.
  function designMethod(family) {
    const methods = chosenMethods(family);
    const requirement = $('specify').value === 'requirement';
    return methods.find((m) => m.requirement === requirement) || methods[0];
  }

  // Whether the controls design from a requirement (the family has that method and it is chosen).
  const requirementMode = () => designMethod(familyRecord()).requirement;

  // The options the method takes from the controls: not those only checked, and a conditional
  // one only while its condition holds (beta with the kaiser window).
  const activeOptions = (method) => method.options.filter((o) => o.role !== 'check' &&
    Object.entries(o.when || {}).every(([option, value]) => $(option).value === value));

  // One or two edges from a pair of fields (the second only when filled in).
  function edges(name) {
    const second = $(`${name}2`).value;
    return second === '' ? [Number($(`${name}1`).value)] : [Number($(`${name}1`).value), Number(second)];
  }

  // The items of a list field (numbers, comma-separated).
  const listItems = (field) => field.value.split(',').map((item) => item.trim());

  // An option's value from its control (the edges from their fields): a select's value, a
  // checkbox's state, a list's numbers (none when it is left empty), else a number.
  const CONTROL_VALUES = {
    freq: () => (twoEdges() ? [Number($('edge1').value), Number($('edge2').value)] : [Number($('edge1').value)]),
    pass: () => edges('pass'),
    stop: () => edges('stop'),
  };
  function controlValue(name) {
    if (CONTROL_VALUES[name]) return CONTROL_VALUES[name]();
    const control = $(name);
    if (control.type === 'checkbox') return control.checked;
    if (control.dataset.list !== undefined) return control.value.trim() === '' ? undefined : listItems(control).map(Number);
    return control.tagName === 'SELECT' ? control.value : Number(control.value);
  }

  function designParams() {
    const family = familyRecord();
    const method = designMethod(family);
    const p = { family: family.name };
    if (method.choice) p.method = method.choice;
    for (const o of activeOptions(method)) {
      const value = controlValue(o.name);
      if (value !== undefined) p[o.name] = value;
    }
    return p;
  }

  // The family, the method when it is not the default, then the order or taps and the edges,
  // or the lists, or the requirement's edges.
  function designLabel(p) {
    const family = familyRecord();
    const method = p.method && p.method !== family.methods[0].choice ? ` ${p.method}` : '';
    if (p.pass) return `${p.family}${method} pass ${p.pass.join(', ')} stop ${p.stop.join(', ')}`;
    if (!p.freq) {
      const lists = Object.entries(p).filter(([, v]) => Array.isArray(v)).map(([k, v]) => `, ${k} ${v.join(',')}`);
      return `${p.family}${method} ${p.taps} taps${lists.join('')}`;
    }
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

  // The modes of the other scripts (the equaliser's): name -> {box: the selector of the fields
  // it reads, text: async () => ({text, label, designLines})}.
  const modes = {};

  async function currentText() {
    if (modes[state.mode]) return modes[state.mode].text();
    if (state.mode === 'design') {
      const p = designParams();
      const design = await post('/api/design', p);
      return { text: design.text, label: designLabel(p), designLines: design.lines };
    }
    if (state.mode === 'biquad') return { text: biquadText(), label: 'biquad ' + ['b0', 'b1', 'b2', 'a1', 'a2'].map((k) => $(k).value).join(' '), designLines: [] };
    return { text: state.text, label: state.label, designLines: [] };
  }

  // What is wrong with a number field's text, or ''.
  function numberProblem(f) {
    const text = f.value.trim();
    if (f.validity.badInput || (text !== '' && !Number.isFinite(Number(text)))) return 'not a number';
    return text === '' && !f.placeholder ? 'empty: give a number' : '';
  }

  // What is wrong with a list field's text (numbers, comma-separated), or ''.
  function listProblem(f) {
    if (f.value.trim() === '') return f.placeholder ? '' : 'empty: give numbers, comma-separated';
    const bad = listItems(f).find((item) => item === '' || !Number.isFinite(Number(item)));
    if (bad === undefined) return '';
    return bad === '' ? 'a missing number between commas' : `not a number: "${bad}"`;
  }

  // The fields the current filter and the view read that do not hold a number (or a list of
  // them), each marked with a message beside it. Hidden rows do not count; a field with a
  // placeholder may be empty.
  function refusedFields() {
    document.querySelectorAll('.field-error').forEach((e) => e.remove());
    document.querySelectorAll('input.refused').forEach((e) => e.classList.remove('refused'));
    const box = { design: '#design', biquad: '#biquad' }[state.mode] || (modes[state.mode] || {}).box;
    const fields = [...document.querySelectorAll(`${box ? `${box} input[type=number], ${box} input[data-list], ` : ''}#fs`)];
    const refused = [];
    for (const f of fields) {
      if (f.offsetParent === null) continue;
      const why = f.dataset.list !== undefined ? listProblem(f) : numberProblem(f);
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
      const { text, designLines } = current;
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
      const points = (lists) => (P.FREQUENCY_VIEWS.map((v) => lists[v]).find(Boolean) || []).length;
      if (points(result.lists) !== points(state.lists)) P.clearReadout(); // its index means another frequency
      Object.assign(state, { text, label, designLines, lists: result.lists, roots: result.roots, figures: result.figures,
        console: result.console, notes: result.notes, axes: result.axes, passband: result.passband,
        lastRequest: result.request });
      P.draw();
      // The rate changed while the figures were on their way: ask again at the new one.
      if (result.figures && result.figures.fs !== state.fs) P.refreshFigures();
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
      P.showConsole([]);
    } catch (e) {
      if (generation !== state.generation) return;
      state.redraws += 1;
      state.drawnGeneration = generation;
      P.showConsole([`error: ${e.message}`]);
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

  // ---- the controls' events ----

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

  // The method choice of the family (kept when the family offers it too), and the fields whose
  // default depends on the method (data-choices: {choice: value}), which keep what was typed
  // for each method.
  const typedFor = {};
  let shownChoice = '';
  function showMethodChoice(family) {
    const choices = methodChoices(family);
    const select = $('method');
    if ([...select.options].map((o) => o.value).join() !== choices.join()) {
      fill(select, choices.map((c) => ({ name: c, title: family.methods.filter((m) => m.choice === c).map((m) => m.name).join(', ') })),
        choices.includes(select.value) ? select.value : choices[0]);
    }
    $('method-row').hidden = choices.length === 0;
    const choice = select.value;
    if (!choice || choice === shownChoice) return;
    for (const f of document.querySelectorAll('#design [data-choices]')) {
      if (shownChoice) (typedFor[shownChoice] ||= {})[f.id] = f.value;
      const typed = (typedFor[choice] || {})[f.id];
      f.value = typed !== undefined ? typed : JSON.parse(f.dataset.choices)[choice] ?? f.defaultValue;
    }
    shownChoice = choice;
  }

  function showRows() {
    const family = familyRecord();
    showMethodChoice(family);
    const method = designMethod(family);
    const shown = new Set(activeOptions(method).map((o) => o.name));
    $('specify-row').hidden = !chosenMethods(family).some((m) => m.requirement);
    $('requirement').hidden = !method.requirement;
    for (const name of new Set(table.families.flatMap((f) => f.methods.flatMap((m) => m.options.map((o) => o.name))))) {
      const row = optionRow(name);
      if (row) row.hidden = !shown.has(name);
    }
    $('edge2-row').hidden = !shown.has('freq') || !twoEdges();
    for (const option of $('band').options) option.disabled = !family.bands.includes(option.value);
  }

  // A select's options from records ({name, title}), `chosen` selected when among them.
  function fill(select, records, chosen) {
    select.textContent = '';
    for (const r of records) {
      const option = document.createElement('option');
      option.value = r.name;
      option.textContent = r.name;
      option.title = r.title;
      select.appendChild(option);
    }
    if (records.some((r) => r.name === chosen)) select.value = chosen;
  }

  // The family and band choices from the table; the page's first family is the select's
  // data-default.
  function fillChoices() {
    fill($('family'), table.families, $('family').dataset.default);
    fill($('band'), table.bands, $('band').dataset.default);
  }

  function useDescription(text, label) {
    try {
      const parsed = JSON.parse(text);
      if (parsed === null || typeof parsed !== 'object' || Array.isArray(parsed)) throw new Error('the top level is not an object');
    } catch (e) {
      state.console = [];
      P.showConsole([`error: the description is not valid JSON (${e.message})`]);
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

  Object.assign(P, { table, modes, refusedFields, refresh, refreshPins, syncPair, designChanged, showRows, fillChoices,
    useDescription, download, readFile });
})();
