// The page: runs the machine module (machine.js, the emulator compiled to
// WebAssembly) in real time, paced by the browser's frame clock and the
// emulated time; draws the panel at an integer scale; feeds the buttons in
// from the keyboard, the on-screen buttons and touch; opens image files.
'use strict';

const WIDTH = 220;
const HEIGHT = 176;
// In the emulator's button order (the numbers machine_set_button takes).
const BUTTONS = ['A', 'B', 'C', 'Up', 'Down', 'Left', 'Right', 'Flash', 'Reset'];
// KeyboardEvent.code to button, as the emulator's window maps the keys.
const KEYS = {
  ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right',
  KeyZ: 'A', KeyX: 'B', KeyC: 'C', KeyF: 'Flash', KeyR: 'Reset',
};
const PAUSE_KEY = 'KeyP';
// The longest emulated step one browser frame may take: after a hidden tab
// or on a machine slower than real time, emulated time falls behind instead
// of racing to catch up.
const MAX_STEP_MS = 50;
const IMAGE_DIR = '/images';
const DEMO_IMAGE = 'vimbles.bin';

const $ = (id) => document.getElementById(id);

class Page {
  constructor(module) {
    this.m = module;
    this.canvas = $('panel');
    this.context = this.canvas.getContext('2d');
    this.paused = false;
    this.stopped = false; // the program faulted or exited
    this.targetNs = 0; // emulated time asked for so far
    this.lastFrameMs = null; // browser frame clock at the previous frame
    this.holders = BUTTONS.map(() => new Set()); // what holds each button down
    this.rate = {realMs: performance.now(), ns: 0, frames: 0, text: ''};
    this.image = null; // name of the running image in IMAGE_DIR
    this.m.FS.mkdir(IMAGE_DIR);
    this.m.FS.chdir(IMAGE_DIR);
  }

  // Loads an image file's bytes; a bad file leaves the running machine as
  // it was and shows the loader's message.
  open(name, bytes) {
    this.m.FS.writeFile(name, bytes);
    const error = this.m.ccall('machine_load', 'string', ['string'], [name]);
    if (error) {
      if (name !== this.image) this.m.FS.unlink(name);
      this.showMessage(error);
      return false;
    }
    if (this.image && this.image !== name) this.m.FS.unlink(this.image);
    this.image = name;
    this.started();
    return true;
  }

  restart() {
    this.m._machine_restart();
    this.started();
  }

  started() {
    this.stopped = false;
    this.targetNs = 0;
    this.rate = {realMs: performance.now(), ns: 0, frames: 0, text: ''};
    for (const [button, holders] of this.holders.entries())
      if (holders.size) this.m._machine_set_button(button, 1);
    this.showMessage('');
    this.draw();
  }

  // Runs the machine to emulated time `ns` and draws the panel.
  runTo(ns) {
    if (this.stopped) return;
    this.targetNs = ns;
    if (this.m._machine_run_until(ns) !== 0) {
      this.stopped = true;
      this.showMessage(this.m.UTF8ToString(this.m._machine_message()).replace(/^console-emu: /, ''));
    }
    this.draw();
  }

  frame(nowMs) {
    if (this.lastFrameMs !== null && !this.paused)
      this.runTo(this.targetNs + Math.min(nowMs - this.lastFrameMs, MAX_STEP_MS) * 1e6);
    this.lastFrameMs = nowMs;
    this.updateStatus(nowMs);
    requestAnimationFrame((t) => this.frame(t));
  }

  draw() {
    const pixels = new Uint8ClampedArray(this.m.HEAPU8.buffer, this.m._machine_panel(), WIDTH * HEIGHT * 4);
    this.context.putImageData(new ImageData(pixels, WIDTH, HEIGHT), 0, 0);
  }

  // Emulated time, the program's frame rate and the real-time factor, over
  // the last half second of real time.
  updateStatus(nowMs) {
    const realMs = nowMs - this.rate.realMs;
    if (realMs >= 500) {
      const ns = this.m._machine_nanos(), frames = this.m._machine_frames();
      const emulatedMs = (ns - this.rate.ns) / 1e6;
      const fps = emulatedMs > 0 ? (frames - this.rate.frames) * 1000 / emulatedMs : 0;
      this.rate = {
        realMs: nowMs, ns, frames,
        text: `${fps.toFixed(1)} frames/s · ${(emulatedMs / realMs).toFixed(2)}× real time`,
      };
    }
    const state = this.stopped ? 'stopped' : this.paused ? 'paused' : this.rate.text;
    $('status').textContent = `${(this.m._machine_nanos() / 1e9).toFixed(3)} s` + (state ? ` · ${state}` : '');
  }

