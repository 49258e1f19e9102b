"""The web page in headless chromium, held against console-emu: the page
loads and draws the demo in real time, a key press of B changes the scene
with exactly the pixels of the command line's screenshot at the same
emulated time, a file the command line refuses (or a program that faults)
gets the command line's own message on the page while nothing crashes, and
after the first key press the sound output plays through Web Audio with the
samples of the command line's WAV file.

    page_test.py WEB_DIR CONSOLE_EMU DEMO_ELF
"""

import base64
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

WEB_DIR = CONSOLE_EMU = DEMO_ELF = None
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


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="web-test-")
        cls.server = StaticServer(WEB_DIR)
        cls.browser = Browser()
        cls.browser.navigate(cls.server.url)
        cls.browser.evaluate("emulator.then(() => true)")

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.close()
        cls.work.cleanup()

    def setUp(self):
        self.page("p.setPaused(false); p.showMessage(''); return true;")

    def page(self, body):
        """Runs `body` (JavaScript with `p`, the page) and returns its value."""
        return self.browser.evaluate(f"emulator.then(p => {{ {body} }})")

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

    def test_1_the_demo_draws_frames_in_real_time(self):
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

    def test_2_a_press_of_b_changes_the_scene_exactly_as_the_command_line(self):
        code = self.page("return Object.entries(p.buttonKeys).find(([code, b]) => BUTTONS[b] === 'B')[0];")
        key = (code, code[-1].lower(), ord(code[-1]))
        box = self.page("const r = document.querySelector('#pad [data-button=\"B\"]').getBoundingClientRect();"
                        "return [r.x + r.width / 2, r.y + r.height / 2];")
        touch = [{"x": box[0], "y": box[1]}]
        presses = {
            "key": (lambda: self.browser.key(*key, down=True), lambda: self.browser.key(*key, down=False)),
            "touch": (lambda: self.browser.page("Input.dispatchTouchEvent", type="touchStart", touchPoints=touch),
                      lambda: self.browser.page("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])),
        }
        still = self.shot("still.png")
        pressed = self.shot("pressed.png", "--press", "B@1000-1100")
        self.assertNotEqual(still, pressed, "B changes the scene")
        for name, (down, up) in presses.items():
            with self.subTest(name):
                self.page("p.setPaused(true); p.restart(); p.runTo(1000e6); return true;")
                down()
                self.page("p.runTo(1100e6); return true;")
                up()
                self.page("p.runTo(1500e6); return true;")
                self.assertEqual(self.canvas(), pressed)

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

    def test_7_step_runs_to_the_next_frame_and_the_panel_keeps_a_whole_scale(self):
        with open(DEMO_ELF, "rb") as demo:
            self.open_file("vimbles.elf", demo.read())
        self.wait_for("p.image === 'vimbles.elf' && p.m._machine_frames() >= 1")
        self.page("p.setPaused(true); return true;")
        before = self.page("return p.m._machine_frames();")
        self.page("document.getElementById('step').click(); return true;")
        self.assertEqual(self.page("return p.m._machine_frames();"), before + 1)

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


if __name__ == "__main__":
    WEB_DIR, CONSOLE_EMU, DEMO_ELF = (os.path.abspath(a) for a in sys.argv[1:4])
    unittest.main(argv=sys.argv[:1], verbosity=2)
