// The page: runs the machine module (machine.js, the emulator compiled to
// WebAssembly) in real time, paced by the browser's frame clock and the
// emulated time; draws the panel at an integer scale; plays the sound output;
// feeds the buttons in from the keyboard (the window's key map), the
// on-screen buttons and touch; opens image files; keeps each image's EEPROM.
'use strict';

const WIDTH = 220;
const HEIGHT = 176;
// In the emulator's button order (the numbers machine_set_button takes).
const BUTTONS = ['A', 'B', 'C', 'Up', 'Down', 'Left', 'Right', 'Flash', 'Reset'];
// The longest emulated step one browser frame may take: after a hidden tab
// or on a machine slower than real time, emulated time falls behind instead
// of racing to catch up.
const MAX_STEP_MS = 50;
// A frame step (the window's, too) runs in 1 ms slices until a frame ends,
// and gives up after a second without one.
const STEP_SLICE_NS = 1e6;
const STEP_LIMIT_NS = 1e9;
// Sound: how far ahead of the audio clock samples start after a gap, and
// how far ahead they may be queued before newer ones are dropped.
const SOUND_LEAD_S = 0.05;
const SOUND_QUEUE_S = 0.25;
// An image's EEPROM is kept this long after the program wrote it; a store
// that has not answered this long after an image opened is given up for the
// image, which runs with an erased EEPROM and keeps nothing.
const EEPROM_SAVE_DELAY_MS = 1000;
const EEPROM_READ_LIMIT_MS = 2000;
const EEPROM_BYTES = 4096;
const IMAGE_DIR = '/images';
const DEMO_IMAGE = 'vimbles.bin';

const $ = (id) => document.getElementById(id);

// The sound output through Web Audio. Browsers start audio only on a user
// gesture, so the machine's sound is followed from the first one on; each
// browser frame queues the samples the machine made, right after the ones
// queued before. Pausing fades out instead of cutting the sound off.
class Sound {
  constructor(module) {
    this.m = module;
    this.context = null;
  }

  start() {
    if (this.context) {
      if (this.context.state === 'suspended') this.context.resume();
      return;
    }
    this.context = new AudioContext();
    this.gain = this.context.createGain();
    this.gain.connect(this.context.destination);
    this.queuedUntil = 0;
    this.m._machine_follow_sound(this.context.sampleRate);
  }

  pump() {
    if (!this.context) return;
    const count = this.m._machine_take_sound();
    const now = this.context.currentTime;
    if (this.queuedUntil < now) this.queuedUntil = now + SOUND_LEAD_S;
    if (!count || this.queuedUntil - now > SOUND_QUEUE_S) return;
    const samples = new Int16Array(this.m.HEAP16.buffer, this.m._machine_sound(), count);
    const buffer = this.context.createBuffer(1, count, this.context.sampleRate);
    const data = buffer.getChannelData(0);
    for (let i = 0; i < count; ++i) data[i] = samples[i] / 32768;
    const source = this.context.createBufferSource();
    source.buffer = buffer;
    source.connect(this.gain);
    source.start(this.queuedUntil);
    this.queuedUntil += count / this.context.sampleRate;
  }

  setPaused(paused) {
    if (this.context) this.gain.gain.setTargetAtTime(paused ? 0 : 1, this.context.currentTime, 0.01);
  }
}