  showMessage(text) {
    $('message').textContent = text;
    $('message').hidden = !text;
  }

  setPaused(paused) {
    this.paused = paused;
    $('pause').textContent = paused ? 'Resume' : 'Pause';
  }

  // A button is down while anything (a key, a pointer) holds it.
  hold(button, holder, down) {
    const index = BUTTONS.indexOf(button);
    const holders = this.holders[index];
    const before = holders.size > 0;
    if (down) holders.add(holder); else holders.delete(holder);
    if ((holders.size > 0) !== before) this.m._machine_set_button(index, holders.size > 0 ? 1 : 0);
    for (const element of document.querySelectorAll(`[data-button="${button}"]`))
      element.classList.toggle('held', holders.size > 0);
  }

  releaseAll() {
    for (const [index, holders] of this.holders.entries())
      for (const holder of [...holders]) this.hold(BUTTONS[index], holder, false);
  }

  screenshot() {
    const ms = (this.m._machine_nanos() / 1e6).toFixed(3);
    this.canvas.toBlob((blob) => {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = `shot-${ms}ms.png`;
      link.click();
      URL.revokeObjectURL(link.href);
    }, 'image/png');
  }

  // The largest whole scale at which the panel fits the window beside the
  // rest of the page.
  fitScale() {
    const others = document.body.scrollHeight - this.canvas.offsetHeight;
    const scale = Math.max(1, Math.floor(Math.min((innerWidth - 24) / WIDTH, (innerHeight - others) / HEIGHT)));
    this.canvas.style.width = `${WIDTH * scale}px`;
    this.canvas.style.height = `${HEIGHT * scale}px`;
  }

  wire() {
    addEventListener('keydown', (e) => {
      if (e.code === PAUSE_KEY && !e.repeat) this.setPaused(!this.paused);
      if (!(e.code in KEYS) || e.ctrlKey || e.altKey || e.metaKey) return;
      e.preventDefault();
      if (!e.repeat) this.hold(KEYS[e.code], e.code, true);
    });
    addEventListener('keyup', (e) => {
      if (e.code in KEYS) this.hold(KEYS[e.code], e.code, false);
    });
    addEventListener('blur', () => this.releaseAll());
    for (const element of document.querySelectorAll('[data-button]')) {
      const button = element.dataset.button;
      element.addEventListener('pointerdown', (e) => {
        element.setPointerCapture(e.pointerId);
        this.hold(button, `pointer${e.pointerId}`, true);
      });
      for (const type of ['pointerup', 'pointercancel'])
        element.addEventListener(type, (e) => this.hold(button, `pointer${e.pointerId}`, false));
      element.addEventListener('contextmenu', (e) => e.preventDefault());
    }
    $('pause').addEventListener('click', () => this.setPaused(!this.paused));
    $('restart').addEventListener('click', () => this.restart());
    $('shot').addEventListener('click', () => this.screenshot());
    $('open').addEventListener('change', async (e) => {
      const file = e.target.files[0];
      e.target.value = '';
      if (file) this.open(file.name, new Uint8Array(await file.arrayBuffer()));
    });
    addEventListener('dragover', (e) => e.preventDefault());
    addEventListener('drop', async (e) => {
      e.preventDefault();
      const file = e.dataTransfer.files[0];
      if (file) this.open(file.name, new Uint8Array(await file.arrayBuffer()));
    });
    addEventListener('resize', () => this.fitScale());
    const keys = {};
    for (const [code, button] of Object.entries(KEYS))
      keys[button] = code.replace(/^Key|^Arrow/, '');
    $('keys').textContent = 'Keys: ' + BUTTONS.map((b) => `${b} ${keys[b]}`).join(' · ') +
        ` · pause ${PAUSE_KEY.replace(/^Key/, '')}`;
  }
}

// The page's machine, for the console and for tests: pause it, then run it
// to exact emulated times.
window.emulator = createMachine().then(async (module) => {
  const page = new Page(module);
  page.wire();
  page.fitScale();
  const response = await fetch(DEMO_IMAGE);
  if (response.ok)
    page.open(DEMO_IMAGE, new Uint8Array(await response.arrayBuffer()));
  else
    page.showMessage(`cannot fetch ${DEMO_IMAGE}: ${response.status} ${response.statusText}`);
  requestAnimationFrame((t) => page.frame(t));
  return page;
});
