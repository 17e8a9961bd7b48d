// The browser edition's figures, in headless Chromium against the built site
// served from localhost (gzip, as a web host sends it). Prints figures and
// their goals; asserts nothing.
//   node bench/web_bench.js [RUNS]     (after cmake --build --preset web)
// RAVUDIVU_SITE and RAVUDIVU_PORT (default 18099) may be set.
"use strict";
const path = require("path");
const root = path.resolve(__dirname, "..");
const puppeteer = require(path.join(root, "web/node_modules/puppeteer-core"));
const { serve } = require(path.join(root, "tests/web/serve.js"));

const site = process.env.RAVUDIVU_SITE || path.join(root, "build/web/site");
const runs = Number(process.argv[2] || 15);
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const fmt = (x) => x.toFixed(2);

// Counts the page's timers and the program's writes from the start.
const INSTRUMENT = () => {
  const counts = { timers: 0, intervals: 0, frames: 0 };
  window.__counts = counts;
  const st = window.setTimeout;
  window.setTimeout = function (...a) { counts.timers++; return st.apply(this, a); };
  const si = window.setInterval;
  window.setInterval = function (...a) { counts.intervals++; return si.apply(this, a); };
  const raf = window.requestAnimationFrame;
  window.requestAnimationFrame = function (...a) { counts.frames++; return raf.apply(this, a); };
};

// The steps of a start, in ms from the navigation: the page's marks and the
// files' arrival.
const STEPS = () => {
  const at = (name) => {
    const mark = performance.getEntriesByName(name, "mark")[0];
    return mark ? mark.startTime : NaN;
  };
  const scripts = performance.getEntriesByType("resource").filter((r) => r.name.endsWith(".js"));
  return {
    files: Math.max(...scripts.map((r) => r.responseEnd)),
    main: at("ravudivu:main"),
    terminal: at("ravudivu:terminal"),
    compiled: at("ravudivu:compiled"),
    write: at("ravudivu:write"),
    frame: window.ravudivu.firstFrame,
  };
};

