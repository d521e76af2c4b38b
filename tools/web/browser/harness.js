// Driving a page in Debian's headless Chromium (puppeteer-core, no browser download) the way a phone shows it:
// a portrait viewport at devicePixelRatio 2 with touch, software WebGL (SwiftShader), every console line kept.
// Used by tools/web/test and bench/web/run.
'use strict';

const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');

const PHONE = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

async function launch({ executable = process.env.WC_CHROMIUM || '/usr/bin/chromium', extraArgs = [] } = {}) {
  const args = [
    // WebGL 2 on the CPU: there is no GPU here, and SwiftShader is Chromium's own software GL.
    '--enable-unsafe-swiftshader',
    '--use-angle=swiftshader',
    '--ignore-gpu-blocklist',
    // Real numbers from performance.memory rather than rounded buckets.
    '--enable-precise-memory-info',
    '--no-first-run',
    '--no-default-browser-check',
    '--disable-background-timer-throttling',
    '--disable-renderer-backgrounding',
    '--disable-backgrounding-occluded-windows',
    ...extraArgs,
  ];
  // Chromium's sandbox refuses to start as root; an ordinary user keeps it.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: executable,
    headless: true, // the new headless mode (--headless=new)
    args,
    defaultViewport: null,
    protocolTimeout: 600000,
  });
}

// One page in its own browser context (no cache, no storage shared with other loads unless `context` is given).
class PageRun {
  constructor(page, context, origin) {
    this.page = page;
    this.context = context;
    this.origin = origin;
    this.lines = []; // {ms, type, text}: ms since the run's navigation started
    this.errors = [];
    this.waiters = [];
    this.navigationStart = Date.now();
    this.cdp = null;
    this.stopped = null; // the first line of an uncaught exception, once one happened
    this.listeners = []; // called with each console line
  }

  static async open(browser, { viewport = PHONE, context = null, ignoreErrors = [] } = {}) {
    const ctx = context || (await browser.createBrowserContext());
    const page = await ctx.newPage();
    await page.setViewport(viewport);
    const run = new PageRun(page, ctx, null);
    run.ignoreErrors = [/favicon\.ico/, ...ignoreErrors];
    run.cdp = await page.createCDPSession();
    await run.cdp.send('Network.enable');
    run.transfers = new Map(); // requestId -> {url, bytes}
    run.cdp.on('Network.responseReceived', (e) => {
      run.transfers.set(e.requestId, { url: e.response.url, status: e.response.status, bytes: 0,
                                       encoding: (e.response.headers['Content-Encoding'] || e.response.headers['content-encoding'] || '') });
    });
    run.cdp.on('Network.loadingFinished', (e) => {
      const t = run.transfers.get(e.requestId);
      if (t) t.bytes = e.encodedDataLength;
    });
    // The moment the page's first frame is on its way to the screen, logged as a console line with the page's
    // own clock. Both the game and the bare page call Module.onFirstFrame right after their first swap, inside
    // the animation frame that draws it; the browser takes the picture only once that callback has returned,
    // so the time noted is the start of the next animation frame, which Chromium begins only after the first
    // has been handed to the compositor. Work a page does after its swap in the same callback counts.
    await page.evaluateOnNewDocument(() => {
      let module;
      Object.defineProperty(window, 'Module', {
        configurable: true,
        get() { return module; },
        set(value) {
          module = value;
          if (!value || value.__wcWrapped) return;
          const own = value.onFirstFrame;
          value.onFirstFrame = function () {
            const swapped = performance.now();
            requestAnimationFrame(() => {
              console.log('[harness] first frame drawn at ' + performance.now().toFixed(1) + ' ms (swapped at ' +
                          swapped.toFixed(1) + ' ms)');
            });
            if (typeof own === 'function') return own.apply(this, arguments);
          };
          value.__wcWrapped = true;
        },
      });
    });
    page.on('console', (msg) => {
      // "Failed to load resource" names its address only in the location.
      const where = msg.type() === 'error' && msg.location() && msg.location().url ? ` (${msg.location().url})` : '';
      run.note(msg.type(), msg.text() + where);
    });
    // A link the game opens (a new tab) is noted and closed: the test stays on the game's page.
    page.on('popup', (popup) => {
      run.note('harness', '[harness] the page opened ' + (popup ? popup.url() : 'a window'));
      if (popup) popup.close().catch(() => {});
    });
    page.on('pageerror', (err) => run.note('pageerror', String(err && err.stack ? err.stack : err)));
    page.on('requestfailed', (req) => run.note('requestfailed', req.url() + ' ' + (req.failure() || {}).errorText));
    page.on('response', (res) => {
      if (res.status() >= 400) run.note('httperror', res.status() + ' ' + res.url());
    });
    return run;
  }

  note(type, text) {
    const line = { ms: Date.now() - this.navigationStart, type, text };
    this.lines.push(line);
    // The game logs its errors with console.error; a page error, a failed request or an HTTP error counts too.
    const isError = type === 'error' || type === 'pageerror' || type === 'requestfailed' || type === 'httperror';
    if (isError && !this.ignoreErrors.some((re) => re.test(text))) this.errors.push(line);
    // An uncaught exception ends the program (emscripten aborts): nothing waited for will come.
    if (type === 'pageerror') {
      this.stopped = text.split('\n')[0];
      for (const w of this.waiters.splice(0)) w.reject(new Error('the page stopped: ' + this.stopped));
      return;
    }
    for (const l of this.listeners.slice()) l(line);
    for (const w of this.waiters.slice()) {
      if (w.re.test(text)) {
        this.waiters.splice(this.waiters.indexOf(w), 1);
        w.resolve(line);
      }
    }
  }

