"""The web page in headless chromium, held against console-emu: the page
loads and draws the demo in real time, a press of B by key, touch or game
controller changes the scene with exactly the pixels of the command line's
screenshot at the same emulated time, a file the command line refuses (or a
program that faults) gets the command line's own message on the page while
nothing crashes, and after the first key press the sound output plays
through Web Audio with the samples of the command line's WAV file. The
panel's scale on a laptop and on a phone, a thumb rolled across the pad,
save states and rewind, images named by the address, and the page
installed and reloaded with its server gone; an image's EEPROM is kept in
the browser across a reload of the page until it is cleared.

    page_test.py WEB_DIR CONSOLE_EMU DEMO_ELF EEPROM_COUNTER_ELF [TEST ...]
"""

import base64
import json
import os
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import wave

from devtools import Browser, StaticServer
from png_pixels import read_rgba

WEB_DIR = CONSOLE_EMU = DEMO_ELF = EEPROM_COUNTER_ELF = None
WIDTH, HEIGHT = 220, 176


def vector_table(checksum=True):
    """Stack top, reset entry 0x21 and six empty vectors; word 7 makes the
    eight words sum to 0, as the boot ROM wants, or does not."""
    words = [0x10008000, 0x21, 0, 0, 0, 0, 0]
    return struct.pack("<8I", *words, (-sum(words) & 0xFFFFFFFF) if checksum else 0)


def faulting_image():
    """A raw image whose first instructions, at 0x20, load from an address
    nothing answers at: ldr r0, [pc, #4]; ldr r1, [r0]; b . and the literal
    0x50000000."""
    return vector_table() + struct.pack("<HHHHI", 0x4801, 0x6801, 0xE7FE, 0, 0x50000000)


def square_wave_image():
    """A raw image that makes the eight sound pins outputs and toggles them
    all about every 0.5 ms (a 1 kHz square wave between 0 and 255):
    0x20 ldr r0, =DIR1; ldr r1, =0xF0000000; str r1, [r0]; ldr r2, =0x00F00000
         str r2, [r0, #4] (DIR2); ldr r3, =NOT1
    0x2c loop: str r1, [r3]; str r2, [r3, #4] (NOT2); ldr r7, =2000
    0x32 wait: subs r7, #1; bne wait; b loop
    0x38 the literals"""
    code = struct.pack("<12H", 0x4805, 0x4906, 0x6001, 0x4A06, 0x6042, 0x4B06, 0x6019, 0x605A, 0x4F05,
                       0x3F01, 0xD1FD, 0xE7F9)
    return vector_table() + code + struct.pack("<5I", 0xA0002004, 0xF0000000, 0x00F00000, 0xA0002304, 2000)


def box_of(rect):
    return rect["x"], rect["y"], rect["x"] + rect["width"], rect["y"] + rect["height"]


