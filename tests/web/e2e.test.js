// The site end to end in headless Chromium and Firefox (puppeteer-core with
// Debian's browsers) and in WebKit (WebKitGTK's driver under Xvfb, webkit.js):
// the screen is read from the xterm.js buffer. Every wait waits for what the
// screen or the page shows, never for a fixed time.
//   node --test tests/web/e2e.test.js   (after cmake --build --preset web)
// RAVUDIVU_SITE, RAVUDIVU_BROWSERS ("chromium,firefox,webkit"), RAVUDIVU_PORT
// (the first of the servers' ports; WebKit's driver takes the one 10 above it)
// and RAVUDIVU_DISPLAY (WebKit's X display, ":51") may be set.
"use strict";
const { describe, it, before, after } = require("node:test");
const assert = require("node:assert/strict");
const path = require("path");
const { execFileSync } = require("child_process");
const { serve } = require("./serve.js");
const { WebKit } = require("./webkit.js");
const { decodePng } = require("./png.js");

const root = path.resolve(__dirname, "../..");
const puppeteer = require(path.join(root, "web/node_modules/puppeteer-core"));
const site = process.env.RAVUDIVU_SITE || path.join(root, "build/web/site");
const browsers = (process.env.RAVUDIVU_BROWSERS || "chromium,firefox,webkit").split(",");
const basePort = Number(process.env.RAVUDIVU_PORT || 18080);
const TITLE = JSON.parse(execFileSync("node", [path.join(path.dirname(site), "title_layout_json.js")]));

// The title's glyphs that join the row above to the row below, in runs of rows
// of one column: [column, first row, last row].
const JOINING = new Set(["║", "█", "│"]);
const JOINED_RUNS = (() => {
  const glyph = new Map(TITLE.map((c) => [`${c.row},${c.column}`, c.glyph]));
  const joins = (row, column) => JOINING.has(glyph.get(`${row},${column}`));
  const runs = [];
  for (const c of TITLE) {
    if (!joins(c.row, c.column) || joins(c.row - 1, c.column)) continue;
    let last = c.row;
    while (joins(last + 1, c.column)) last++;
    if (last > c.row) runs.push([c.column, c.row, last]);
  }
  return runs;
})();

// Palette number to the ANSI colour xterm.js keeps (the renderer's mapping).
const ANSI = [0, 4, 2, 6, 1, 5, 3, 7];
const ansi = (pc) => ANSI[pc % 8] + (pc >= 8 ? 8 : 0);

function launch(name, index) {
  if (name === "webkit") {
    return WebKit.launch({ display: process.env.RAVUDIVU_DISPLAY || ":51", port: basePort + 10 + index });
  }
  if (name === "firefox") {
    return puppeteer.launch({ browser: "firefox", executablePath: "/usr/bin/firefox-esr", headless: true });
  }
  const args = ["--no-first-run", "--autoplay-policy=no-user-gesture-required"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");  // root only
  return puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true, args });
}

// The screen as 25 rows of text, and one row's cells with their colours.
const rows = (page) => page.evaluate(() => {
  const b = window.ravudivu.terminal.buffer.active;
  const out = [];
  for (let y = 0; y < 25; y++) out.push(b.getLine(y).translateToString(false));
  return out;
});
const cells = (page) => page.evaluate(() => {
  const b = window.ravudivu.terminal.buffer.active;
  const out = [];
  for (let y = 0; y < 25; y++) {
    const line = b.getLine(y);
    const row = [];
    for (let x = 0; x < 80; x++) {
      const c = line.getCell(x);
      row.push({ glyph: c.getChars() || " ", fg: c.isFgPalette() ? c.getFgColor() : -1,
                 bg: c.isBgPalette() ? c.getBgColor() : -1, blink: c.isBlink() });
    }
    out.push(row);
  }
  return out;
});

