// The browser test: a page in headless Chromium with a phone's viewport and touch.
//   node test.js --target bare|game --url URL --out DIR [--levels 2] [--seed 1] [--bot aim]
// bare: the parts that need only a canvas (first frame, canvas size, touch drags reach SDL, reload, no errors).
// game: those, then the bot plays --levels levels and prints its JSON summary, one level is played with touch
// drags (the third, a present level: its result offers the gift, opened by a tap), Next leads to the title, whose gear opens the settings panel with its promotional clip playing (then
// closed), and after a reload ClearedLevel and TotalCoin (Module.wcPrefs()) are what they were. Levels are
// followed through the game's own log lines (MARK below); screens through the colour of a pixel.
'use strict';

const path = require('path');
const { launch, PageRun, sleep, within } = require('./harness');

function parseArgs(argv) {
  const a = { target: 'bare', url: '', out: 'build/web-test', levels: 2, seed: 1, bot: 'aim' };
  for (let i = 0; i < argv.length; i++) {
    const k = argv[i].replace(/^--/, '');
    if (!(k in a)) throw new Error('unknown option ' + argv[i]);
    a[k] = typeof a[k] === 'number' ? Number(argv[++i]) : argv[++i];
  }
  if (!a.url) throw new Error('--url is required');
  return a;
}

const results = [];
let current = null; // { run, out }: where a failing step leaves a picture of the page
async function step(name, fn) {
  const t0 = Date.now();
  try {
    const detail = (await fn()) || '';
    results.push({ name, ok: true, detail, s: (Date.now() - t0) / 1000 });
    console.log(`PASS ${name} (${((Date.now() - t0) / 1000).toFixed(1)} s) ${detail}`);
    return true;
  } catch (e) {
    results.push({ name, ok: false, detail: e.message, s: (Date.now() - t0) / 1000 });
    console.log(`FAIL ${name} (${((Date.now() - t0) / 1000).toFixed(1)} s): ${e.message}`);
    if (current) {
      const file = path.join(current.out, 'FAILED-' + name.replace(/[^a-z0-9]+/gi, '-') + '.png');
      await current.run.screenshot(file).catch(() => {});
    }
    return false;
  }
}

function check(condition, message) {
  if (!condition) throw new Error(message);
}

function withQuery(url, query) {
  return url + (url.includes('?') ? '&' : '?') + query;
}

async function canvasChecks(run) {
  const box = await run.canvasBox();
  check(box.width > 0 && box.height > 0, 'the canvas has no size');
  const want = [Math.round(box.width * box.dpr), Math.round(box.height * box.dpr)];
  check(Math.abs(box.bufferWidth - want[0]) <= 1 && Math.abs(box.bufferHeight - want[1]) <= 1,
        `drawing buffer ${box.bufferWidth}x${box.bufferHeight}, expected ${want[0]}x${want[1]} (CSS ${box.width}x${box.height} at ${box.dpr})`);
  return `${box.bufferWidth}x${box.bufferHeight} for CSS ${box.width}x${box.height} at devicePixelRatio ${box.dpr}`;
}

async function testBare(browser, a) {
  const run = await PageRun.open(browser);
  current = { run, out: a.out };
  await step('bare: first frame', async () => {
    await run.goto(a.url);
    const ms = await run.waitForFirstFrame(60000, 0);
    await run.screenshot(path.join(a.out, 'bare-first-frame.png'));
    return `at ${ms.toFixed(0)} ms`;
  });
  await step('bare: canvas at devicePixelRatio', () => canvasChecks(run));
  // The game's part tells its screens apart by one pixel's colour: the bare page's clear colour checks that read.
  await step('bare: a pixel of the drawn frame reads back', async () => {
    const box = await run.canvasBox();
    const p = await run.pixel(box.x + box.width / 2, box.y + box.height / 2);
    check(Math.abs(p.r - 26) <= 3 && Math.abs(p.b - 140) <= 3 && p.g >= 85 && p.g <= 170,
          `the centre pixel is ${JSON.stringify(p)}, not the page's clear colour`);
    return JSON.stringify(p);
  });
  await step('bare: touch drag reaches SDL', async () => {
    const box = await run.canvasBox();
    const since = run.lines.length;
    const cx = box.x + box.width / 2, cy = box.y + box.height / 2;
    await run.touchDrag((t) => ({ x: cx + 120 * Math.cos(2 * Math.PI * t), y: cy + 120 * Math.sin(2 * Math.PI * t) }), 30);
    const up = await run.waitForLine(/finger up .* after (\d+) moves/, 5000, since);
    const moves = Number(up.text.match(/after (\d+) moves/)[1]);
    check(moves >= 10, `only ${moves} finger moves arrived for 30 sent`);
    return up.text.replace(/^bare: /, '');
  });
  await step('bare: reload', async () => {
    const since = run.lines.length;
    await run.reload();
    const ms = await run.waitForFirstFrame(60000, since);
    return `first frame again at ${ms.toFixed(0)} ms`;
  });
  await step('bare: no error logged', async () => {
    check(run.errors.length === 0, run.errors.map((e) => `${e.type}: ${e.text}`).join(' | '));
  });
  run.writeLog(path.join(a.out, 'console-bare.log'));
  await run.close();
}

