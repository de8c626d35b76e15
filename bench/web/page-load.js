#!/usr/bin/env node
/* Page-load benchmark of the web player: time from navigation to the first
   Character Comment shown, for the generated 10,000- and 100,000-object
   documents, opened from disk and over http in headless Chromium. When the
   document has an introduction, "Start" is pressed the moment it appears.
   Prints the median of RUNS runs (default 5) per size and way of opening,
   with the median CPU time of the page's main thread over the same span.

   node bench/web/page-load.js [RUNS]
   TALVERO_BENCH (default build/bench/talvero_bench) generates the documents;
   TALVERO_CLI and TALVERO_TEMPLATES publish them (see web/tests/harness.js). */
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const h = require('../../web/tests/harness');

const runs = Number(process.argv[2] || 5);
const generator = process.env.TALVERO_BENCH || path.join(h.ROOT, 'build/bench/talvero_bench');
const SIZES = [{ objects: 10000, goal: 0.3 }, { objects: 100000, goal: 3 }];

// Records when the first comment's text is in the page, one frame later (so
// that it has been laid out and painted), pressing "Start" on the way.
function watchFirstComment() {
  window.firstCommentShown = 0;
  const check = () => {
    const dialog = document.querySelector('.vx-dialog');
    if (dialog && !dialog.hidden && dialog.querySelector('h2').textContent === 'Introduction') {
      dialog.querySelector('button').click();
    }
    const comment = document.querySelector('.vx-comment .vx-multiline');
    if (comment && comment.textContent && (!dialog || dialog.hidden)) {
      observer.disconnect();
      requestAnimationFrame(() => { window.firstCommentShown = performance.now(); });
    }
  };
  const observer = new MutationObserver(check);
  observer.observe(document, { childList: true, subtree: true, attributes: true, characterData: true });
}

async function threadTime(cdp) {
  const { metrics } = await cdp.send('Performance.getMetrics');
  return metrics.find((m) => m.name === 'ThreadTime').value;
}

function median(values) {
  const s = [...values].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
}

(async () => {
  const folder = fs.realpathSync(h.tempFolder('talvero-page-load-'));
  const browser = await h.launchBrowser();
  const server = await h.serve(folder);
  const rows = [];
  try {
    for (const size of SIZES) {
      const document = path.join(folder, `generated-${size.objects}.cvd`);
      execFileSync(generator, ['--generate', String(size.objects), document], { stdio: 'ignore' });
      const { page } = h.publishCase({ source: document, document: path.basename(document) }, folder);
      const dataBytes = fs.statSync(page.replace(/\.html$/, '.cvx')).size;
      for (const [way, url] of [['disk', h.fileUrl(page)], ['http', server.url(page)]]) {
        const times = [];
        const cpus = [];
        for (let i = 0; i < runs; i++) {
          const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
          const tab = await context.newPage();
          // The page's main-thread CPU time too: on a shared machine the wall
          // time also holds the waits for a free core.
          const cdp = await context.newCDPSession(tab);
          await cdp.send('Performance.enable', { timeDomain: 'threadTicks' });
          const cpuBefore = await threadTime(cdp);
          await tab.addInitScript(watchFirstComment);
          await tab.goto(url);
          await tab.waitForFunction(() => window.firstCommentShown > 0 || !!document.querySelector('.vx-failure'),
            null, { timeout: 120000, polling: 50 });
          const shown = await tab.evaluate(() => window.firstCommentShown);
          const cpu = (await threadTime(cdp)) - cpuBefore;
          await context.close();
          if (!shown) throw new Error(`${page} shows a failure from ${way}`);
          times.push(shown / 1000);
          cpus.push(cpu);
        }
        rows.push({ objects: size.objects, way, dataMB: dataBytes / 1e6, median: median(times), cpu: median(cpus), goal: size.goal, times });
      }
    }
  } finally {
    await server.close();
    await browser.close();
    fs.rmSync(folder, { recursive: true, force: true });
  }
  console.log('| Document | Data file | Opened | Median to first comment (s) | Page main-thread CPU (s) | Goal (s) | Runs (s) |');
  console.log('|---|---|---|---|---|---|---|');
  for (const r of rows) {
    console.log(`| ${r.objects} objects | ${r.dataMB.toFixed(1)} MB | ${r.way} | ${r.median.toFixed(3)} | ${r.cpu.toFixed(3)} | ${r.goal} | ` +
      `${r.times.map((t) => t.toFixed(3)).join(', ')} |`);
  }
})().catch((e) => { console.error(e); process.exit(1); });