class PageCase(unittest.TestCase):
    """One browser with the page, at a viewport of its own."""
    VIEWPORT = None  # (width, height, touch), or the browser's own

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="web-test-")
        cls.server = StaticServer(WEB_DIR)
        cls.browser = Browser()
        if cls.VIEWPORT:
            cls.browser.emulate(*cls.VIEWPORT)
        cls.browser.navigate(cls.server.url)
        cls.browser.evaluate("emulator.then(() => true)")

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.close()
        cls.work.cleanup()

    def setUp(self):
        if self.page("return p.image;") != "vimbles.bin":
            self.open_address("")
        self.page("p.setPaused(false); p.showMessage(''); return true;")

    def page(self, body):
        """Runs `body` (JavaScript with `p`, the page) and returns its value."""
        return self.browser.evaluate(f"emulator.then(p => {{ {body} }})")

    def rect(self, selector):
        """An element's box: (left, top, right, bottom) in CSS pixels."""
        return box_of(self.page(f"return JSON.parse(JSON.stringify("
                                f"document.querySelector('{selector}').getBoundingClientRect()));"))

    def centre(self, selector):
        left, top, right, bottom = self.rect(selector)
        return (left + right) / 2, (top + bottom) / 2

    def button_key(self, name):
        """The key map's key for a button: (code, key, key code), as Browser.key takes them."""
        code = self.page(f"return Object.entries(p.buttonKeys).find(([code, b]) => BUTTONS[b] === '{name}')[0];")
        return code, code[-1].lower(), ord(code[-1])

    def held(self):
        """The names of the buttons the page holds down."""
        return self.page("return BUTTONS.filter((name, i) => p.m._machine_held(i));")

    def open_address(self, query):
        """Loads the page at its address with `query` (?... or #...)."""
        self.browser.navigate(self.server.url + query)
        self.browser.evaluate("emulator.then(() => true)")

    def wait_for(self, condition, timeout=20):
        deadline = time.monotonic() + timeout
        while not self.page(f"return {condition};"):
            if time.monotonic() > deadline:
                self.fail(f"timed out waiting for {condition}")
            time.sleep(0.05)

    def canvas(self):
        """The canvas's RGBA bytes."""
        text = self.page(f"""
            const data = p.context.getImageData(0, 0, {WIDTH}, {HEIGHT}).data;
            let text = '';
            for (let i = 0; i < data.length; i += 8192)
              text += String.fromCharCode(...data.subarray(i, i + 8192));
            return btoa(text);""")
        return base64.b64decode(text)

    def console_emu(self, *args, cwd=None):
        return subprocess.run([CONSOLE_EMU, *args], cwd=cwd or self.work.name, capture_output=True,
                              text=True, timeout=120)

    def shot(self, name, *args):
        """The command line's screenshot after `args`, as RGBA bytes."""
        path = os.path.join(self.work.name, name)
        result = self.console_emu(*args, "--shot", f"{path}@1500", "--ms", "1500",
                                  os.path.join(WEB_DIR, "vimbles.bin"))
        self.assertEqual(result.returncode, 0, result.stderr)
        width, height, rgba = read_rgba(path)
        self.assertEqual((width, height), (WIDTH, HEIGHT))
        return rgba

    def open_file(self, name, content):
        path = os.path.join(self.work.name, name)
        with open(path, "wb") as f:
            f.write(content)
        self.browser.set_files("#open", [path])
        return path

    def message(self):
        return self.page("return document.getElementById('message').hidden ? '' : "
                         "document.getElementById('message').textContent;")


