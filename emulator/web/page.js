// The page: runs the machine module (machine.js, the emulator compiled to
// WebAssembly) in real time, paced by the browser's frame clock and the
// emulated time; draws the panel (laid out by layout.js); plays the sound
// output (sound.js); feeds the buttons in from the keyboard (the window's key
// map), the on-screen buttons under pointers (pointers.js) and game
// controllers (gamepads.js); keeps save states (save_states.js) and the
// recent past to rewind into (rewind.js) and each image's EEPROM
// (eeprom_store.js); opens image files, the one the address names included
// (?image=URL or #URL); and works offline once its files are cached
// (service_worker.js).
'use strict';

const WIDTH = 220;
const HEIGHT = 176;
// In the emulator's button order (the numbers machine_hold takes).
const BUTTONS = ['A', 'B', 'C', 'Up', 'Down', 'Left', 'Right', 'Flash', 'Reset'];
// The sources of holds, as machine_hold numbers them.
const SOURCES = {keys: 0, pointers: 1, controllers: 2};
// The longest emulated step one browser frame may take: after a hidden tab
// or on a machine slower than real time, emulated time falls behind instead
// of racing to catch up.
const MAX_STEP_MS = 50;
// A step (the window's, too) runs a fixed stretch of emulated time.
const STEP_NS = 20e6;
// The speeds the speed control goes through, as the window's.
const SPEEDS = [0.5, 1, 2];
// Fast-forward runs the machine in slices of emulated time for up to this
// much of each browser frame's wall time.
const FAST_FORWARD_SLICE_NS = 10e6;
const FAST_FORWARD_WALL_MS = 12;
// Shift+1…9 choose the save state slot, as in the window.
const SLOTS = 9;
// A program that ends a whole frame at least this often draws whole frames:
// its frame rate counts those alone. Otherwise every browser frame in which
// the panel changed counts as an update.
const WHOLE_FRAMES_NS = 100e6;
const IMAGE_DIR = '/images';
const DEMO_IMAGE = 'vimbles.bin';

const $ = (id) => document.getElementById(id);

class Page {
  constructor(module) {
    this.m = module;
    this.sound = new Sound(module);
    const keyMap = JSON.parse(this.m.UTF8ToString(this.m._machine_key_map()));
    this.buttonKeys = keyMap.buttons; // KeyboardEvent.code to button number
    this.keyHolders = Object.keys(keyMap.buttons); // a key's holder: its place here
    this.controlKeys = keyMap.controls; // KeyboardEvent.code to 'pause', 'step', ...
    this.layout = new Layout(WIDTH, HEIGHT);
    const holdByName = (source) => (name, holder, down) => this.hold(BUTTONS.indexOf(name), source, holder, down);
    this.pointers = new Pointers(holdByName(SOURCES.pointers));
    const padMap = Object.fromEntries(Object.entries(keyMap.pad).map(([index, button]) => [index, BUTTONS[button]]));
    this.gamepads = new Gamepads(padMap, holdByName(SOURCES.controllers), (text) => this.showMessage(text));
    this.buttonElements = BUTTONS.map((name) => [...document.querySelectorAll(`[data-button="${name}"]`)]);
    this.canvas = $('panel');
    this.context = this.canvas.getContext('2d');
    this.paused = false;
    this.stopped = false; // the program faulted or exited
    this.targetNs = 0; // emulated time asked for so far
    this.lastFrameMs = null; // browser frame clock at the previous frame
    this.resetRate();
    this.image = null; // the running image's file name
    this.states = new SaveStates();
    this.eeprom = new EepromStore();
    this.eepromKept = 0; // machine_eeprom_changes() when the EEPROM was last kept
    this.eepromDueMs = null; // when it is kept next, after a change
    this.restoring = false; // the image's EEPROM is being read: the machine waits
    this.eepromUsable = false; // the store answered for the running image
    this.slot = 1;
    this.rewind = new Rewind();
    this.rewinding = false;
    this.fastForward = false;
    this.speed = 1;
    this.notice = {text: '', untilMs: 0}; // a passing word in the status line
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
    this.rewind.clear();
    this.resumed();
    this.showMessage('');
  }

  // The machine is in a state the page did not run it into (power-on, a
  // loaded state, the past): its time (the module holds the buttons on).
  resumed() {
    this.stopped = false;
    this.targetNs = this.m._machine_nanos();
    this.resetRate();
    this.showHeld();
    this.draw();
  }

