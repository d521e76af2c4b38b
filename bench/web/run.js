// The web budgets, measured in headless Chromium with software WebGL (see bench/web/run).
//   node run.js --game URL --bare URL [--loads 7] [--levels 20] [--only bytes,firstframe,fps,memory]
'use strict';

const fs = require('fs');
const path = require('path');
const { launch, PageRun, PHONE, sleep, median } = require('../../tools/web/browser/harness');

function parseArgs(argv) {
  const a = { game: '', bare: '', loads: 7, levels: 20, only: 'bytes,firstframe,fps,memory', out: '' };
  for (let i = 0; i < argv.length; i++) {
    const k = argv[i].replace(/^--/, '');
    if (!(k in a)) throw new Error('unknown option ' + argv[i]);
    a[k] = typeof a[k] === 'number' ? Number(argv[++i]) : argv[++i];
  }
  a.only = new Set(a.only.split(','));
  return a;
}

const kb = (n) => (n / 1024).toFixed(0) + ' KiB';
const mb = (n) => (n / 1048576).toFixed(1) + ' MiB';

// One load in a fresh browser context: nothing cached, nothing stored.
async function load(browser, url, viewport = PHONE) {
  const run = await PageRun.open(browser, { viewport });
  await run.goto(url);
  const firstFrameMs = await run.waitForFirstFrame(180000, 0);
  return { run, firstFrameMs };
}

async function bytes(browser, name, url) {
  const { run } = await load(browser, url);
  await sleep(1000); // the last responses' byte counts arrive after the first frame
  const rows = run.transferred().filter((t) => t.status < 400 && t.url.startsWith(url.replace(/\?.*$/, '')));
  let total = 0;
  const parts = {};
  for (const t of rows) {
    const file = new URL(t.url).pathname.replace(/^\//, '') || 'index.html';
    const ext = path.extname(file) || '.html';
    parts[ext] = (parts[ext] || 0) + t.bytes;
    total += t.bytes;
  }
  const shown = Object.entries(parts).map(([ext, n]) => `${ext} ${kb(n)}`).join(', ');
  console.log(`bytes  ${name.padEnd(5)} ${total} bytes (${(total / 1e6).toFixed(2)} MB) transferred with gzip (${shown}; ${rows.length} requests, headers included)`);
  await run.close();
  return total;
}

async function firstFrames(browser, a) {
  const times = { bare: [], game: [] };
  const toMain = [], mainToFrame = [];
  // Interleaved, so a slow moment of the machine falls on both pages alike.
  for (let i = 0; i < a.loads; i++) {
    for (const name of ['bare', 'game']) {
      const { run, firstFrameMs } = await load(browser, a[name]);
      times[name].push(firstFrameMs);
      if (name === 'game') {
        // The game's page marks the moment main starts (app/web/pre.js): before it, downloading and
        // compiling; after it, the program's own start-up and first frame.
        const main = await run.page.evaluate(() => {
          const m = performance.getEntriesByName('wc:main', 'mark')[0];
          return m ? m.startTime : null;
        });
        if (main !== null) {
          toMain.push(main);
          mainToFrame.push(firstFrameMs - main);
        }
      }
      await run.close();
    }
  }
  const mb_ = median(times.bare), mg = median(times.game);
  console.log(`first  bare  median ${mb_.toFixed(0)} ms over ${a.loads} loads (${times.bare.map((t) => t.toFixed(0)).join(' ')})`);
  console.log(`first  game  median ${mg.toFixed(0)} ms over ${a.loads} loads (${times.game.map((t) => t.toFixed(0)).join(' ')})`);
  if (toMain.length) {
    console.log(`first  game  median ${median(toMain).toFixed(0)} ms to main, then ${median(mainToFrame).toFixed(0)} ms to the first frame`);
  }
  console.log(`first  ratio game/bare ${(mg / mb_).toFixed(2)} (budget: at most 2)`);
}

// Frames per second the page gets from the browser (requestAnimationFrame callbacks, which drive the main
// loop) over `seconds`.
async function fps(run, seconds) {
  return run.page.evaluate((s) => new Promise((resolve) => {
    let n = 0;
    const t0 = performance.now();
    function tick(t) {
      n++;
      if (t - t0 < s * 1000) requestAnimationFrame(tick);
      else resolve((n - 1) / ((t - t0) / 1000));
    }
    requestAnimationFrame(tick);
  }), seconds);
}

async function frameRates(browser, a) {
  const viewport = { width: 540, height: 960, deviceScaleFactor: 1, isMobile: true, hasTouch: true };
  const bare = await load(browser, a.bare, viewport);
  console.log(`fps    bare  ${(await fps(bare.run, 5)).toFixed(1)} at 540x960`);
  await bare.run.close();
  // The bot plays, so the scene measured is a level in play.
  const game = await load(browser, a.game + '?autoplay=1&seed=1&bot=aim', viewport);
  await sleep(8000);
  console.log(`fps    game  ${(await fps(game.run, 5)).toFixed(1)} at 540x960 (bot playing, 8 s after the first frame)`);
  await game.run.close();
}

// Memory of Chromium's renderer and GPU processes (the page's and its software GL's): proportional set size
// (shared pages split between the processes that map them), from /proc/PID/smaps_rollup.
function processMemory(browserPid) {
  const kids = new Map();
  for (const d of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${d}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      const cmd = fs.readFileSync(`/proc/${d}/cmdline`, 'utf8');
      let text;
      try { text = fs.readFileSync(`/proc/${d}/smaps_rollup`, 'utf8'); } catch (e) { text = ''; }
      const m = text.match(/^Pss:\s+(\d+) kB/m) || fs.readFileSync(`/proc/${d}/status`, 'utf8').match(/VmRSS:\s+(\d+)/) || [0, 0];
      const rss = Number(m[1]) * 1024;
      kids.set(Number(d), { ppid, cmd, rss });
    } catch (e) { /* gone */ }
  }
  const inTree = (pid) => {
    for (let p = pid, n = 0; p && n < 10; n++) {
      if (p === browserPid) return true;
      p = (kids.get(p) || {}).ppid;
    }
    return false;
  };
  const sum = { renderer: 0, gpu: 0, renderers: 0 };
  for (const [pid, k] of kids) {
    if (!inTree(pid)) continue;
    if (k.cmd.includes('--type=renderer')) {
      sum.renderer += k.rss;
      sum.renderers++;
    }
    else if (k.cmd.includes('--type=gpu-process')) sum.gpu += k.rss;
  }
  return sum;
}