// Waits until a row (1-25) holds the text, from `column` when given.
async function shows(page, row, text, column) {
  await page.waitForFunction((r, t, c) => {
    const s = window.ravudivu.terminal.buffer.active.getLine(r - 1).translateToString(false);
    return c ? s.substr(c - 1, t.length) === t : s.includes(t);
  }, { timeout: 15000, polling: 20 }, row, text, column);
}
async function showsAnywhere(page, text) {
  await page.waitForFunction((t) => {
    const b = window.ravudivu.terminal.buffer.active;
    for (let y = 0; y < 25; y++) if (b.getLine(y).translateToString(false).includes(t)) return true;
    return false;
  }, { timeout: 15000, polling: 20 }, text);
}
async function type(page, keys) {
  for (const k of keys) {
    if (k.length > 1) await page.keyboard.press(k);
    else await page.keyboard.type(k);
  }
}
// The program waits for a key and nothing else (no tune, no pause, no time-out).
async function awaitsKey(page) {
  await page.waitForFunction(() => window.ravudivu.waiting === -1, { timeout: 15000, polling: 10 });
}
async function exited(page) {
  await page.waitForFunction(() => window.ravudivu.exitCode !== undefined, { timeout: 15000 });
  return page.evaluate(() => window.ravudivu.exitCode);
}