  // A copy of a snapshot of the machine now.
  snapshot() {
    const size = this.m._machine_snapshot();
    return new Uint8Array(this.m.HEAPU8.buffer, this.m._machine_snapshot_bytes(), size).slice();
  }

  // Puts the machine into a snapshot's state; returns '' or why it refused.
  restore(bytes) {
    const room = this.m._machine_restore_room(bytes.length);
    this.m.HEAPU8.set(bytes, room);
    const error = this.m.UTF8ToString(this.m._machine_restore());
    if (!error) this.resumed();
    return error;
  }

  imageHash() {
    return this.m.UTF8ToString(this.m._machine_image_hash());
  }

  async saveState() {
    const slot = this.slot, bytes = this.snapshot(), ns = this.m._machine_nanos();
    try {
      await this.states.save(this.imageHash(), slot, bytes, ns);
      this.tell(`saved in slot ${slot}`);
    } catch (error) {
      this.showMessage(`cannot keep the state in slot ${slot}: ${error.message}`);
    }
  }

  async loadState() {
    const slot = this.slot;
    let entry;
    try {
      entry = await this.states.load(this.imageHash(), slot);
    } catch (error) {
      this.showMessage(`cannot read slot ${slot}: ${error.message}`);
      return;
    }
    if (!entry) {
      this.tell(`slot ${slot} is empty`);
      return;
    }
    const error = this.restore(entry.bytes);
    if (error) {
      this.showMessage(`slot ${slot}: ${error}`);
      return;
    }
    this.rewind.clear();
    this.showMessage('');
    this.tell(`loaded slot ${slot}`);
  }

  setSlot(slot) {
    this.slot = slot;
    $('slot').value = String(slot);
    this.tell(`slot ${slot}`);
  }

  setRewinding(rewinding) {
    this.rewinding = rewinding;
    this.silenceIfStill();
    $('rewind').classList.toggle('held', rewinding);
  }

  setFastForward(fastForward) {
    this.fastForward = fastForward;
    this.silenceIfStill();
  }

  // The next of the speeds; the sound follows at the audio rate over the
  // speed, so that it plays at the speed's pitch.
  nextSpeed() {
    this.speed = SPEEDS[(SPEEDS.indexOf(this.speed) + 1) % SPEEDS.length];
    this.sound.setSpeed(this.speed);
    this.tell(`${this.speed}× speed`);
  }

  // Sound only while the machine runs forwards at its pace.
  silenceIfStill() {
    this.sound.setSilent(this.paused || this.rewinding || this.fastForward);
  }

  toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch((e) => this.showMessage(`No fullscreen: ${e.message}`));
  }

  tell(text) {
    this.notice = {text, untilMs: performance.now() + 2000};
  }

  resetRate() {
    this.frames = this.m._machine_frames(); // whole frames the machine had ended at the last draw
    this.updates = 0; // the panel's updates drawn
    this.wholeFramesUntilNs = -1; // updates count whole frames alone until then
    this.rate = {realMs: performance.now(), ns: this.m._machine_nanos(), updates: 0, text: ''};
  }

  // Runs the machine to emulated time `ns` and draws the panel.
  runTo(ns) {
    if (this.stopped || this.restoring) return;
    this.targetNs = ns;
    const result = this.m._machine_run_until(ns);
    this.showHeld(); // taps are let go after the run
    if (result !== 0) {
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

  // While paused: runs on a fixed stretch of emulated time.
  step() {
    this.runTo(this.m._machine_nanos() + STEP_NS);
  }

  frame(nowMs) {
    this.gamepads.poll();
    if (this.rewinding) {
      const past = this.rewind.step(nowMs);
      if (past) this.restore(past.bytes);
    } else if (this.lastFrameMs !== null && !this.paused) {
      if (this.fastForward) {
        do this.runTo(this.targetNs + FAST_FORWARD_SLICE_NS);
        while (!this.stopped && performance.now() - nowMs < FAST_FORWARD_WALL_MS);
      } else {
        this.runTo(this.targetNs + Math.min(nowMs - this.lastFrameMs, MAX_STEP_MS) * 1e6 * this.speed);
      }
      if (!this.stopped) this.rewind.record(this.m._machine_nanos(), () => this.snapshot());
    }
    this.lastFrameMs = nowMs;
    this.updateStatus(nowMs);
    requestAnimationFrame((t) => this.frame(t));
  }

  // Draws the panel if it changed, and counts the update: the whole frames
  // ended since the last draw, or one for a partial change while the program
  // draws no whole frames.
  draw() {
    const frames = this.m._machine_frames(), ended = frames - this.frames;
    this.frames = frames;
    if (ended > 0) {
      this.updates += ended;
      this.wholeFramesUntilNs = this.m._machine_nanos() + WHOLE_FRAMES_NS;
    }
    if (!this.m._machine_panel_changed()) return;
    if (ended === 0 && this.m._machine_nanos() > this.wholeFramesUntilNs) ++this.updates;
    const pixels = new Uint8ClampedArray(this.m.HEAPU8.buffer, this.m._machine_panel(), WIDTH * HEIGHT * 4);
    this.context.putImageData(new ImageData(pixels, WIDTH, HEIGHT), 0, 0);
  }

  // Emulated time, the panel's updates per emulated second and the
  // real-time factor, over the last half second of real time.
  updateStatus(nowMs) {
    const realMs = nowMs - this.rate.realMs;
    if (realMs >= 500) {
      const ns = this.m._machine_nanos(), updates = this.updates;
      const emulatedMs = (ns - this.rate.ns) / 1e6;
      const fps = emulatedMs > 0 ? (updates - this.rate.updates) * 1000 / emulatedMs : 0;
      this.rate = {
        realMs: nowMs, ns, updates,
        text: `${fps.toFixed(1)} frames/s · ${(emulatedMs / realMs).toFixed(2)}× real time`,
      };
    }
    const state = this.rewinding ? `rewinding, ${this.rewind.seconds().toFixed(1)} s left` : this.stopped ? 'stopped' :
        this.paused ? 'paused' : this.fastForward ? `fast-forward · ${this.rate.text}` : this.rate.text;
    const notice = nowMs < this.notice.untilMs ? ` · ${this.notice.text}` : '';
    const time = `${(this.m._machine_nanos() / 1e9).toFixed(3)} s`;
    $('status').textContent = time + (state ? ` · ${state}` : '') + notice;
  }

  showMessage(text) {
    const shown = !$('message').hidden;
    $('message').textContent = text;
    $('message').hidden = !text;
    if (shown !== Boolean(text)) this.layout.update();
  }

  setPaused(paused) {
    this.paused = paused;
    this.silenceIfStill();
    $('pause').textContent = paused ? 'Resume' : 'Pause';
    $('step').disabled = !paused;
  }

  control(name) {
    if (name === 'pause') this.setPaused(!this.paused);
    else if (name === 'step' && this.paused) this.step();
    else if (name === 'screenshot') this.screenshot();
    else if (name === 'save') this.saveState();
    else if (name === 'load') this.loadState();
    else if (name === 'rewind') this.setRewinding(true);
    else if (name === 'fast-forward') this.setFastForward(true);
    else if (name === 'speed') this.nextSpeed();
    else if (name === 'fullscreen') this.toggleFullscreen();
  }

  // A holder of a source (a key, a pointer, a controller's button) holds or
  // lets go of a button; the module's holds keep the button down while any
  // holder holds it, and let go of a tap that ends before the machine ran
  // on from it (key events come between browser frames) only after the next
  // run, so that the program sees it.
  hold(button, source, holder, down) {
    this.m._machine_hold(button, source, holder, down ? 1 : 0);
    this.showHeld();
  }

  holdKey(code, down) {
    this.hold(this.buttonKeys[code], SOURCES.keys, this.keyHolders.indexOf(code), down);
  }

  releaseAll() {
    this.m._machine_release_all();
    this.showHeld();
  }

  // The on-screen buttons show the buttons held.
  showHeld() {
    for (const [button, elements] of this.buttonElements.entries())
      for (const element of elements) element.classList.toggle('held', this.m._machine_held(button) === 1);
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

  wire() {
    for (const type of ['keydown', 'pointerdown'])
      addEventListener(type, () => this.sound.start(), {capture: true});
    addEventListener('keydown', (e) => {
      if (e.ctrlKey || e.altKey || e.metaKey) return;
      const digit = /^Digit([1-9])$/.exec(e.code);
      if (e.shiftKey && digit && Number(digit[1]) <= SLOTS) {
        e.preventDefault();
        this.setSlot(Number(digit[1]));
      } else if (e.code in this.controlKeys) {
        e.preventDefault();
        if (!e.repeat) this.control(this.controlKeys[e.code]);
      } else if (e.code in this.buttonKeys) {
        e.preventDefault();
        if (!e.repeat) this.holdKey(e.code, true);
      }
    });
    addEventListener('keyup', (e) => {
      if (e.code in this.buttonKeys) this.holdKey(e.code, false);
      else if (this.controlKeys[e.code] === 'rewind') this.setRewinding(false);
      else if (this.controlKeys[e.code] === 'fast-forward') this.setFastForward(false);
    });
    addEventListener('blur', () => {
      this.releaseAll();
      this.setRewinding(false);
      this.setFastForward(false);
    });
    this.pointers.wire();
    this.layout.wire();
    $('pause').addEventListener('click', () => this.setPaused(!this.paused));
    $('step').addEventListener('click', () => this.step());
    $('restart').addEventListener('click', () => this.restart());
    $('shot').addEventListener('click', () => this.screenshot());
    $('clear-save').addEventListener('click', () => this.clearEeprom());
    addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'hidden') this.keepEeprom();
    });
    $('save').addEventListener('click', () => this.saveState());
    $('load').addEventListener('click', () => this.loadState());
    for (let slot = 1; slot <= SLOTS; ++slot) $('slot').add(new Option(String(slot), String(slot)));
    $('slot').addEventListener('change', () => this.setSlot(Number($('slot').value)));
    $('rewind').addEventListener('pointerdown', (e) => {
      $('rewind').setPointerCapture(e.pointerId);
      this.setRewinding(true);
    });
    for (const type of ['pointerup', 'pointercancel'])
      $('rewind').addEventListener(type, () => this.setRewinding(false));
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
    $('fit').addEventListener('click', () => {
      this.layout.setFit(!this.layout.fit);
      $('fit').setAttribute('aria-pressed', String(this.layout.fit));
      localStorage.setItem('fit', String(this.layout.fit));
    });
    if (localStorage.getItem('fit') === 'true') $('fit').click();
    $('fullscreen').addEventListener('click', () => this.toggleFullscreen());
    addEventListener('fullscreenchange', () => {
      $('fullscreen').textContent = document.fullscreenElement ? 'Leave fullscreen' : 'Fullscreen';
    });
    $('fullscreen').hidden = !document.fullscreenEnabled;
    $('volume').addEventListener('input', () => {
      this.sound.setVolume(Number($('volume').value));
      localStorage.setItem('volume', $('volume').value);
    });
    if (localStorage.getItem('volume') !== null) $('volume').value = localStorage.getItem('volume');
    this.sound.setVolume(Number($('volume').value));
    addEventListener('hashchange', () => this.openFromAddress());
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
    const slot = document.createElement('kbd');
    slot.textContent = `Shift+1…${SLOTS}`;
    keys.append(' · slot ', slot);
  }

  // Runs the image the address names (?image=URL, #URL or #image=URL), else
  // the demo. An image comes only from the page's own site, so that a shared
  // link cannot make the page fetch from elsewhere; one refused or not found
  // leaves the demo running under its message.
  async openFromAddress() {
    const named = new URLSearchParams(location.search).get('image') ||
        decodeURIComponent(location.hash.slice(1)).replace(/^image=/, '');
    if (!named) {
      const error = await this.fetchImage(new URL(DEMO_IMAGE, location.href));
      if (error) this.showMessage(error);
      return;
    }
    let url;
    try {
      url = new URL(named, location.href);
    } catch {
      url = null;
    }
    if (!url || url.origin !== location.origin) {
      if (!this.image) await this.fetchImage(new URL(DEMO_IMAGE, location.href));
      this.showMessage(`${named}: not an image of this site (${location.origin}); only those open from the address`);
      return;
    }
    const error = await this.fetchImage(url);
    if (error && !this.image) await this.fetchImage(new URL(DEMO_IMAGE, location.href));
    if (error) this.showMessage(error);
  }

  // Fetches and runs an image; returns '' or why it could not be fetched.
  async fetchImage(url) {
    const name = decodeURIComponent(url.pathname.split('/').pop()) || 'image.bin';
    let response;
    try {
      response = await fetch(url);
    } catch (error) {
      return `cannot fetch ${name}: ${error.message}`;
    }
    if (!response.ok) return `cannot fetch ${name}: ${response.status} ${response.statusText}`;
    await this.open(name, new Uint8Array(await response.arrayBuffer()));
    return '';
  }
}

// The page's machine, for the console and for tests: pause it, then run it
// to exact emulated times.
window.emulator = createMachine().then(async (module) => {
  const page = new Page(module);
  page.wire();
  page.layout.update();
  await page.openFromAddress();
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
if ('serviceWorker' in navigator) navigator.serviceWorker.register('service_worker.js');