// Each image's EEPROM in the browser's IndexedDB, by the image's file name,
// as the window keeps a file per image. Where IndexedDB is missing (some
// private windows), the calls fail and the page runs on without saves.
class EepromStore {
  constructor() {
    this.db = new Promise((resolve, reject) => {
      const request = indexedDB.open('console-emu', 1);
      request.onupgradeneeded = () => request.result.createObjectStore('eeprom');
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }

  request(mode, use) {
    return this.db.then((db) => new Promise((resolve, reject) => {
      const transaction = db.transaction('eeprom', mode);
      const request = use(transaction.objectStore('eeprom'));
      transaction.oncomplete = () => resolve(request.result);
      transaction.onerror = () => reject(transaction.error);
    }));
  }

  load(name) { return this.request('readonly', (store) => store.get(name)); }
  save(name, bytes) { return this.request('readwrite', (store) => store.put(bytes, name)); }
  remove(name) { return this.request('readwrite', (store) => store.delete(name)); }
}

class Page {
  constructor(module) {
    this.m = module;
    this.sound = new Sound(module);
    const keyMap = JSON.parse(this.m.UTF8ToString(this.m._machine_key_map()));
    this.buttonKeys = keyMap.buttons; // KeyboardEvent.code to button number
    this.controlKeys = keyMap.controls; // KeyboardEvent.code to 'pause', 'step', ...
    this.canvas = $('panel');
    this.context = this.canvas.getContext('2d');
    this.paused = false;
    this.stopped = false; // the program faulted or exited
    this.targetNs = 0; // emulated time asked for so far
    this.lastFrameMs = null; // browser frame clock at the previous frame
    this.holders = BUTTONS.map(() => new Set()); // what holds each button down
    this.rate = {realMs: performance.now(), ns: 0, frames: 0, text: ''};
    this.image = null; // the running image's file name
    this.eeprom = new EepromStore();
    this.eepromKept = 0; // machine_eeprom_changes() when the EEPROM was last kept
    this.eepromDueMs = null; // when it is kept next, after a change
    this.restoring = false; // the image's EEPROM is being read: the machine waits
    this.eepromUsable = false; // the store answered for the running image
    this.m.FS.mkdir(IMAGE_DIR);
    this.m.FS.chdir(IMAGE_DIR);
  }

  // Loads an image file's bytes (through the module's file system, by the
  // file's name, so that messages name it); a bad file leaves the running
  // machine as it was and shows the loader's message.
  // The image's EEPROM comes from the store before the program runs.
  async open(name, bytes) {
    const previous = this.keepEeprom();
    this.m.FS.writeFile(name, bytes);
    const error = this.m.ccall('machine_load', 'string', ['string'], [name]);
    this.m.FS.unlink(name);
    if (error) {
      this.showMessage(error);
      return;
    }
    this.image = name;
    document.title = `${name} · Vimbles`;
    this.restoring = true;
    const late = new Promise((resolve) => setTimeout(() => resolve('late'), EEPROM_READ_LIMIT_MS));
    const saved = await Promise.race([previous.then(() => this.eeprom.load(name)), late]).catch(() => 'failed');
    this.eepromUsable = saved !== 'late' && saved !== 'failed';
    if (this.image === name && saved instanceof Uint8Array && saved.length === EEPROM_BYTES) {
      this.m.HEAPU8.set(saved, this.m._machine_eeprom_buffer());
      this.m._machine_eeprom_load();
    }
    this.eepromKept = this.m._machine_eeprom_changes();
    this.eepromDueMs = null;
    this.restoring = false;
    this.started();
  }

  // Keeps the running image's EEPROM in the store when it changed; resolves
  // once it is written.
  keepEeprom() {
    const changes = this.m._machine_eeprom_changes();
    if (!this.image || this.restoring || !this.eepromUsable || changes === this.eepromKept)
      return Promise.resolve();
    this.eepromKept = changes;
    this.eepromDueMs = null;
    const bytes = this.m.HEAPU8.slice(this.m._machine_eeprom(), this.m._machine_eeprom() + EEPROM_BYTES);
    return this.eeprom.save(this.image, bytes).catch(() => {});
  }

  // Erases the running image's EEPROM, in the machine and in the store.
  clearEeprom() {
    this.m._machine_eeprom_clear();
    this.eepromKept = this.m._machine_eeprom_changes();
    this.eepromDueMs = null;
    return this.image && this.eepromUsable ? this.eeprom.remove(this.image).catch(() => {}) : Promise.resolve();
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
    if (this.stopped || this.restoring) return;
    this.targetNs = ns;
    if (this.m._machine_run_until(ns) !== 0) {
      this.stopped = true;
      this.showMessage(this.m.UTF8ToString(this.m._machine_message()).replace(/^console-emu: /, ''));
    }
    this.sound.pump();
    this.draw();
    if (this.m._machine_eeprom_changes() !== this.eepromKept) {
      const now = performance.now();
      if (this.eepromDueMs === null) this.eepromDueMs = now + EEPROM_SAVE_DELAY_MS;
      else if (now >= this.eepromDueMs) this.keepEeprom();
    }
  }

  // While paused: runs on until the program's next frame ends.
  step() {
    const frames = this.m._machine_frames();
    const limit = this.m._machine_nanos() + STEP_LIMIT_NS;
    while (!this.stopped && this.m._machine_frames() === frames && this.m._machine_nanos() < limit)
      this.runTo(this.m._machine_nanos() + STEP_SLICE_NS);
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
    this.sound.setPaused(paused);
    $('pause').textContent = paused ? 'Resume' : 'Pause';
    $('step').disabled = !paused;
  }

  control(name) {
    if (name === 'pause') this.setPaused(!this.paused);
    else if (name === 'step' && this.paused) this.step();
    else if (name === 'screenshot') this.screenshot();
  }

  // A button is down while anything (a key, a pointer) holds it.
  hold(button, holder, down) {
    const holders = this.holders[button];
    const before = holders.size > 0;
    if (down) holders.add(holder); else holders.delete(holder);
    if ((holders.size > 0) !== before) this.m._machine_set_button(button, holders.size > 0 ? 1 : 0);
    for (const element of document.querySelectorAll(`[data-button="${BUTTONS[button]}"]`))
      element.classList.toggle('held', holders.size > 0);
  }

  releaseAll() {
    for (const [button, holders] of this.holders.entries())
      for (const holder of [...holders]) this.hold(button, holder, false);
  }

  // The panel at 1x as PNG, named by the emulated time as the window names it.
  screenshot() {
    const ms = (this.m._machine_nanos() / 1e6).toFixed(3);
    this.canvas.toBlob((blob) => {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = `panel-${ms}ms.png`;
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
    for (const type of ['keydown', 'pointerdown'])
      addEventListener(type, () => this.sound.start(), {capture: true});
    addEventListener('keydown', (e) => {
      if (e.ctrlKey || e.altKey || e.metaKey) return;
      if (e.code in this.controlKeys) {
        e.preventDefault();
        if (!e.repeat) this.control(this.controlKeys[e.code]);
      } else if (e.code in this.buttonKeys) {
        e.preventDefault();
        if (!e.repeat) this.hold(this.buttonKeys[e.code], e.code, true);
      }
    });
    addEventListener('keyup', (e) => {
      if (e.code in this.buttonKeys) this.hold(this.buttonKeys[e.code], e.code, false);
    });
    addEventListener('blur', () => this.releaseAll());
    for (const element of document.querySelectorAll('[data-button]')) {
      const button = BUTTONS.indexOf(element.dataset.button);
      element.addEventListener('pointerdown', (e) => {
        element.setPointerCapture(e.pointerId);
        this.hold(button, `pointer${e.pointerId}`, true);
      });
      for (const type of ['pointerup', 'pointercancel'])
        element.addEventListener(type, (e) => this.hold(button, `pointer${e.pointerId}`, false));
      element.addEventListener('contextmenu', (e) => e.preventDefault());
    }
    $('pause').addEventListener('click', () => this.setPaused(!this.paused));
    $('step').addEventListener('click', () => this.step());
    $('restart').addEventListener('click', () => this.restart());
    $('shot').addEventListener('click', () => this.screenshot());
    $('clear-save').addEventListener('click', () => this.clearEeprom());
    addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'hidden') this.keepEeprom();
    });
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
    this.describeKeys();
  }

  // "Keys: A [Z] · B [X] · …" from the key map.
  describeKeys() {
    const arrows = {ArrowUp: '↑', ArrowDown: '↓', ArrowLeft: '←', ArrowRight: '→'};
    const entries = [
      ...Object.entries(this.buttonKeys).map(([code, button]) => [code, BUTTONS[button]]),
      ...Object.entries(this.controlKeys).filter(([, control]) => control !== 'quit'),
    ];
    const keys = $('keys');
    keys.textContent = 'Keys:';
    for (const [i, [code, what]] of entries.entries()) {
      const key = document.createElement('kbd');
      key.textContent = arrows[code] || code.replace(/^Key/, '');
      keys.append(i ? ' · ' : ' ', `${what} `, key);
    }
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
    await page.open(DEMO_IMAGE, new Uint8Array(await response.arrayBuffer()));
  else
    page.showMessage(`cannot fetch ${DEMO_IMAGE}: ${response.status} ${response.statusText}`);
  requestAnimationFrame((t) => page.frame(t));
  return page;
});
// Opened from a file:// address, for one, the browser refuses to fetch the
// module and the image.
window.emulator.catch((error) => {
  $('status').textContent = '';
  $('message').textContent = `The emulator could not start (${error}). Serve this folder ` +
      'from a web server, for example with scripts/web.';
  $('message').hidden = false;
});