async function memory(browser, a) {
  const run = await PageRun.open(browser);
  await run.goto(`${a.game}?autoplay=${a.levels}&seed=1&bot=aim`);
  await run.waitForFirstFrame(180000, 0);
  const summary = run.waitForLine(/^\{.*"levels"\s*:/, 3600000, 0);
  let done = null;
  summary.then((l) => { done = l; }, (e) => { done = e; });
  const pid = browser.process().pid;
  const samples = [];
  const t0 = Date.now();
  const sample = async () => {
    const heap = await run.cdp.send('Runtime.getHeapUsage').catch(() => ({ usedSize: NaN }));
    const wasm = await run.page.evaluate(() => (window.Module && Module.HEAPU8 ? Module.HEAPU8.length : NaN)).catch(() => NaN);
    const proc = processMemory(pid);
    samples.push({ s: (Date.now() - t0) / 1000, wasm, js: heap.usedSize, renderer: proc.renderer, gpu: proc.gpu,
                   renderers: proc.renderers });
  };
  await sample();
  while (done === null) {
    await sleep(10000);
    if (done === null) await sample();
  }
  if (done instanceof Error) throw done;
  await sleep(2000);
  await sample();
  // Scenes loaded during the run are collected late: one more sample after a forced collection.
  await run.cdp.send('HeapProfiler.collectGarbage').catch(() => {});
  await sleep(1000);
  await sample();
  console.log(`memory bot summary: ${done.text}`);
  console.log(`memory     s   wasm heap   JS heap   renderer PSS (${samples[0].renderers} processes)   GPU process PSS`);
  const pick = samples.length <= 12 ? samples : samples.filter((_, i) => i % Math.ceil(samples.length / 10) === 0 || i >= samples.length - 2);
  for (const s of pick) {
    console.log(`memory ${s.s.toFixed(0).padStart(5)} ${mb(s.wasm).padStart(10)} ${mb(s.js).padStart(9)} ${mb(s.renderer).padStart(29)} ${mb(s.gpu).padStart(17)}`);
  }
  const first = samples[1] || samples[0], last = samples[samples.length - 1];
  console.log(`memory after ${a.levels} levels: wasm ${mb(last.wasm)}, JS ${mb(last.js)}, renderer ${mb(last.renderer)} ` +
              `(${mb(first.wasm)}, ${mb(first.js)}, ${mb(first.renderer)} at ${first.s.toFixed(0)} s)`);
  run.writeLog(path.join(a.out || '.', 'console-bench-memory.log'));
  await run.close();
}

(async () => {
  const a = parseArgs(process.argv.slice(2));
  const browser = await launch();
  console.log(`browser: ${await browser.version()}, software WebGL (SwiftShader), phone viewport 390x844 @2 unless said`);
  try {
    if (a.only.has('bytes')) {
      if (a.bare) await bytes(browser, 'bare', a.bare);
      if (a.game) await bytes(browser, 'game', a.game);
    }
    if (a.only.has('firstframe') && a.bare && a.game) await firstFrames(browser, a);
    if (a.only.has('fps') && a.bare && a.game) await frameRates(browser, a);
    if (a.only.has('memory') && a.game) await memory(browser, a);
  } finally {
    await browser.close();
  }
  process.exit(0);
})().catch((e) => {
  console.error(e && e.stack ? e.stack : e);
  process.exit(1);
});