class PageTest(PageCase):
    def test_1_the_demo_draws_frames_in_real_time(self):
        self.open_address("")  # a fresh page, before any gesture
        self.wait_for("p.m._machine_frames() >= 5")
        pixels = self.canvas()
        colours = {pixels[i:i + 4] for i in range(0, len(pixels), 4)}
        self.assertGreater(len(colours), 100, "the canvas shows the demo's gradients")
        self.wait_for(r"/^\d+\.\d{3} s · \d+\.\d frames\/s · \d\.\d\d× real time$/"
                      ".test(document.getElementById('status').textContent)")
        self.assertEqual(self.message(), "")
        self.assertIsNone(self.page("return p.sound.context;"), "no audio before a user gesture")

        # Paced by the wall clock: emulated time never runs ahead of it by
        # more than the step of one browser frame.
        self.page("p.probe = [performance.now(), p.m._machine_nanos()]; return true;")
        time.sleep(1)
        emulated_ms, wall_ms = self.page("return [(p.m._machine_nanos() - p.probe[1]) / 1e6, "
                                         "performance.now() - p.probe[0]];")
        self.assertGreater(emulated_ms, 0)
        self.assertLessEqual(emulated_ms, wall_ms + self.page("return MAX_STEP_MS;"))

        # A program that draws whole frames reads its whole frames per
        # emulated second, not the browser's redraws of a half-drawn panel.
        frames, ns = self.page("return [p.m._machine_frames(), p.m._machine_nanos()];")
        time.sleep(1)
        frames_after, ns_after = self.page("return [p.m._machine_frames(), p.m._machine_nanos()];")
        shown = self.page("return parseFloat(p.rate.text);")
        self.assertAlmostEqual(shown, (frames_after - frames) * 1e9 / (ns_after - ns), delta=0.15 * shown)

    def test_2_a_press_of_b_changes_the_scene_exactly_as_the_command_line(self):
        key = self.button_key("B")
        box = self.page("const r = document.querySelector('#pad [data-button=\"B\"]').getBoundingClientRect();"
                        "return [r.x + r.width / 2, r.y + r.height / 2];")
        # A controller with the standard layout, its right face button (B)
        # pressed or not, polled as the page polls it.
        self.browser.evaluate("(() => { window.pads = []; navigator.getGamepads = () => pads; return true; })()")

        def pad(pressed):
            self.page(f"""pads[0] = {{index: 0, id: 'test pad', connected: true, mapping: 'standard',
                buttons: Array.from({{length: 17}}, (_, i) => ({{pressed: i === 1 && {str(pressed).lower()}}}))}};
                return true;""")
            self.wait_for(f"p.m._machine_held(BUTTONS.indexOf('B')) === {int(pressed)}", timeout=5)

        presses = {
            "key": (lambda: self.browser.key(*key, down=True), lambda: self.browser.key(*key, down=False)),
            "touch": (lambda: self.browser.touch("Start", [box]), lambda: self.browser.touch("End", [])),
            "gamepad": (lambda: pad(True), lambda: pad(False)),
        }
        still = self.shot("still.png")
        pressed = self.shot("pressed.png", "--press", "B@1000-1100")
        self.assertNotEqual(still, pressed, "B changes the scene")
        # A tap that ends before the machine runs on holds the button through
        # the next run.
        presses["tap"] = (lambda: (self.browser.key(*key, down=True), self.browser.key(*key, down=False)),
                          lambda: None)
        for name, (down, up) in presses.items():
            with self.subTest(name):
                self.page("p.setPaused(true); p.restart(); p.runTo(1000e6); return true;")
                down()
                self.page("p.runTo(1100e6); return true;")
                up()
                self.page("p.runTo(1500e6); return true;")
                self.assertEqual(self.canvas(), pressed)
                self.assertEqual(self.held(), [])

        # B held by its key and a touch at once stays down while either holds
        # it: the one that let go presses again without a second press, so
        # the scene is that of a single press.
        held_on = self.shot("held_on.png", "--press", "B@1000-1200")
        for first, second in (("key", "touch"), ("touch", "key")):
            with self.subTest(f"{first}, then {second} too"):
                self.page("p.setPaused(true); p.restart(); p.runTo(1000e6); return true;")
                steps = [(presses[first][0], 1020), (presses[second][0], 1050), (presses[first][1], 1100),
                         (presses[first][0], 1150), (presses[first][1], 1200), (presses[second][1], 1500)]
                for number, (step, until) in enumerate(steps):
                    step()
                    self.assertEqual(self.held(), ["B"] if number < len(steps) - 1 else [], f"step {number}")
                    self.page(f"p.runTo({until}e6); return true;")
                self.assertEqual(self.canvas(), held_on)

        # A key held through Restart holds B on the new board from power-on.
        self.page("p.setPaused(true); return true;")
        presses["key"][0]()
        self.page("p.restart(); p.runTo(1200e6); return true;")
        presses["key"][1]()
        self.page("p.runTo(1500e6); return true;")
        self.assertEqual(self.canvas(), self.shot("from_power_on.png", "--press", "B@0-1200"))
        self.assertEqual(self.held(), [])

        # A controller without the standard layout is named, and presses
        # nothing.
        self.page("pads[0] = {index: 0, id: 'odd pad', connected: true, mapping: '', "
                  "buttons: Array.from({length: 17}, () => ({pressed: true}))}; return true;")
        self.wait_for("document.getElementById('message').textContent.includes('odd pad')", timeout=5)
        self.assertEqual(self.held(), [])
        self.page("pads.length = 0; return true;")

    def test_15_leaving_the_page_lets_go_of_every_holder(self):
        # B held by its key and a touch, the page left: B is up, so the key
        # pressed again presses it again.
        key = self.button_key("B")
        self.page("p.setPaused(true); p.restart(); p.runTo(1000e6); return true;")
        self.browser.key(*key, down=True)
        self.page("p.runTo(1020e6); return true;")
        self.browser.touch("Start", [self.centre('#pad [data-button="B"]')])
        self.page("p.runTo(1050e6); return true;")
        self.page("dispatchEvent(new Event('blur')); return true;")
        self.assertEqual(self.held(), [])
        self.browser.key(*key, down=False)
        self.browser.touch("End", [])
        self.page("p.runTo(1100e6); return true;")
        self.browser.key(*key, down=True)
        self.page("p.runTo(1150e6); return true;")
        self.browser.key(*key, down=False)
        self.page("p.runTo(1500e6); return true;")
        self.assertEqual(self.canvas(), self.shot("twice.png", "--press", "B@1000-1050", "--press", "B@1100-1150"))

    def test_3_a_file_the_command_line_refuses_gets_its_message(self):
        cases = [
            ("notes.bin", b"not an image\n" * 4),
            ("empty.bin", b""),
            ("short.elf", b"\x7fELF\x01\x01" + bytes(10)),
            ("amd64.elf", b"\x7fELF\x02\x01" + bytes(58)),
            ("large.bin", vector_table() + bytes(300 * 1024)),
            ("unsigned.bin", vector_table(checksum=False) + faulting_image()[32:]),
        ]
        self.wait_for("p.m._machine_frames() >= 1")
        for name, content in cases:
            with self.subTest(name):
                before = self.page("return p.m._machine_nanos();")
                self.open_file(name, content)
                self.wait_for("document.getElementById('message').textContent !== ''")
                expected = self.console_emu(name)
                self.assertEqual(expected.returncode, 2)
                self.assertEqual("console-emu: " + self.message() + "\n", expected.stderr)
                self.wait_for(f"p.m._machine_nanos() > {before}")  # the demo runs on
                self.setUp()

    def test_4_a_program_that_faults_gets_the_fault_report(self):
        self.open_file("fault.bin", faulting_image())
        self.wait_for("p.stopped")
        expected = self.console_emu("fault.bin")
        self.assertEqual(expected.returncode, 3)
        self.assertEqual("console-emu: " + self.message(), expected.stderr)
        self.assertIn("bus fault on load at pc 0x00000022", self.message())

    def test_5_a_good_file_replaces_the_running_one(self):
        self.open_file("fault.bin", faulting_image())
        self.wait_for("p.stopped")
        with open(DEMO_ELF, "rb") as demo:
            self.open_file("vimbles.elf", demo.read())
        self.wait_for("p.image === 'vimbles.elf' && p.m._machine_frames() >= 3")
        self.assertEqual(self.message(), "")
        self.assertFalse(self.page("return p.stopped;"))

    def test_6_after_a_key_press_the_sound_output_plays_as_the_wav_file(self):
        self.browser.evaluate("""(() => {
            const start = AudioBufferSourceNode.prototype.start;
            window.played = [];
            AudioBufferSourceNode.prototype.start = function (...args) {
              played.push(...this.buffer.getChannelData(0));
              return start.apply(this, args);
            };
            return true;
          })()""")
        self.browser.key("KeyQ", "q", 81, down=True)
        self.browser.key("KeyQ", "q", 81, down=False)
        self.wait_for("p.sound.context.state === 'running'")

        # The volume slider scales the output, and a pause silences it.
        gain = "Math.abs(p.sound.gain.gain.value - {}) < 0.01"
        self.page("const volume = document.getElementById('volume'); volume.value = '0.25';"
                  "volume.dispatchEvent(new Event('input')); return true;")
        self.wait_for(gain.format(0.25), timeout=2)
        self.page("p.setPaused(true); return true;")
        self.wait_for(gain.format(0), timeout=2)
        self.page("p.setPaused(false); document.getElementById('volume').value = '1';"
                  "document.getElementById('volume').dispatchEvent(new Event('input')); return true;")
        self.wait_for(gain.format(1), timeout=2)
        self.open_file("square.bin", square_wave_image())
        self.wait_for("p.image === 'square.bin'")
        self.page("played.length = 0; return true;")
        self.wait_for("played.length > 0.2 * p.sound.context.sampleRate")
        self.assertEqual(self.page("return played.reduce(([low, high], s) => [Math.min(low, s), "
                                   "Math.max(high, s)], [0, 0]);"), [-1, 32512 / 32768])

        # The samples the machine makes, at the WAV file's rate, from power-on.
        self.page("""
            p.setPaused(true);
            const take = p.m._machine_take_sound;
            p.taken = [];
            p.m._machine_take_sound = () => {
              const count = take();
              p.taken.push(...new Int16Array(p.m.HEAP16.buffer, p.m._machine_sound(), count));
              return count;
            };
            p.m._machine_follow_sound(44100);
            p.restart();
            for (let ms = 10; ms <= 300; ms += 10) p.runTo(ms * 1e6);
            return true;""")
        taken = self.page("return p.taken;")
        self.console_emu("square.bin", "--ms", "300", "--wav", "square.wav")
        with wave.open(os.path.join(self.work.name, "square.wav")) as wav:
            self.assertEqual(wav.getframerate(), 44100)
            expected = struct.unpack(f"<{wav.getnframes()}h", wav.readframes(wav.getnframes()))
        self.assertGreater(len(taken), len(expected) - 10)  # the last ones are not final yet
        self.assertEqual(taken, list(expected[:len(taken)]))

    def test_7_step_runs_20_ms_and_the_panel_keeps_a_whole_scale(self):
        with open(DEMO_ELF, "rb") as demo:
            self.open_file("vimbles.elf", demo.read())
        self.wait_for("p.image === 'vimbles.elf' && p.m._machine_frames() >= 1")
        self.page("p.setPaused(true); return true;")
        before = self.page("return p.m._machine_nanos();")
        self.page("document.getElementById('step').click(); return true;")
        stepped = self.page("return p.m._machine_nanos();") - before
        self.assertGreaterEqual(stepped, 20e6)
        self.assertLess(stepped, 20e6 + 1e3, "to the instruction that reaches 20 ms")

        scales = []
        for width, height in ((500, 500), (1200, 1100)):
            self.browser.page("Emulation.setDeviceMetricsOverride", width=width, height=height,
                              deviceScaleFactor=1, mobile=False)
            self.wait_for(f"innerWidth === {width}")
            self.page("p.layout.update(); return true;")  # as the resize event does
            shown = self.page("return [p.canvas.offsetWidth, p.canvas.offsetHeight];")
            scale = shown[0] // WIDTH
            self.assertEqual(shown, [WIDTH * scale, HEIGHT * scale])
            self.assertLessEqual(shown[0], width)
            scales.append(scale)
        self.assertLess(scales[0], scales[1])
        self.browser.page("Emulation.clearDeviceMetricsOverride")

    def test_8_a_laptop_shows_the_panel_at_the_largest_whole_scale_or_fitted(self):
        self.browser.emulate(1366, 657, touch=False)
        try:
            self.wait_for("innerWidth === 1366")
            self.page("p.layout.update(); return true;")
            shown = self.rect("#panel")
            scale = (shown[2] - shown[0]) / WIDTH
            self.assertEqual(scale, int(scale))
            self.assertGreaterEqual(scale, 2)
            self.assertEqual(shown[3] - shown[1], HEIGHT * scale)
            # Beside the controls: the next scale up would be taller than
            # the viewport (above them, the panel would get only 2x).
            self.assertGreater((scale + 1) * HEIGHT, 657)
            self.assertFalse(self.overlap(shown, self.rect("#side")))
            self.assertTrue(self.page("return getComputedStyle(document.getElementById('keys')).display !== 'none';"))
            self.assert_no_scrolling(1366, 657)

            self.page("document.getElementById('fit').click(); return true;")
            fitted = self.rect("#panel")
            fitted_scale = (fitted[2] - fitted[0]) / WIDTH
            self.assertGreater(fitted_scale, scale)
            self.assertNotEqual(fitted_scale, int(fitted_scale))
            self.assertEqual(self.page("return getComputedStyle(p.canvas).imageRendering;"), "pixelated")
            self.assertFalse(self.overlap(fitted, self.rect("#side")))
            self.assert_no_scrolling(1366, 657)
            self.page("document.getElementById('fit').click(); return true;")
            self.assertEqual(self.rect("#panel"), shown)
        finally:
            self.browser.page("Emulation.clearDeviceMetricsOverride")
            self.page("p.layout.update(); return true;")

    def overlap(self, a, b):
        return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]

    def assert_no_scrolling(self, width, height):
        self.assertLessEqual(self.page("return document.documentElement.scrollWidth;"), width)
        self.assertLessEqual(self.page("return document.documentElement.scrollHeight;"), height)

    def eeprom_counter(self):
        """The counter image's count: the first of page 0's sixteen equal words."""
        words = self.page("return Array.from(new Uint32Array(p.m.HEAPU8.slice(p.m._machine_eeprom(), "
                          "p.m._machine_eeprom() + 64).buffer));")
        self.assertEqual(len(set(words)), 1, words)
        return words[0]

    def counter_between_writes(self):
        """The count once no page is being programmed (a page reads erased
        while it is), running on 1 ms at a time."""
        for _ in range(20):
            count = self.eeprom_counter()
            if count != 0xFFFFFFFF:
                return count
            self.page("p.runTo(p.targetNs + 1e6); return true;")
        self.fail("page 0 stays erased")

    def open_counter(self):
        with open(EEPROM_COUNTER_ELF, "rb") as image:
            self.open_file("counter.elf", image.read())
        self.wait_for("p.image === 'counter.elf' && !p.restoring")
        self.page("p.setPaused(true); return true;")

    def test_14_an_images_eeprom_is_kept_across_a_reload_until_cleared(self):
        self.open_counter()
        self.assertLess(self.counter_between_writes(), 10, "a new image's EEPROM starts erased: from 0")
        self.page("p.runTo(p.targetNs + 300e6); return true;")
        count = self.counter_between_writes()
        self.assertGreater(count, 15)
        self.page("return p.keepEeprom().then(() => true);")

        self.browser.navigate(self.server.url)
        self.browser.evaluate("emulator.then(() => true)")
        self.open_counter()
        self.assertGreaterEqual(self.counter_between_writes(), count, "the reloaded page has the image's EEPROM")
        self.page("p.runTo(p.targetNs + 20e6); return true;")
        self.assertGreater(self.counter_between_writes(), count, "the program counts on from it")

        self.page("document.getElementById('clear-save').click(); return true;")
        self.assertEqual(self.eeprom_counter(), 0xFFFFFFFF)
        self.wait_for("p.eeprom.load('counter.elf').then(saved => saved === undefined)")

    def test_9_a_saved_state_loads_back_exactly_and_outlives_the_page(self):
        saved_ns = self.page("p.setPaused(true); p.restart(); p.runTo(1000e6); return p.m._machine_nanos();")
        self.browser.tap_key("Digit3", "#", 51, modifiers=8)  # Shift+3
        self.assertEqual(self.page("return p.slot;"), 3)
        self.browser.tap_key("F5", "F5", 116)
        self.wait_for("document.getElementById('status').textContent.includes('saved in slot 3')", timeout=5)
        self.page("p.runTo(1500e6); return true;")
        expected = self.canvas()
        self.page("p.runTo(2500e6); return true;")
        self.browser.tap_key("F9", "F9", 120)
        self.wait_for(f"p.m._machine_nanos() === {saved_ns}", timeout=5)
        self.page("p.runTo(1500e6); return true;")
        self.assertEqual(self.canvas(), expected)

        # The slot is still there after a reload; an empty one says so and
        # leaves the machine alone.
        self.open_address("")
        self.page("p.setPaused(true); p.setSlot(7); return true;")
        before = self.page("return p.m._machine_nanos();")
        self.page("return p.loadState();")
        self.assertEqual(self.page("return p.m._machine_nanos();"), before)
        self.assertIn("slot 7 is empty", self.page("return p.notice.text;"))
        self.page("p.setSlot(3); return p.loadState();")
        self.assertEqual(self.page("return p.m._machine_nanos();"), saved_ns)
        self.page("p.runTo(1500e6); return true;")
        self.assertEqual(self.canvas(), expected)

    def test_10_a_snapshot_that_does_not_fit_is_refused_and_changes_nothing(self):
        self.page("p.setPaused(true); p.restart(); p.runTo(200e6); p.kept = p.snapshot(); return true;")
        cases = {
            "damaged": ("p.kept.map((b, i) => i === p.kept.length - 1 ? b ^ 1 : b)", "damaged"),
            "cut short": ("p.kept.subarray(0, p.kept.length - 10)", "cut short"),
            "not one": ("new Uint8Array(100)", "not a snapshot"),
        }
        for name, (bytes, reason) in cases.items():
            with self.subTest(name):
                ns = self.page("p.runTo(p.m._machine_nanos() + 100e6); return p.m._machine_nanos();")
                self.assertIn(reason, self.page(f"return p.restore({bytes});"))
                self.assertEqual(self.page("return p.m._machine_nanos();"), ns)
        self.page("return p.fetchImage(new URL('snake.bin', location.href));")
        self.wait_for("p.image === 'snake.bin'", timeout=5)
        self.assertIn("another image", self.page("return p.restore(p.kept);"))

    def test_11_backspace_rewinds_the_recent_past(self):
        self.page("p.restart(); return true;")
        self.wait_for("p.rewind.seconds() >= 1.5", timeout=10)
        before = self.page("return p.m._machine_nanos();")
        self.browser.key("Backspace", "Backspace", 8, down=True)
        self.wait_for(f"p.m._machine_nanos() <= {before} - 400e6", timeout=5)
        self.browser.key("Backspace", "Backspace", 8, down=False)
        back = self.page("return p.m._machine_nanos();")
        self.wait_for(f"p.m._machine_nanos() > {back} + 100e6", timeout=5)  # and on from there

        # The past kept is bounded by a count and by bytes.
        kept = self.page("""
            const counted = new Rewind(), weighed = new Rewind();
            for (let i = 0; i < 100; ++i) {
              counted.record(i * 200e6, () => new Uint8Array(10));
              weighed.record(i * 200e6, () => new Uint8Array(3 * 1024 * 1024));
            }
            return [counted.past.length, counted.seconds(), weighed.bytes <= REWIND_BYTES, weighed.past.length];""")
        self.assertEqual(kept[:3], [60, 11.8, True])
        self.assertEqual(kept[3], 21)

    def test_12_the_address_names_an_image_of_the_site(self):
        cases = [
            ("?image=snake.bin", "snake.bin", ""),
            ("#snake.bin", "snake.bin", ""),
            ("?image=http://example.com/snake.bin", "vimbles.bin", "not an image of this site"),
            ("?image=missing.bin", "vimbles.bin", "cannot fetch missing.bin: 404"),
        ]
        for query, image, message in cases:
            with self.subTest(query):
                self.open_address(query)
                self.assertEqual(self.page("return p.image;"), image)
                self.assertIn(message, self.message())
                if not message:
                    self.assertEqual(self.message(), "")
        # A shared link's image comes in without a reload, too.
        self.page("location.hash = 'image=vimbles.bin'; return true;")
        self.wait_for("p.image === 'vimbles.bin'", timeout=5)

    def test_13_the_snake_counts_the_panel_s_partial_updates(self):
        self.open_address("?image=snake.bin")
        self.wait_for("p.m._machine_nanos() > 2e9", timeout=10)
        self.wait_for("parseFloat(p.rate.text) > 0", timeout=5)
        self.assertLess(self.page("return p.m._machine_frames();"), 3, "the snake draws few whole frames")


