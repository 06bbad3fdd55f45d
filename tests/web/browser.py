"""Headless Chromium driven over its DevTools protocol: open a page, read its console, take
screenshots. The browser runs with a profile of its own (a temporary HOME, so the NSS database
that trusts the local server's certificate is a throw-away one too)."""

import base64
import json
import os
import subprocess
import tempfile
import time
import urllib.request

import websocket


class Browser:
    def __init__(self, home, extra_args=(), profile=None):
        """A fresh profile, or the given one again (what the page stored there stays)."""
        self.home = home
        self.profile = profile or tempfile.mkdtemp(prefix="chromium-", dir=home)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        if os.path.exists(port_file):
            os.remove(port_file)
        env = dict(os.environ, HOME=home)
        self.process = subprocess.Popen(
            ["chromium", "--headless=new", "--no-sandbox", "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
             "--remote-debugging-port=0", "--remote-debugging-address=127.0.0.1", "--user-data-dir=" + self.profile,
             "--window-size=1280,720", "--hide-scrollbars", "--no-first-run", "--mute-audio", *extra_args,
             "about:blank"],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 30
        while not (os.path.exists(port_file) and os.path.getsize(port_file) > 0):
            if time.monotonic() > deadline or self.process.poll() is not None:
                raise RuntimeError("chromium did not start its DevTools endpoint")
            time.sleep(0.1)
        port = open(port_file).read().split()[0]
        targets = json.load(urllib.request.urlopen("http://127.0.0.1:%s/json/list" % port, timeout=10))
        page = next(t for t in targets if t["type"] == "page")
        self.socket = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=30, suppress_origin=True)
        self.next_id = 0
        self.console = []
        self.errors = []
        self.call("Runtime.enable")
        self.call("Page.enable")
        # The page's viewport is the app's frame, so a screenshot is the frame pixel for pixel.
        self.call("Emulation.setDeviceMetricsOverride", width=1280, height=720, deviceScaleFactor=1, mobile=False)

    def close(self, kill=False):
        try:
            self.socket.close()
        finally:
            if kill:
                self.process.kill()
            else:
                self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def _take(self, message):
        method = message.get("method")
        params = message.get("params", {})
        if method == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in params.get("args", []))
            self.console.append(text)
        elif method == "Runtime.exceptionThrown":
            details = params.get("exceptionDetails", {})
            self.errors.append(details.get("exception", {}).get("description") or details.get("text", ""))

    def call(self, method, **params):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            self._take(message)

    def pump(self, seconds):
        """Reads the page's events for that long."""
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            self.socket.settimeout(left)
            try:
                self._take(json.loads(self.socket.recv()))
            except websocket.WebSocketTimeoutException:
                return
            finally:
                self.socket.settimeout(30)

    def wait_for_console(self, text, seconds):
        """True once a console line holds the text; False after that many seconds."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if any(text in line for line in self.console):
                return True
            self.pump(min(0.2, max(0.01, end - time.monotonic())))
        return any(text in line for line in self.console)

    def open(self, url):
        self.call("Page.navigate", url=url)

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True)
        return result.get("result", {}).get("value")

    def click(self, x, y):
        """A mouse click at a point of the page (pixels from its top-left)."""
        for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)
            self.pump(0.05)

    def tap(self, x, y):
        """A finger's tap at a point of the page."""
        self.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
        self.pump(0.05)
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
        self.pump(0.05)

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))