// A point of the game's UI in CSS pixels: `anchor` (0..1 across the canvas, y up, as the scenes give it) plus
// `offset` in reference pixels (y up), on the 1080x1920 reference canvas of assets/scenes/*.json.
function uiPoint(box, anchor, offset = [0, 0]) {
  // The canvases scale their 1080x1920 layout to fit the screen whole (CanvasScaler's Shrink mode).
  const scale = Math.min(box.width / 1080, box.height / 1920);
  return { x: box.x + anchor[0] * box.width + offset[0] * scale, y: box.y + (1 - anchor[1]) * box.height - offset[1] * scale,
           scale };
}

// The title's Play button and the result's Next button share one place: bottom centre, 260 reference pixels
// up. Both are green (#3DBE5A), so that pixel turning green after a drag says the result screen is up.
async function buttonSpot(run) {
  return uiPoint(await run.canvasBox(), [0.5, 0], [0, 260]);
}
function isButtonGreen(p) {
  return p.g > 140 && p.g - p.r > 60 && p.g - p.b > 40;
}
function isColour(p, hex, tolerance = 8) {
  const want = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
  return Math.abs(p.r - want[0]) <= tolerance && Math.abs(p.g - want[1]) <= tolerance && Math.abs(p.b - want[2]) <= tolerance;
}

// Taps `spot` every `everyMs` until `shown()` holds (a screen opened, a button took effect), for at most
// `timeoutMs`. A screen that is still on its way takes the taps it does not use without harm.
async function tapUntil(run, spot, shown, what, timeoutMs = 30000, everyMs = 1500) {
  const deadline = Date.now() + timeoutMs;
  let taps = 0;
  while (Date.now() < deadline) {
    if (await shown()) return taps;
    check(!run.stopped, 'the page stopped: ' + run.stopped);
    await run.tap(spot.x, spot.y);
    taps++;
    const settle = Date.now() + everyMs;
    while (Date.now() < settle) {
      if (await shown()) return taps;
      await sleep(250);
    }
  }
  throw new Error(`${what} after ${taps} taps in ${timeoutMs / 1000} s`);
}

// The page's clip elements (engine/video/web): {playing, time} of each, read from the page.
async function clips(run) {
  return run.page.evaluate(() => Object.values((window.Module && Module.wcVideos) || {})
    .map((v) => ({ playing: !v.paused && !v.ended && v.readyState >= 2, time: v.currentTime, src: v.currentSrc ? 'blob' : '' })));
}

async function prefs(run, timeoutMs = 30000) {
  const deadline = Date.now() + timeoutMs;
  let last = 'no Module.wcPrefs()';
  while (Date.now() < deadline) {
    try {
      const p = await run.page.evaluate(() => (window.Module && Module.wcPrefs ? Module.wcPrefs() : null));
      if (p && !p.error) return p;
      if (p && p.error) last = p.error;
    } catch (e) {
      last = e.message;
    }
    await sleep(250);
  }
  throw new Error('the saved progress cannot be read: ' + last);
}