class TouchTest(PageCase):
    VIEWPORT = (390, 844, True)

    def test_the_panel_spans_the_width_and_the_pad_sits_below_for_the_thumbs(self):
        panel = self.rect("#panel")
        self.assertAlmostEqual(panel[0], 0, delta=0.5)
        self.assertAlmostEqual(panel[2], 390, delta=0.5)
        self.assertAlmostEqual(panel[3] - panel[1], 390 * HEIGHT / WIDTH, delta=0.5)
        for selector in (".dpad", ".face"):
            with self.subTest(selector):
                box = self.rect(selector)
                self.assertGreaterEqual(box[1], panel[3])
                self.assertLessEqual(box[3], 844)
                self.assertGreater((box[1] + box[3]) / 2, 844 / 2, "in the lower half, where thumbs reach")
        self.assertEqual(self.page("return getComputedStyle(document.getElementById('keys')).display;"), "none")
        self.assertLessEqual(self.page("return document.documentElement.scrollHeight;"), 844)
        self.assertLessEqual(self.page("return document.documentElement.scrollWidth;"), 390)

    def test_on_its_side_the_controls_go_beside_the_panel(self):
        self.browser.emulate(844, 390, touch=True)
        try:
            # The viewport's two sides and the media queries change one after
            # the other: the layout is judged once it has seen the whole change.
            self.wait_for("document.documentElement.clientWidth === 844 && "
                          "document.documentElement.clientHeight === 390 && matchMedia('(pointer: coarse)').matches")
            self.page("p.layout.update(); return true;")
            panel, side = self.rect("#panel"), self.rect("#side")
            self.assertGreater((panel[2] - panel[0]) / WIDTH, 1.5)
            self.assertLessEqual(side[0], 844)
            self.assertGreaterEqual(side[0], panel[2])
            self.assertLessEqual(self.page("return document.documentElement.scrollHeight;"), 390)
            self.assertLessEqual(self.page("return document.documentElement.scrollWidth;"), 844)
        finally:
            self.browser.emulate(*self.VIEWPORT)
            self.wait_for("innerWidth === 390")
            self.page("p.layout.update(); return true;")

    def test_a_thumb_rolls_from_one_direction_to_the_next(self):
        left, up = self.centre('#pad [data-button="Left"]'), self.centre('#pad [data-button="Up"]')
        middle = (up[0], left[1])
        self.browser.touch("Start", [left])
        self.assertEqual(self.held(), ["Left"])
        # Moves reach the page with its next animation frame.
        for point, held in ((up, ["Up"]), (middle, []), (left, ["Left"])):
            self.browser.touch("Move", [point])
            self.wait_for(f"JSON.stringify(BUTTONS.filter((name, i) => p.m._machine_held(i))) === "
                          f"{json.dumps(json.dumps(held))}", timeout=2)
        self.browser.touch("End", [])
        self.wait_for("BUTTONS.every((name, i) => !p.m._machine_held(i))", timeout=2)


class OfflineTest(PageCase):
    def test_the_page_installs_and_reloads_with_its_server_gone(self):
        self.wait_for("navigator.serviceWorker.controller !== null", timeout=10)
        manifest = self.browser.page("Page.getAppManifest")
        self.assertEqual(manifest.get("errors"), [])
        self.assertEqual(self.browser.page("Page.getInstallabilityErrors")["installabilityErrors"], [])

        self.server.close()
        self.open_address("?image=snake.bin")
        self.assertEqual(self.page("return p.image;"), "snake.bin")
        self.wait_for("p.m._machine_frames() >= 1", timeout=10)
        self.assertEqual(self.message(), "")

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.work.cleanup()


if __name__ == "__main__":
    WEB_DIR, CONSOLE_EMU, DEMO_ELF, EEPROM_COUNTER_ELF = (os.path.abspath(a) for a in sys.argv[1:5])
    unittest.main(argv=sys.argv[:1] + sys.argv[5:], verbosity=2)