for (const [index, name] of browsers.entries()) {
  describe(`site in ${name}`, () => {
    let server;
    let browser;
    let page;
    const fresh = async () => {
      if (page) await page.close();
      page = await browser.newPage();
      await page.setViewport({ width: 1000, height: 640 });
      await page.goto(server.url);
      await shows(page, 15, "3 - Programm beenden", 21);
      await page.focus(".xterm-helper-textarea");
    };

    before(async () => {
      server = await serve(site, basePort + index);
      browser = await launch(name, index);
    });
    after(async () => {
      if (browser) await browser.close();
      if (server) await server.stop();
    });

    it("draws the title cell for cell as its layout table has it", async () => {
      await fresh();
      const screen = await cells(page);
      const covered = new Set();
      for (const cell of TITLE) {
        const got = screen[cell.row - 1][cell.column - 1];
        const where = `row ${cell.row}, column ${cell.column}`;
        covered.add(`${cell.row},${cell.column}`);
        assert.equal(got.bg, 0, `background at ${where}`);
        if (!cell.free) assert.equal(got.glyph, cell.glyph, `glyph at ${where}`);
        if (got.glyph !== " ") assert.equal(got.fg, ansi(cell.fg), `colour at ${where}`);
      }
      for (let r = 1; r <= 25; r++) {
        for (let c = 1; c <= 80; c++) {
          if (covered.has(`${r},${c}`)) continue;
          const got = screen[r - 1][c - 1];
          assert.equal(got.glyph, " ", `blank at row ${r}, column ${c}`);
          assert.equal(got.bg, 0, `black at row ${r}, column ${c}`);
        }
      }
    });

    it("joins the line and block glyphs from row to row without a seam, at any size", async () => {
      // Window sizes at which the rows fell between pixels and showed a seam,
      // and a phone's screen of three device pixels to the pixel.
      const sizes = [{ width: 1000, height: 640 }, { width: 913, height: 577 }, { width: 1111, height: 700 },
                     { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true }];
      assert.ok(JOINED_RUNS.length >= 4, "the title's box and coils");
      for (const size of sizes) {
        if (page) await page.close();
        page = await browser.newPage();
        await page.setViewport(size);
        await page.goto(server.url);
        await shows(page, 15, "3 - Programm beenden", 21);
        await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
        const at = await page.evaluate(() => {
          const rows = [...document.querySelectorAll(".xterm-rows > div")].map((r) => {
            const box = r.getBoundingClientRect();
            return (box.top + box.bottom) / 2;
          });
          const screen = document.querySelector(".xterm-screen").getBoundingClientRect();
          return { rows, left: screen.left, cell: screen.width / 80, width: innerWidth };
        });
        const image = decodePng(Buffer.from(await page.screenshot()));
        const scale = image.width / at.width;
        const light = (x, y) => image.pixel(x, y).reduce((a, b) => a + b, 0);
        for (const [column, first, last] of JOINED_RUNS) {
          // Down the brightest pixel column of the glyph, from the middle of
          // its first row to the middle of its last: no pixel much darker.
          const top = Math.round(at.rows[first - 1] * scale);
          const bottom = Math.round(at.rows[last - 1] * scale);
          let x = Math.floor((at.left + (column - 1) * at.cell) * scale);
          const right = Math.ceil((at.left + column * at.cell) * scale);
          for (let i = x; i < right; i++) if (light(i, top) > light(x, top)) x = i;
          for (let y = top; y <= bottom; y++) {
            assert.ok(light(x, y) >= 0.9 * light(x, top),
                      `${JSON.stringify(size)}: a seam in column ${column} at pixel row ${y}`);
          }
        }
      }
    });

    it("calculates, shows the result rows and plays the result tune on its ticks", async () => {
      await fresh();
      await type(page, ["1", ..."14.2", "Enter", "1", "Enter"]);
      await shows(page, 9, "Strahlerlänge = 10.03 m", 21);
      await type(page, [..."100", "Enter", "1", "Enter"]);
      await shows(page, 25, " Noch eine Berechnung (J/N) ? ", 26);
      const screen = await rows(page);
      assert.equal(screen[19].trimEnd(), "    gewickelt, 16 Windungen und eine Induktivität von 1.25 uH.");
      assert.match(screen[18], /^  - Die Schwingkreisspule 'Ls' hat bei 14\.2 MHz auf einem T 50-2 Ringkern/);
      assert.match(screen[20], /^  - Ein T 50-2 HF-Ringkern hat einen AL-Wert von 48/);
      assert.match(screen[21], /Kapazität von 100 pF\./);
      assert.match(screen[22], /hat 1-4 Windungen\./);
      // The closing question blinks: both phases come, its cells keep the blink.
      // Its letters carry the blink (blanks show only their background).
      await page.waitForFunction(() => {
        const line = window.ravudivu.terminal.buffer.active.getLine(24);
        let letters = 0;
        for (let x = 25; x < 55; x++) {
          const c = line.getCell(x);
          if (c.getChars().trim() === "") continue;
          if (!c.isBlink()) return false;
          letters++;
        }
        return letters === 24;
      }, { timeout: 5000, polling: 10 });
      await page.waitForFunction(() =>
        window.ravudivu.terminal.buffer.active.getLine(24).translateToString().trim() === "",
        { timeout: 5000, polling: 10 });
      await shows(page, 25, " Noch eine Berechnung (J/N) ? ", 26);

      // The tune: E for 85 ticks, a silence of 12, the dotted C for 129, a silence of 18.
      const tones = await page.evaluate(() => window.ravudivu.tones);
      const plays = tones.filter((t) => t.op === "play");
      assert.deepEqual(plays.map((t) => [t.tick, t.divisor, t.ticks]),
        [[1, 3615, 85], [86, 18, 12], [98, 2281, 129], [227, 18, 18]]);
      // Rendered offline as the page's voice plays it: every edge within one
      // sample of its tick.
      const edges = await page.evaluate(async (entries) => {
        const rate = 48000;
        const tick = 2048 / 1193182;
        const end = (entries[entries.length - 1].tick + entries[entries.length - 1].ticks + 20) * tick;
        const context = new OfflineAudioContext(1, Math.ceil(end * rate), rate);
        const voice = new window.ravudivu.Voice(context);
        voice.begin(0);
        for (const e of entries) voice.play(e.tick, e.divisor, e.ticks);
        const data = (await context.startRendering()).getChannelData(0);
        const out = [];
        for (const e of entries) {
          const from = e.tick * tick * rate;
          const to = (e.tick + e.ticks) * tick * rate;
          let first = -1;
          let last = -1;
          // A tone is looked for from a little before its tick to a little
          // after its end; a silence only inside itself.
          const silent = e.divisor === 18;
          const lo = silent ? Math.ceil(from) + 1 : Math.floor(from) - 3;
          const hi = silent ? Math.floor(to) - 1 : Math.ceil(to) + 3;
          for (let i = lo; i < hi; i++) {
            if (Math.abs(data[i]) > 1e-4) {
              if (first < 0) first = i;
              last = i;
            }
          }
          let crossings = 0;
          for (let i = Math.ceil(from) + 1; i < Math.floor(to); i++) {
            if ((data[i - 1] < 0) !== (data[i] < 0)) crossings++;
          }
          out.push({ from, to, first, last, hz: crossings / 2 / (e.ticks * tick), silent });
        }
        return out;
      }, plays);
      for (const e of edges) {
        if (e.silent) {
          assert.equal(e.first, -1, "a silence is silent");
          continue;
        }
        assert.ok(Math.abs(e.first - e.from) <= 1, `tone starts at sample ${e.first}, its tick at ${e.from}`);
        assert.ok(Math.abs(e.last + 1 - e.to) <= 1, `tone ends at sample ${e.last + 1}, its tick at ${e.to}`);
      }
      assert.ok(Math.abs(edges[0].hz - 1193182 / 3615) < 4, `E at ${edges[0].hz} Hz`);
      assert.ok(Math.abs(edges[2].hz - 1193182 / 2281) < 4, `C at ${edges[2].hz} Hz`);
    });

    it("refuses an entry and asks again", async () => {
      await fresh();
      await type(page, ["1", ..."abc", "Enter"]);
      await showsAnywhere(page, "Korrigieren Sie die Eingabe");
      await type(page, [..."14.2", "Enter", "1", "Enter"]);
      await showsAnywhere(page, "Strahlerlänge = 10.03 m");
    });

    it("edits with Backspace, Home and Del, and a lone Esc clears the entry", async () => {
      await fresh();
      await type(page, ["1", ..."x14.29", "Backspace", "Home", "Delete", "Enter"]);
      await type(page, ["5", "Escape", "1", "Enter"]);
      await shows(page, 9, "Strahlerlänge = 10.03 m", 21);
    });

    it("breaks off a prompt on Ctrl+C, then waits at the closing prompt", async () => {
      await fresh();
      await type(page, ["1", ..."14"]);
      await page.keyboard.down("Control");
      await page.keyboard.press("c");
      await page.keyboard.up("Control");
      await showsAnywhere(page, "*Unterbrochen*");
      await showsAnywhere(page, "Beliebige Taste zum Fortsetzen drücken");
      await awaitsKey(page);
      assert.equal(await page.evaluate(() => window.ravudivu.exitCode), undefined);
      await page.keyboard.type("x");
      assert.equal(await exited(page), 0);
    });

    it("shows the info page, and its key is read again by the menu", async () => {
      await fresh();
      await type(page, ["2"]);
      await showsAnywhere(page, "Die Ravudivuenne");
      await awaitsKey(page);
      // The key that ends the page's wait stays queued: 3 leads on to the farewell.
      await type(page, ["3"]);
      await showsAnywhere(page, "vy 73 !!!");
    });

    it("says farewell, ends with exit code 0 and offers a restart", async () => {
      await fresh();
      await type(page, ["3"]);
      await showsAnywhere(page, "vy 73 !!!");
      await page.keyboard.press("Shift");  // a lone Shift ends the wait too
      assert.equal(await exited(page), 0);
      assert.equal(await page.$eval("#end", (e) => getComputedStyle(e).display), "block");
      assert.equal(await page.$eval("#end p", (e) => e.textContent), "Programm beendet");
      await page.click("#restart");
      await shows(page, 15, "3 - Programm beenden", 21);
      assert.equal(await page.evaluate(() => window.ravudivu.exitCode), undefined);
    });

    it("reloads with no network once the site is kept", async () => {
      await fresh();
      await page.waitForFunction(async () => {
        const r = await navigator.serviceWorker.ready;
        return r.active && r.active.state === "activated";
      }, { timeout: 15000 });
      await server.stop();
      server = null;
      await page.reload();
      await shows(page, 15, "3 - Programm beenden", 21);
      await page.focus(".xterm-helper-textarea");
      await type(page, ["3"]);
      await showsAnywhere(page, "vy 73 !!!");
    });
  });
}
