"""Headless chromium driven through its DevTools protocol over a pipe
(--remote-debugging-pipe: commands on the browser's fd 3, replies and events
on its fd 4, each message a JSON text ended by a NUL byte), and a small
static web server for the pages it opens."""

import functools
import http.server
import json
import os
import shutil
import subprocess
import tempfile
import threading


def find_chromium():
    """The browser named by $CHROMIUM, else chromium on the PATH."""
    path = os.environ.get("CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")
    if not path:
        raise RuntimeError("chromium not found: install it or set CHROMIUM")
    return path


class DevToolsError(RuntimeError):
    pass


class Browser:
    """One headless chromium with a fresh profile, and one page in it."""

    def __init__(self, timeout=60):
        self.timeout = timeout
        self.profile = tempfile.TemporaryDirectory(prefix="chromium-")
        commands_read, self._commands = os.pipe()
        self._replies, replies_write = os.pipe()

        def pipes_as_3_and_4():
            # Through copies above 4, so that neither lands on the other and
            # both lose close-on-exec.
            high = os.dup(commands_read), os.dup(replies_write)
            os.dup2(high[0], 3)
            os.dup2(high[1], 4)

        flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--user-data-dir=" + self.profile.name, "--remote-debugging-pipe"]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")  # chromium's sandbox refuses to run as root
        self.process = subprocess.Popen([find_chromium(), *flags, "about:blank"],
                                        preexec_fn=pipes_as_3_and_4, close_fds=False,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(commands_read)
        os.close(replies_write)
        self._next_id = 0
        self._buffer = b""
        self.events = []
        target = self.call("Target.createTarget", url="about:blank")["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        for domain in ("Page", "Runtime"):
            self.page(domain + ".enable")

    def close(self):
        try:
            self.call("Browser.close")
        except (DevToolsError, OSError):
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self._commands)
        os.close(self._replies)
        self.profile.cleanup()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _receive(self):
        while b"\0" not in self._buffer:
            chunk = os.read(self._replies, 1 << 16)
            if not chunk:
                raise DevToolsError("chromium closed its DevTools pipe")
            self._buffer += chunk
        message, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, session=None, **params):
        """Sends one command and returns its result; events that arrive
        meanwhile are kept in self.events."""
        self._next_id += 1
        command = {"id": self._next_id, "method": method, "params": params}
        if session:
            command["sessionId"] = session
        os.write(self._commands, json.dumps(command).encode() + b"\0")
        while True:
            message = self._receive()
            if message.get("id") == self._next_id:
                if "error" in message:
                    raise DevToolsError(f"{method}: {message['error'].get('message')}")
                return message.get("result", {})
            self.events.append(message)

    def page(self, method, **params):
        """A command to the page's session."""
        return self.call(method, session=self.session, **params)

    def wait_event(self, method):
        """Waits for an event of the page's session (one already received
        counts) and returns its parameters."""
        while True:
            for i, event in enumerate(self.events):
                if event.get("method") == method:
                    del self.events[i]
                    return event.get("params", {})
            self.events.append(self._receive())

    def evaluate(self, expression):
        """The value of a JavaScript expression in the page, promises
        awaited; a thrown exception becomes a DevToolsError."""
        reply = self.page("Runtime.evaluate", expression=expression, awaitPromise=True,
                          returnByValue=True, timeout=self.timeout * 1000)
        if "exceptionDetails" in reply:
            details = reply["exceptionDetails"]
            text = details.get("exception", {}).get("description") or details.get("text")
            raise DevToolsError(f"{expression}: {text}")
        return reply["result"].get("value")

    def navigate(self, url):
        self.events.clear()
        self.page("Page.navigate", url=url)
        self.wait_event("Page.loadEventFired")

    def key(self, code, key, key_code, down, modifiers=0):
        """A key going down or up, as the keyboard would send it; modifiers
        as DevTools counts them (Alt 1, Ctrl 2, Meta 4, Shift 8)."""
        self.page("Input.dispatchKeyEvent", type="keyDown" if down else "keyUp", code=code,
                  key=key, windowsVirtualKeyCode=key_code, modifiers=modifiers)

    def tap_key(self, code, key, key_code, modifiers=0):
        self.key(code, key, key_code, True, modifiers)
        self.key(code, key, key_code, False, modifiers)

    def touch(self, kind, points):
        """A touch event: kind "Start", "Move" or "End", points [(x, y)]."""
        self.page("Input.dispatchTouchEvent", type="touch" + kind,
                  touchPoints=[{"x": x, "y": y} for x, y in points])

    def emulate(self, width, height, touch):
        """A viewport of width x height CSS pixels, a phone's with touch."""
        self.page("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1,
                  mobile=touch)
        self.page("Emulation.setTouchEmulationEnabled", enabled=touch, maxTouchPoints=5 if touch else 1)

    def set_files(self, selector, paths):
        """Chooses files in a file input, as the file dialog would."""
        root = self.page("DOM.getDocument")["root"]["nodeId"]
        node = self.page("DOM.querySelector", nodeId=root, selector=selector)["nodeId"]
        self.page("DOM.setFileInputFiles", nodeId=node, files=[os.path.abspath(p) for p in paths])


class StaticServer:
    """Serves a directory on 127.0.0.1 at a free port, in a thread."""

    class _Handler(http.server.SimpleHTTPRequestHandler):
        extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                          ".wasm": "application/wasm", ".js": "text/javascript"}

        def log_message(self, *args):
            pass

    def __init__(self, directory):
        handler = functools.partial(self._Handler, directory=directory)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = f"http://127.0.0.1:{self.server.server_port}/"
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