async function main() {
  const args = ["--no-first-run"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const server = await serve(site, Number(process.env.RAVUDIVU_PORT || 18099));
  const browser = await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true, args });

  // First frame, cold: a new profile context each run, nothing cached.
  const cold = [];
  let firstVisitBytes = 0;
  for (let i = 0; i < runs; i++) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 1000, height: 640 });
    const before = server.stats.bytes;
    await page.goto(server.url);
    await page.waitForFunction(() => window.ravudivu && window.ravudivu.firstFrame > 0);
    cold.push(await page.evaluate(() => window.ravudivu.firstFrame));
    // Everything the first visit fetches, the service worker's copies included.
    await page.evaluate(async () => {
      const r = await navigator.serviceWorker.ready;
      while (r.active.state !== "activated") await new Promise((d) => setTimeout(d, 10));
    });
    if (i === 0) firstVisitBytes = server.stats.bytes - before;
    await context.close();
  }

  // Warm: the same context again, the site from the service worker.
  const context = await browser.createBrowserContext();
  let page = await context.newPage();
  await page.setViewport({ width: 1000, height: 640 });
  await page.goto(server.url);
  await page.waitForFunction(() => window.ravudivu && window.ravudivu.firstFrame > 0);
  await page.evaluate(async () => {
    const r = await navigator.serviceWorker.ready;
    while (r.active.state !== "activated") await new Promise((d) => setTimeout(d, 10));
  });
  const warm = [];
  const steps = [];
  for (let i = 0; i < runs; i++) {
    await page.close();
    page = await context.newPage();
    await page.setViewport({ width: 1000, height: 640 });
    await page.goto(server.url);
    await page.waitForFunction(() => window.ravudivu && window.ravudivu.firstFrame > 0);
    const controlled = await page.evaluate(() => !!navigator.serviceWorker.controller);
    if (!controlled) throw new Error("the warm load did not come from the service worker");
    warm.push(await page.evaluate(() => window.ravudivu.firstFrame));
    steps.push(await page.evaluate(STEPS));
  }

  // Keydown to the program's write, and to the next painted frame: keys at a
  // prompt (each is echoed), typed one by one.
  await page.close();
  page = await context.newPage();
  await page.evaluateOnNewDocument(INSTRUMENT);
  await page.setViewport({ width: 1000, height: 640 });
  await page.goto(server.url);
  await page.waitForFunction(() => window.ravudivu && window.ravudivu.waiting === -1);
  await page.focus(".xterm-helper-textarea");

  // Idle at the menu: timers, intervals, frames and writes over 3 s.
  const idle = async () => {
    await page.evaluate(() => {
      window.__writes = 0;
      window.ravudivu.onWrite = () => window.__writes++;
      window.__start = { ...window.__counts };
    });
    await new Promise((r) => setTimeout(r, 3000));
    return page.evaluate(() => {
      const c = window.__counts;
      const s = window.__start;
      return { timers: c.timers - s.timers, intervals: c.intervals - s.intervals,
               frames: c.frames - s.frames, writes: window.__writes };
    });
  };
  const menu = await idle();

  await page.keyboard.type("1");
  await page.waitForFunction(() => window.ravudivu.waiting === -1);
  await new Promise((r) => setTimeout(r, 300));
  const prompt = await idle();

  await page.evaluate(() => {
    window.__lat = [];
    document.addEventListener("keydown", (e) => { window.__down = performance.now(); }, true);
    window.ravudivu.onWrite = () => {
      if (window.__down === undefined) return;
      const down = window.__down;
      const wrote = performance.now();
      window.__down = undefined;
      requestAnimationFrame(() => window.__lat.push({ write: wrote - down, paint: performance.now() - down }));
    };
  });
  const keys = "1234567890".repeat(3);
  for (const k of keys.slice(0, 15)) {
    await page.keyboard.type(k);
    await page.waitForFunction((n) => window.__lat.length >= n, {}, keys.indexOf(k) + 1);
    await new Promise((r) => setTimeout(r, 30));
  }
  for (let i = 0; i < 15; i++) {
    await page.keyboard.press("Backspace");
    await page.waitForFunction((n) => window.__lat.length >= n, {}, 16 + i);
    await new Promise((r) => setTimeout(r, 30));
  }
  const lat = await page.evaluate(() => window.__lat);
  const frame = await page.evaluate(() => new Promise((r) => {
    const t0 = performance.now();
    requestAnimationFrame(() => requestAnimationFrame(() => r(performance.now() - t0)));
  })) / 2;

  console.log("ravudivu in the browser: headless Chromium, site from 127.0.0.1 (gzip)");
  console.log(`first frame, cold (median of ${runs}):  ${fmt(median(cold))} ms   goal <= 250 ms`);
  console.log(`first frame, warm (service worker):    ${fmt(median(warm))} ms   goal <= 100 ms`);
  const step = (name) => median(steps.map((s) => s[name]));
  console.log(`    its steps (medians, ms from the navigation): scripts arrived ${fmt(step("files"))}, ` +
              `main.js runs ${fmt(step("main"))}, terminal open ${fmt(step("terminal"))},`);
  console.log(`    program compiled ${fmt(step("compiled"))}, its first write ${fmt(step("write"))}, ` +
              `painted ${fmt(step("frame"))}`);
  console.log(`bytes over the wire, first visit:      ${firstVisitBytes} B (${(firstVisitBytes / 1024).toFixed(1)} KiB)   goal <= 250 KB`);
  for (const r of server.stats.requests.slice(0, 12)) console.log(`    ${r.name.padEnd(24)} ${r.bytes} B`);
  console.log(`keydown to write (median of ${lat.length}):   ${fmt(median(lat.map((l) => l.write)))} ms   goal <= 1 ms`);
  console.log(`keydown to painted frame (median):     ${fmt(median(lat.map((l) => l.paint)))} ms   goal <= one frame (${fmt(frame)} ms)`);
  console.log(`idle at the menu, 3 s:                 ${menu.timers} timeouts, ${menu.intervals} intervals, ${menu.frames} frames, ${menu.writes} writes   goal 0`);
  console.log(`idle at a prompt, 3 s:                 ${prompt.timers} timeouts, ${prompt.intervals} intervals, ${prompt.frames} frames, ${prompt.writes} writes   goal: the cursor's blink only`);
  await browser.close();
  await server.stop();
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
