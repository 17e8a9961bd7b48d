// WebKit for the end-to-end tests: WebKitGTK's MiniBrowser driven through
// WebKitWebDriver (Debian: webkit2gtk-driver) on a display of its own (Xvfb),
// in plain WebDriver over HTTP. It offers the few calls of a puppeteer page the
// tests and the screenshots make, so that they run the same in all three browsers.
"use strict";
const { spawn } = require("child_process");
const fs = require("fs");

const MINI_BROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";
const DRIVER = "/usr/bin/WebKitWebDriver";

// The WebDriver codes of the named keys the tests press.
const KEYS = {
  Enter: "\uE007", Backspace: "\uE003", Delete: "\uE017", Home: "\uE011", End: "\uE010",
  Escape: "\uE00C", Tab: "\uE004", Shift: "\uE008", Control: "\uE009", Alt: "\uE00A",
  ArrowLeft: "\uE012", ArrowUp: "\uE013", ArrowRight: "\uE014", ArrowDown: "\uE015",
};
const keyValue = (key) => KEYS[key] || key;

// Waits until `ready()` holds, looking every few milliseconds; fails after `timeout`.
async function until(ready, timeout, what) {
  const end = Date.now() + timeout;
  for (;;) {
    if (await ready()) return;
    if (Date.now() > end) throw new Error(`${what}: nicht innerhalb von ${timeout} ms`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

function start(command, args, env) {
  const child = spawn(command, args, { env: { ...process.env, ...env }, stdio: ["ignore", "ignore", "pipe"] });
  let errors = "";
  child.stderr.on("data", (d) => { errors = (errors + d).slice(-2000); });
  child.failure = () => errors;
  return child;
}

class WebKitPage {
  constructor(driver, session) {
    this.driver = driver;
    this.session = session;
    this.keyboard = {
      type: (text) => this.keys([...text].flatMap((k) => [["keyDown", k], ["keyUp", k]])),
      press: (key) => this.keys([["keyDown", keyValue(key)], ["keyUp", keyValue(key)]]),
      down: (key) => this.keys([["keyDown", keyValue(key)]]),
      up: (key) => this.keys([["keyUp", keyValue(key)]]),
    };
  }

  command(method, path, body) {
    return this.driver.send(method, `/session/${this.session}${path}`, body);
  }
  keys(steps) {
    return this.command("POST", "/actions", {
      actions: [{ type: "key", id: "keyboard", actions: steps.map(([type, value]) => ({ type, value })) }],
    });
  }

  // Runs fn(...args) in the page, awaited there; its value must be JSON.
  async evaluate(fn, ...args) {
    const script = `const done = arguments[arguments.length - 1];
      Promise.resolve().then(() => (${fn})(...Array.prototype.slice.call(arguments, 0, -1)))
        .then((value) => done({ value, undefined: value === undefined }),
              (e) => done({ error: String(e && e.stack || e) }));`;
    const result = await this.command("POST", "/execute/async", { script, args });
    if (result.error) throw new Error(`im Browser: ${result.error}`);
    // JSON has no undefined: WebDriver would bring it back as null.
    return result.undefined ? undefined : result.value;
  }
  async waitForFunction(fn, options = {}, ...args) {
    await until(() => this.evaluate(fn, ...args), options.timeout || 30000, `warten auf ${fn}`);
  }
  $eval(selector, fn) {
    return this.evaluate((s, source) => (0, eval)(`(${source})`)(document.querySelector(s)), selector,
                         String(fn));
  }
  focus(selector) {
    return this.evaluate((s) => document.querySelector(s).focus(), selector);
  }
  async click(selector) {
    const found = await this.command("POST", "/element", { using: "css selector", value: selector });
    await this.command("POST", `/element/${Object.values(found)[0]}/click`, {});
  }
  async setViewport({ width, height }) {
    await this.command("POST", "/window/rect", { width, height });
  }
  // The PNG of the page as shown; also written to `path` when given.
  async screenshot({ path } = {}) {
    const png = Buffer.from(await this.command("GET", "/screenshot"), "base64");
    if (path) fs.writeFileSync(path, png);
    return png;
  }
  goto(url) {
    return this.command("POST", "/url", { url });
  }
  reload() {
    return this.command("POST", "/refresh", {});
  }
  // One window for the whole run: a new page is the same window, emptied.
  close() {
    return this.goto("about:blank");
  }
}

class WebKit {
  // display: an X display number that is free (":51"); port: the driver's.
  static async launch({ display, port }) {
    for (const file of [DRIVER, MINI_BROWSER, "/usr/bin/Xvfb"]) {
      if (!fs.existsSync(file)) {
        throw new Error(`${file} fehlt: bitte bash scripts/deps.sh --with-web ausführen`);
      }
    }
    const browser = new WebKit(port);
    const socket = `/tmp/.X11-unix/X${display.slice(1)}`;
    if (fs.existsSync(socket)) throw new Error(`Die Anzeige ${display} ist schon belegt: RAVUDIVU_DISPLAY setzen`);
    browser.xvfb = start("/usr/bin/Xvfb", [display, "-screen", "0", "1280x800x24", "-nolisten", "tcp"], {});
    try {
      await until(() => fs.existsSync(socket) || browser.xvfb.exitCode !== null, 10000, "Xvfb");
      if (browser.xvfb.exitCode !== null) throw new Error(`Xvfb ${display}: ${browser.xvfb.failure()}`);
      browser.driver = start(DRIVER, [`--port=${port}`], { DISPLAY: display });
      await until(() => browser.send("GET", "/status").then((s) => s.ready, () => false), 10000,
                  "WebKitWebDriver");
      const session = await browser.send("POST", "/session", {
        capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary: MINI_BROWSER, args: ["--automation"] } } },
      });
      browser.page = new WebKitPage(browser, session.sessionId);
    } catch (e) {
      await browser.close();
      throw e;
    }
    return browser;
  }

  constructor(port) {
    this.url = `http://127.0.0.1:${port}`;
  }
  async send(method, path, body) {
    const response = await fetch(this.url + path, {
      method, headers: { "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const { value } = await response.json();
    if (value && value.error) throw new Error(`WebDriver ${path}: ${value.error}: ${value.message}`);
    return value;
  }
  async newPage() {
    return this.page;
  }
  async close() {
    if (this.page) await this.send("DELETE", `/session/${this.page.session}`).catch(() => {});
    for (const child of [this.driver, this.xvfb]) {
      if (!child || child.exitCode !== null) continue;
      const gone = new Promise((r) => child.once("exit", r));
      child.kill();
      await gone;
    }
  }
}

module.exports = { WebKit };
