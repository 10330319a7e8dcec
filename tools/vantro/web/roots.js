// The poles and zeros panel: the current filter's roots and the pins', with drag-to-zoom.
'use strict';
(() => {
  const P = window.respscopePage;
  const { state, COLORS } = P;
  const POLE_ZERO_COINCIDENT_PIXELS = 3; // roots this close share one marker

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

  Object.assign(P, { drawRoots, poleZeroZoom });
})();