// The game's own log lines that mark a level: the game scene's start and the level's end.
const MARK = { levelStart: /\bcleared: \d+/, levelEnd: /\blevel_end: \{level: \d+/ };

// A write counts once it is durable: wait for the flushes the page still has on their way.
async function durable(run) {
  await run.page.evaluate(() => (window.Module && Module.wcSaves && Module.wcSaves.pending ? Module.wcSaves.whenDurable() : null));
}

// Screenshots a moment after each level starts, after it ends, and again later (the result, or an
// interstitial over it), while the bot plays.
function screenshotsAtMarkers(run, out, prefix) {
  let level = 0, chain = Promise.resolve(), stopped = false;
  const shoot = (name, delay) => {
    chain = chain.then(() => sleep(delay)).then(() => (stopped ? null : run.screenshot(path.join(out, name)).catch(() => null)));
  };
  const listener = (line) => {
    if (MARK.levelStart.test(line.text)) {
      level++;
      shoot(`${prefix}-level${level}-play.png`, 1500);
    } else if (MARK.levelEnd.test(line.text)) {
      shoot(`${prefix}-level${level}-end.png`, 1500);
      shoot(`${prefix}-level${level}-after.png`, 3000);
    }
  };
  run.listeners.push(listener);
  return { stop: async () => { run.listeners.splice(run.listeners.indexOf(listener), 1); stopped = true; await chain; } };
}

// On the title (where Next leads after a played level): the gear opens the settings panel
// (assets/templates/SettingsPanel.json), whose promotional clip plays: the page's clip element runs and the
// clip's place on the canvas changes between two pictures. The panel's cross closes it again.
async function settingsPanel(run, out) {
  const box = await run.canvasBox();
  const gear = uiPoint(box, [1, 1], [-100, -100]); // 120 wide, 40 in from the top right corner
  const cross = uiPoint(box, [0.5, 0.5], [365, 615]); // the window's top right, 85 in
  const windowPaper = uiPoint(box, [0.5, 0.5], [415, 0]); // the window's right margin, beside every row
  const video = uiPoint(box, [0.5, 0.5], [0, -345]); // 640x360, the window's lower part
  const panelShown = async () => isColour(await run.pixel(windowPaper.x, windowPaper.y), '#F7F4EC');
  const taps = await tapUntil(run, gear, panelShown, 'the settings panel did not open (is the title up?)');
  // The clip's element starts with the panel; its time must move on.
  let first = null, later = null;
  const deadline = Date.now() + 15000;
  while (Date.now() < deadline) {
    const playing = (await clips(run)).filter((c) => c.playing);
    if (playing.length > 0) {
      if (first === null) first = playing[0].time;
      else if (playing[0].time > first + 0.2) { later = playing[0].time; break; }
    }
    await sleep(250);
  }
  check(first !== null, 'no clip element plays with the settings panel open: ' + JSON.stringify(await clips(run)));
  check(later !== null, `the clip element's time stays at ${first} s`);
  // Its frames reach the canvas: the clip's rectangle differs between two pictures a moment apart.
  const clip = { x: Math.round(video.x - 300 * video.scale), y: Math.round(video.y - 165 * video.scale),
                 width: Math.round(600 * video.scale), height: Math.round(330 * video.scale) };
  const picture = () => within(run.page.screenshot({ clip, type: 'png' }), 30000, 'a picture of the clip');
  let changed = false;
  let a0 = await picture();
  for (let i = 0; i < 8 && !changed; i++) {
    await sleep(400);
    const a1 = await picture();
    changed = !a0.equals(a1);
    a0 = a1;
  }
  await run.screenshot(path.join(out, 'game-settings-panel.png'));
  check(changed, 'the clip plays in its element, but its place on the canvas does not change');
  await tapUntil(run, cross, async () => !(await panelShown()), 'the settings panel did not close');
  await run.screenshot(path.join(out, 'game-settings-closed.png'));
  return `opened after ${taps} tap(s) on the gear; clip at ${first.toFixed(2)} s, then ${later.toFixed(2)} s; its picture changes; closed`;
}

async function testGame(browser, a) {
  // One browser context for the whole run: its IndexedDB is where the progress is kept between loads.
  const run = await PageRun.open(browser);
  current = { run, out: a.out };
  let afterBot = null;

  await step('game: first frame', async () => {
    await run.goto(a.url);
    const ms = await run.waitForFirstFrame(120000, 0);
    await run.screenshot(path.join(a.out, 'game-loading.png'));
    return `at ${ms.toFixed(0)} ms`;
  });
  await step('game: canvas at devicePixelRatio', () => canvasChecks(run));
  await step('game: title', async () => {
    await sleep(3000);
    await run.screenshot(path.join(a.out, 'game-title.png'));
  });

  await step(`game: the bot plays ${a.levels} levels`, async () => {
    const since = run.lines.length;
    await run.goto(withQuery(a.url, `autoplay=${a.levels}&seed=${a.seed}&bot=${a.bot}`));
    await run.waitForFirstFrame(120000, 0);
    const shots = screenshotsAtMarkers(run, a.out, 'game-bot');
    const done = await run.waitForLine(/^\{.*"levels"\s*:/, 900000, since);
    await shots.stop();
    const summary = JSON.parse(done.text);
    check(summary.levels === a.levels, `the bot played ${summary.levels} levels, not ${a.levels}`);
    await durable(run);
    afterBot = await prefs(run);
    return `${done.text}; saved ${JSON.stringify(afterBot)}`;
  });

  let presentLevel = 0, presentDetail = '';
  await step('game: one level with touch drags', async () => {
    await run.goto(a.url);
    await run.waitForFirstFrame(120000, 0);
    const before = await prefs(run);
    if (afterBot) {
      check(before.ClearedLevel === afterBot.ClearedLevel && before.TotalCoin === afterBot.TotalCoin,
            `the bot's progress ${JSON.stringify(afterBot)} came back as ${JSON.stringify(before)} on the next load`);
    }
    // Tap Play until the game scene starts (the title's button shows once the title has settled).
    const spot = await buttonSpot(run);
    let since = run.lines.length;
    const started = run.waitForLine(MARK.levelStart, 30000, since);
    let go = null;
    started.then(() => { go = true; }, (e) => { go = e; });
    await sleep(1500);
    while (go === null) {
      await run.tap(spot.x, spot.y);
      await sleep(1500);
    }
    if (go instanceof Error) throw new Error('tapping Play started no level: ' + go.message);
    await sleep(1000);
    await run.screenshot(path.join(a.out, 'game-touch-play.png'));
    // Drags until the level is decided: the game logs its end, or the result's Next button shows.
    since = run.lines.length;
    const decided = run.waitForLine(MARK.levelEnd, 180000, since);
    let end = null;
    decided.then((l) => { end = l; }, (e) => { end = e; });
    // The stick follows the finger's movement wherever the drag is on the screen: strokes down and up,
    // each up stroke a step to the side, sweep the water below the stick like a raster.
    const box = await run.canvasBox();
    const cx = box.x + box.width / 2, top = box.y + box.height * 0.35, depth = box.height * 0.3;
    const step = box.width * 0.15;
    let drags = 0, column = 0, dir = 1;
    while (end === null) {
      const down = drags % 2 === 0;
      const x0 = cx, x1 = down ? cx : cx + dir * step;
      if (!down && Math.abs(column += dir) >= 3) dir = -dir;
      await run.touchDrag((t) => ({ x: x0 + (x1 - x0) * t, y: top + depth * (down ? t : 1 - t) }), 30);
      drags++;
      check(!run.stopped, 'the page stopped: ' + run.stopped);
      if (end === null && isButtonGreen(await run.pixel(spot.x, spot.y))) end = { text: 'the result screen shows' };
    }
    if (end instanceof Error) throw new Error(`the level was not decided after ${drags} drags: ${end.message}`);
    await sleep(2000);
    await run.screenshot(path.join(a.out, 'game-touch-result.png'));
    presentLevel = before.ClearedLevel + 1;
    // A present level's result offers the gift (presents come at levels 3, 8, 13...): a tap opens it and its
    // coins are paid with the level's, in one save.
    if (presentLevel % 5 === 3) {
      const gift = uiPoint(box, [0.5, 0.5], [-172, -451]); // the present card's gift, left of its buttons (card at 0,-365 scaled 0.78)
      const paid = async () => (await prefs(run)).PresentCoinTotal > (before.PresentCoinTotal || 0);
      const taps = await tapUntil(run, gift, paid, 'the present was not paid', 15000, 1000);
      await sleep(1500);
      await run.screenshot(path.join(a.out, 'game-touch-present-opened.png'));
      presentDetail = `; the present opened after ${taps} tap(s)`;
    }
    // Next leads to the title, or first to an interstitial: either is a screen worth a picture. One tap only:
    // the interstitial's Install button sits where Next was.
    await run.tap(spot.x, spot.y);
    await sleep(3000);
    await run.screenshot(path.join(a.out, 'game-touch-after-result.png'));
    await durable(run);
    const after = await prefs(run);
    if (presentDetail) {
      check(after.TotalCoin === 100 * after.ClearedLevel + after.PresentCoinTotal,
            `the coins do not add up after the present: ${JSON.stringify(after)}`);
    }
    return `${drags} drags, ${end.text.replace(/^.*\] /, '')}${presentDetail}; ${JSON.stringify(before)} -> ${JSON.stringify(after)}`;
  });

  // Next after the touch level led to the title (its picture is game-touch-after-result.png).
  await step('game: settings panel with its promotional video', () => settingsPanel(run, a.out));

  await step('game: progress survives a reload', async () => {
    await durable(run);
    const before = await prefs(run);
    check(afterBot === null || before.ClearedLevel >= afterBot.ClearedLevel, 'ClearedLevel went down during the touch level');
    check(before.ClearedLevel > 0 || before.TotalCoin > 0, `nothing to persist yet: ${JSON.stringify(before)}`);
    const since = run.lines.length;
    await run.reload();
    await run.waitForFirstFrame(120000, since);
    const after = await prefs(run);
    await run.screenshot(path.join(a.out, 'game-after-reload.png'));
    check(after.ClearedLevel === before.ClearedLevel && after.TotalCoin === before.TotalCoin,
          `before the reload ${JSON.stringify(before)}, after ${JSON.stringify(after)}`);
    return JSON.stringify(after);
  });

  await step('game: no error logged', async () => {
    check(run.errors.length === 0, run.errors.slice(0, 5).map((e) => `${e.type}: ${e.text}`).join(' | '));
  });
  run.writeLog(path.join(a.out, 'console-game.log'));
  await run.close();

  // A link may carry anything: each wrong parameter is named, left out, and the game starts all the same.
  await step('game: wrong page parameters are left out', async () => {
    const odd = await PageRun.open(browser);
    try {
      await odd.goto(withQuery(a.url, 'autoplay=lots&bot=sideways&frames=-3'));
      await odd.waitForFirstFrame(120000, 0);
      for (const name of ['--autoplay', '--bot', '--frames']) {
        check(odd.lines.some((l) => l.text.startsWith(`wendlecove: ${name}: `) && l.text.endsWith('(left out)')),
              `no line says that ${name} was left out`);
      }
      await sleep(2000);
      check(!odd.lines.some((l) => /^\{.*"levels"\s*:/.test(l.text)), 'the bot played although --autoplay was wrong');
      check(odd.errors.length === 0, odd.errors.slice(0, 3).map((e) => `${e.type}: ${e.text}`).join(' | '));
      return odd.lines.filter((l) => l.text.endsWith('(left out)')).length + ' lines';
    } finally {
      await odd.close();
    }
  });
}

(async () => {
  const a = parseArgs(process.argv.slice(2));
  const browser = await launch();
  console.log(`browser: ${await browser.version()}; ${a.target} at ${a.url}`);
  try {
    if (a.target === 'bare') await testBare(browser, a);
    else if (a.target === 'game') await testGame(browser, a);
    else throw new Error('--target is bare or game');
  } finally {
    await within(browser.close(), 30000, 'closing the browser').catch(() => browser.process() && browser.process().kill('SIGKILL'));
  }
  const failed = results.filter((r) => !r.ok);
  console.log(`${a.target}: ${results.length - failed.length} of ${results.length} steps passed; screenshots and console in ${a.out}`);
  process.exit(failed.length ? 1 : 0);
})().catch((e) => {
  console.error(e && e.stack ? e.stack : e);
  process.exit(2);
});
