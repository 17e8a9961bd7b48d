// The page around the program: the terminal (xterm.js, 80 x 25, no
// scrollback), the keys it types, the sound, the end and the restart. The
// program (ravudivu.js) calls Module.page; the page never calls the program,
// it only resumes the program's one pending wait.
"use strict";

(() => {
  // The steps of the start, for the benchmark (performance marks "ravudivu:…").
  performance.mark("ravudivu:main");
  const COLUMNS = 80;
  const ROWS = 25;
  // The 16 PC colours in ANSI order (the renderer maps the PC's order to it).
  const THEME = {
    background: "#000000", foreground: "#aaaaaa", cursor: "#aaaaaa", cursorAccent: "#000000",
    black: "#000000", red: "#aa0000", green: "#00aa00", yellow: "#aa5500",
    blue: "#0000aa", magenta: "#aa00aa", cyan: "#00aaaa", white: "#aaaaaa",
    brightBlack: "#555555", brightRed: "#ff5555", brightGreen: "#55ff55", brightYellow: "#ffff55",
    brightBlue: "#5555ff", brightMagenta: "#ff55ff", brightCyan: "#55ffff", brightWhite: "#ffffff",
  };
  // Keys xterm.js sends nothing for, in the kitty forms the key decoder reads.
  const CSI = "\x1b[";
  const LONE_KEYS = {
    ShiftLeft: 57441, ControlLeft: 57442, AltLeft: 57443, MetaLeft: 57444,
    ShiftRight: 57447, ControlRight: 57448, AltRight: 57449, MetaRight: 57450,
    CapsLock: 57358, ScrollLock: 57359, NumLock: 57360,
  };
  const PAUSE = 57362;
  const BUTTON_KEYS = {
    esc: "\x1b", tab: "\t", up: CSI + "A", down: CSI + "B", right: CSI + "C", left: CSI + "D",
    home: CSI + "H", end: CSI + "F", ins: CSI + "2~", del: CSI + "3~", "ctrl-c": "\x03",
    break: CSI + PAUSE + ";5u", pause: CSI + PAUSE + "u",
  };
  // One tick: 2048 periods of the PC's 1193182 Hz timer.
  const TICK = 2048 / 1193182;
  const TIMER_HZ = 1193182;
  const SILENCE = 18;
  const VOLUME = 0.12;

  // The program's code, fetched and compiled from the page's first moment on
  // (index.html) while the terminal gets ready; each start instantiates it anew.
  const compiled = window.ravudivuCode;

  const encoder = new TextEncoder();
  const ravudivu = (window.ravudivu = {
    terminal: null,
    exitCode: undefined,
    // What the program asked of the speaker, in order: for tests and benchmarks.
    tones: [],
    // Set by a benchmark: called with each write's bytes as it happens.
    onWrite: null,
    firstFrame: undefined,
    // While the program waits: the wait's time limit in ms, -1 for none (a key
    // is all it waits for); undefined while it runs.
    waiting: undefined,
    Voice: null,
  });

  // A square wave that follows the program's tone entries, each change put at
  // the exact time of its tick. Works on an AudioContext or an OfflineAudioContext.
  class Voice {
    constructor(context) {
      this.context = context;
      this.gain = context.createGain();
      this.gain.gain.value = 0;
      this.gain.connect(context.destination);
      this.oscillator = context.createOscillator();
      this.oscillator.type = "square";
      this.oscillator.connect(this.gain);
      this.oscillator.start();
      this.zero = 0;
    }
    // Tick 0 is now, with a little room for the first entry to be placed in time.
    begin(at) {
      this.zero = at;
    }
    play(startTick, divisor, ticks) {
      const start = this.zero + startTick * TICK;
      const end = this.zero + (startTick + ticks) * TICK;
      if (divisor === SILENCE) {
        this.gain.gain.setValueAtTime(0, start);
      } else {
        this.oscillator.frequency.setValueAtTime(TIMER_HZ / divisor, start);
        this.gain.gain.setValueAtTime(VOLUME, start);
      }
      // Silent after the last entry; a following entry at the same time wins.
      this.gain.gain.setValueAtTime(0, end);
    }
    stop(at) {
      this.gain.gain.cancelScheduledValues(at);
      this.oscillator.frequency.cancelScheduledValues(at);
      this.gain.gain.setValueAtTime(0, at);
    }
  }
  ravudivu.Voice = Voice;

  let audio = null;
  let voice = null;
  // Browsers let a page sound only after a key or a touch: the first one opens it.
  function openAudio() {
    if (audio) {
      if (audio.state === "suspended") audio.resume();
      return;
    }
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    try {
      audio = new Context();
      voice = new Voice(audio);
    } catch (e) {
      audio = null;  // no sound: the tunes keep their timing all the same
    }
  }

  // --- Input: bytes wait here until the program's wait takes them -------------
  let typed = [];
  let typedSize = 0;
  let resume = null;
  let timer = 0;
  function type(bytes) {
    if (bytes.length === 0) return;
    typed.push(bytes);
    typedSize += bytes.length;
    wake();
  }
  function typeText(text) {
    type(encoder.encode(text));
  }
  function wake() {
    if (timer) {
      clearTimeout(timer);
      timer = 0;
    }
    const r = resume;
    resume = null;
    if (r) {
      ravudivu.waiting = undefined;
      r();
    }
  }

  // --- The terminal ---------------------------------------------------------------
  // On a touch screen the row of keys comes first: the screen gets what is left.
  if ("ontouchstart" in window || matchMedia("(pointer: coarse)").matches) {
    document.body.classList.add("touch");
  }
  const screen = document.getElementById("screen");
  const box = document.getElementById("terminal");

  // The font size at which the 80 x 25 cells fill the space, from the cell's
  // shape in the font (advance 1233, line 2384 of 2048 units).
  function fittingSize() {
    const size = Math.min(screen.clientWidth / (COLUMNS * 0.6021),
                          screen.clientHeight / (ROWS * 1.1641));
    return Math.max(4, Math.floor(size * 4) / 4);
  }
  // The terminal is made at that size already: each change of size later
  // measures the font and draws every cell again.
  const term = new Terminal({
    cols: COLUMNS, rows: ROWS, scrollback: 0, fontFamily: "Ravudivu, monospace",
    fontSize: fittingSize(),
    lineHeight: 1, letterSpacing: 0, theme: THEME, cursorBlink: false, cursorStyle: "block",
    cursorInactiveStyle: "none", allowTransparency: false, drawBoldTextInBrightColors: false,
    minimumContrastRatio: 1, macOptionIsMeta: true, altClickMovesCursor: false,
    screenReaderMode: false, disableStdin: false,
  });
  ravudivu.terminal = term;

  // Down from that size until the cells fit as drawn (rounding of the cell).
  function fit() {
    const width = screen.clientWidth;
    const height = screen.clientHeight;
    let size = fittingSize();
    for (let i = 0; i < 40; i++) {
      if (term.options.fontSize !== size) term.options.fontSize = size;
      const r = box.getBoundingClientRect();
      if ((r.width <= width && r.height <= height) || size <= 4) break;
      size -= 0.25;
    }
  }

  function onKeyEvent(e) {
    if (e.type !== "keydown") return true;
    openAudio();
    if (e.code === "Pause" || e.key === "Pause" || e.key === "Cancel") {
      typeText(CSI + PAUSE + (e.ctrlKey ? ";5u" : "u"));
      e.preventDefault();
      return false;
    }
    const lone = LONE_KEYS[e.code];
    if (lone !== undefined) {
      if (!e.repeat) typeText(CSI + lone + "u");
      return false;
    }
    return true;
  }

  let cursorShown = false;
  function write(bytes) {
    if (ravudivu.onWrite) ravudivu.onWrite(bytes);
    // The cursor blinks only while it shows: at the menu nothing runs.
    const text = String.fromCharCode.apply(null, bytes.length < 4096 ? bytes : bytes.slice(-4096));
    const on = text.lastIndexOf("\x1b[?25h");
    const off = text.lastIndexOf("\x1b[?25l");
    if (on !== off) {
      const shown = on > off;
      if (shown !== cursorShown) {
        cursorShown = shown;
        term.options.cursorBlink = shown;
      }
    }
    if (ravudivu.firstFrame === undefined) {
      performance.mark("ravudivu:write");
      ravudivu.firstFrame = null;
      term.write(bytes, () => requestAnimationFrame(() => {
        ravudivu.firstFrame = performance.now();
      }));
    } else {
      term.write(bytes);
    }
  }

  const endBox = document.getElementById("end");
  const page = {
    write,
    bell() {
      if (audio && voice) {
        const t = audio.currentTime;
        const o = audio.createOscillator();
        const g = audio.createGain();
        o.frequency.value = 800;
        g.gain.setValueAtTime(VOLUME, t);
        g.gain.setValueAtTime(0, t + 0.1);
        o.connect(g).connect(audio.destination);
        o.start(t);
        o.stop(t + 0.12);
      }
    },
    wait(milliseconds) {
      if (typedSize > 0) return Promise.resolve();
      return new Promise((r) => {
        resume = r;
        ravudivu.waiting = milliseconds;
        if (milliseconds >= 0) timer = setTimeout(wake, milliseconds);
      });
    },
    inputSize: () => typedSize,
    takeInput(view) {
      let at = 0;
      for (const chunk of typed) {
        view.set(chunk, at);
        at += chunk.length;
      }
      typed = [];
      typedSize = 0;
    },
    dropInput() {
      typed = [];
      typedSize = 0;
    },
    toneBegin() {
      const at = audio ? audio.currentTime + 0.02 : 0;
      ravudivu.tones.push({ op: "begin", at });
      if (voice) voice.begin(at);
    },
    tonePlay(startTick, divisor, ticks) {
      ravudivu.tones.push({ op: "play", tick: startTick, divisor, ticks });
      if (voice) voice.play(startTick, divisor, ticks);
    },
    toneStop(tick) {
      ravudivu.tones.push({ op: "stop", tick });
      if (voice) voice.stop(audio.currentTime);
    },
    exit(code) {
      ravudivu.exitCode = code;
      endBox.classList.add("shown");
      document.getElementById("restart").focus();
    },
  };

  function start() {
    ravudivu.exitCode = undefined;
    endBox.classList.remove("shown");
    typed = [];
    typedSize = 0;
    term.reset();
    term.focus();
    createRavudivu({
      page,
      instantiateWasm(imports, receive) {
        compiled.then((module) => WebAssembly.instantiate(module, imports))
          .then((instance) => receive(instance));
        return {};
      },
    });
  }

  document.getElementById("restart").addEventListener("click", start);
  for (const button of document.querySelectorAll("#keys button")) {
    button.addEventListener("pointerdown", (e) => {
      e.preventDefault();  // keeps the focus (and the soft keyboard) on the terminal
      openAudio();
      typeText(BUTTON_KEYS[button.dataset.key]);
    });
  }

  function open() {
    term.open(box);
    term.attachCustomKeyEventHandler(onKeyEvent);
    // A lone ESC from xterm.js is the Esc key for sure: sent in the kitty form,
    // the decoder needs no time-out to tell it from a sequence.
    term.onData((data) => typeText(data === "\x1b" ? CSI + "27u" : data));
    term.onBinary((data) => type(Uint8Array.from(data, (c) => c.charCodeAt(0))));
    // A tap on the terminal brings up the soft keyboard.
    box.addEventListener("pointerup", () => term.focus());
    box.addEventListener("pointerdown", openAudio);
    fit();
    performance.mark("ravudivu:terminal");
    window.addEventListener("resize", fit);
    start();
  }

  document.fonts.load("16px Ravudivu").then(open, open);

  if ("serviceWorker" in navigator && location.protocol !== "file:") {
    window.addEventListener("load", () => navigator.serviceWorker.register("sw.js"));
  }
})();