  async goto(url) {
    this.navigationStart = Date.now();
    this.stopped = null;
    this.lines.push({ ms: 0, type: 'harness', text: 'open ' + url });
    await this.page.goto(url, { waitUntil: 'domcontentloaded', timeout: 120000 });
  }

  async reload() {
    this.navigationStart = Date.now();
    this.stopped = null;
    this.lines.push({ ms: 0, type: 'harness', text: 'reload' });
    await this.page.reload({ waitUntil: 'domcontentloaded', timeout: 120000 });
  }

  // Resolves with the first console line (from `since` on) matching `re`.
  waitForLine(re, timeoutMs, since = 0) {
    const seen = this.lines.slice(since).find((l) => re.test(l.text));
    if (seen) return Promise.resolve(seen);
    if (this.stopped) return Promise.reject(new Error('the page stopped: ' + this.stopped));
    return new Promise((resolve, reject) => {
      // The timer goes when the wait ends either way: a pending one would keep node from exiting.
      const timer = setTimeout(() => {
        const i = this.waiters.indexOf(w);
        if (i >= 0) {
          this.waiters.splice(i, 1);
          reject(new Error(`no console line matching ${re} within ${timeoutMs / 1000} s`));
        }
      }, timeoutMs);
      const w = {
        re,
        resolve: (line) => { clearTimeout(timer); resolve(line); },
        reject: (error) => { clearTimeout(timer); reject(error); },
      };
      this.waiters.push(w);
    });
  }

  // The first frame, by the page's clock (the next animation frame after Module.onFirstFrame ran).
  async waitForFirstFrame(timeoutMs = 120000, since = this.lines.length) {
    const line = await this.waitForLine(/^\[harness\] first frame drawn at/, timeoutMs, since);
    const m = line.text.match(/at ([0-9.]+) ms/);
    return m ? Number(m[1]) : line.ms;
  }

  async screenshot(file) {
    fs.mkdirSync(path.dirname(file), { recursive: true });
    await within(this.page.screenshot({ path: file }), 30000, 'a screenshot');
    return file;
  }

  // An input event is acknowledged once the page has handled it: a page whose main thread hangs never does.
  async input(params) {
    await within(this.cdp.send('Input.dispatchTouchEvent', params), 30000, `a ${params.type} event`);
  }

  // The canvas' box in CSS pixels.
  async canvasBox() {
    return this.page.evaluate(() => {
      const c = document.getElementById('canvas') || document.querySelector('canvas');
      const r = c.getBoundingClientRect();
      return { x: r.left, y: r.top, width: r.width, height: r.height, bufferWidth: c.width, bufferHeight: c.height,
               dpr: window.devicePixelRatio };
    });
  }

  // A real touch drag through the browser's input pipeline (CDP Input.dispatchTouchEvent): touchstart at `from`,
  // `steps` touchmoves along `path(t)` (t in 0..1, CSS pixels), touchend; one move per ~16 ms.
  async touchDrag(pathFn, steps = 30, stepMs = 16) {
    const p0 = pathFn(0);
    const point = (p) => [{ x: Math.round(p.x), y: Math.round(p.y), radiusX: 4, radiusY: 4, force: 1, id: 1 }];
    await this.input({ type: 'touchStart', touchPoints: point(p0) });
    for (let i = 1; i <= steps; i++) {
      await sleep(stepMs);
      await this.input({ type: 'touchMove', touchPoints: point(pathFn(i / steps)) });
    }
    await sleep(stepMs);
    await this.input({ type: 'touchEnd', touchPoints: [] });
  }

  async tap(x, y) {
    await this.touchDrag(() => ({ x, y }), 1, 40);
  }

  // The colour of one CSS pixel of the page as drawn (from a screenshot of that pixel).
  async pixel(x, y) {
    const png = await within(this.page.screenshot({ clip: { x: Math.round(x), y: Math.round(y), width: 1, height: 1 },
                                                    type: 'png' }), 30000, 'reading a pixel');
    return firstPixelOfPng(Buffer.from(png));
  }

  // Bytes on the wire per resource (after gzip), from the DevTools network events.
  transferred() {
    return [...this.transfers.values()];
  }

  async close() {
    await within(this.context.close(), 30000, 'closing the page').catch(() => {});
  }

  writeLog(file) {
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, this.lines.map((l) => `${(l.ms / 1000).toFixed(3).padStart(8)} ${l.type.padEnd(8)} ${l.text}`).join('\n') + '\n');
  }
}

// The promise, or an error once `ms` have passed: the page stopped answering.
function within(promise, ms, what) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`the page did not answer ${what} within ${ms / 1000} s`)), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

function sleep(ms) {
  return new Promise((r) => setTimeout(r, ms));
}

// The top-left pixel of an 8-bit RGB or RGBA PNG (what Chromium's screenshots are).
function firstPixelOfPng(buf) {
  let pos = 8;
  let width = 0, colorType = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const type = buf.toString('ascii', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      colorType = data[9];
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const channels = colorType === 6 ? 4 : 3;
  // Row 0, filter byte first; the first pixel's filters (Sub, Up, Average, Paeth) have no left or upper
  // neighbours, so its bytes are stored as they are (Average halves a zero, so also unchanged).
  void width;
  return { r: raw[1], g: raw[2], b: raw[3], a: channels === 4 ? raw[4] : 255 };
}

function median(values) {
  const v = [...values].sort((a, b) => a - b);
  if (v.length === 0) return NaN;
  return v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
}

module.exports = { launch, PageRun, PHONE, sleep, median, within };
