// Photographs the site as a user sees it, to be looked at: in Chromium,
// Firefox and WebKit the title, a prompt, a result, the info page, the
// farewell and the end; in Chromium a phone in landscape and portrait, with
// its row of keys.
//   node tests/web/screenshots.js [FOLDER]   (after cmake --build --preset web)
// RAVUDIVU_SITE, RAVUDIVU_BROWSERS, RAVUDIVU_PORT (18090, WebKit's driver 18093)
// and RAVUDIVU_DISPLAY (":51") may be set.
"use strict";
const fs = require("fs");
const path = require("path");
const { serve } = require("./serve.js");
const { WebKit } = require("./webkit.js");

const root = path.resolve(__dirname, "../..");
const puppeteer = require(path.join(root, "web/node_modules/puppeteer-core"));
const site = process.env.RAVUDIVU_SITE || path.join(root, "build/web/site");
const out = path.resolve(process.argv[2] || path.join(root, "build/web/shots"));
const browsers = (process.env.RAVUDIVU_BROWSERS || "chromium,firefox,webkit").split(",");
const port = Number(process.env.RAVUDIVU_PORT || 18090);

function launch(name) {
  if (name === "webkit") return WebKit.launch({ display: process.env.RAVUDIVU_DISPLAY || ":51", port: port + 3 });
  if (name === "firefox") {
    return puppeteer.launch({ browser: "firefox", executablePath: "/usr/bin/firefox-esr", headless: true });
  }
  const args = ["--no-first-run"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true, args });
}

// Waits until the screen shows the text somewhere, then for one more painted frame.
async function shows(page, text) {
  await page.waitForFunction((t) => {
    const b = window.ravudivu && window.ravudivu.terminal && window.ravudivu.terminal.buffer.active;
    if (!b) return false;
    for (let y = 0; y < 25; y++) if (b.getLine(y).translateToString(false).includes(t)) return true;
    return false;
  }, { timeout: 15000, polling: 20 }, text);
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}
const awaitsKey = (page) =>
  page.waitForFunction(() => window.ravudivu.waiting === -1, { timeout: 15000, polling: 10 });
async function type(page, keys) {
  for (const k of keys) {
    if (k.length > 1) await page.keyboard.press(k);
    else await page.keyboard.type(k);
  }
}
async function shoot(page, name) {
  const file = path.join(out, `${name}.png`);
  await page.screenshot({ path: file });
  console.log(file);
}

async function road(browser, name, url) {
  let page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 640 });
  const start = async () => {
    await page.goto(url);
    await shows(page, "3 - Programm beenden");
    await page.focus(".xterm-helper-textarea");
  };
  await start();
  await shoot(page, `${name}-title`);
  await type(page, ["1", ..."14.2"]);
  await shows(page, "14.2");
  await shoot(page, `${name}-prompt`);
  await type(page, ["Enter", "1", "Enter", ..."100", "Enter", "1", "Enter"]);
  await shows(page, "Noch eine Berechnung");
  await shoot(page, `${name}-result`);
  await start();
  await type(page, ["2"]);
  await shows(page, "Die Ravudivuenne");
  await awaitsKey(page);
  await shoot(page, `${name}-info`);
  await start();
  await type(page, ["3"]);
  await shows(page, "vy 73 !!!");
  // The star blinks: the wait for a key has the blink's deadline.
  await page.waitForFunction(() => window.ravudivu.waiting >= 0, { timeout: 15000, polling: 10 });
  await shoot(page, `${name}-farewell`);
  await type(page, ["x"]);
  await page.waitForFunction(() => window.ravudivu.exitCode !== undefined, { timeout: 15000 });
  await shoot(page, `${name}-ended`);
  await page.close();
}

async function phone(browser, url) {
  for (const [name, width, height] of [["phone-landscape", 844, 390], ["phone-portrait", 390, 844]]) {
    const page = await browser.newPage();
    await page.setViewport({ width, height, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    await page.goto(url);
    await shows(page, "3 - Programm beenden");
    await shoot(page, name);
    await page.close();
  }
}

async function main() {
  fs.mkdirSync(out, { recursive: true });
  const server = await serve(site, port);
  try {
    for (const name of browsers) {
      const browser = await launch(name);
      try {
        await road(browser, name, server.url);
        if (name === "chromium") await phone(browser, server.url);
      } finally {
        await browser.close();
      }
    }
  } finally {
    await server.stop();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
