#!/usr/bin/python3
"""The web build in headless Chromium against the local server: the offline and the online demo
scripts run in the page and must pass; a person's click and tap work, nothing plays before the
first click, a tapped figure is heard and is its own clip (OUT/drum-heard.wav), the browser's
language is the app's; each scene's frame in the page is compared with the window's frame of the
same state (web_scene_shots) within a tolerance; no frame decodes a picture; and the page's size, its first frame and its drawing times are measured and written to
OUT/figures.txt.

    web_test.py NATIVE_BUILD WEB_BUILD OUT

The server's certificate is trusted through a throw-away NSS database in a temporary HOME (made
with certutil), never by ignoring certificate errors."""

import base64
import http.server
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import wave

import numpy
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PAGE_FILES = ["vumplay.html", "vumplay.js", "vumplay.wasm", "vumplay.data"]
# A scene's frame matches when the pixels differ by at most this much on average (0-255, the
# largest channel difference of each pixel), and few differ by much: the page's text is drawn with
# another rasterizer, and animations are caught a frame or two apart.
MEAN_TOLERANCE = 6.0
FAR_TOLERANCE = 0.03  # share of pixels differing by more than 64

failures = []

# Wraps the audio output of SDL's Web Audio backend: after SDL has filled each block, counts it in
# window.vumBlocks, keeps the loudest block's RMS (first channel) in window.vumLoudest, and, while
# window.vumTake is an array, the block's first channel in it.
AUDIO_PROBE = """(() => {
  const node = Module.SDL2.audio.scriptProcessorNode;
  const fill = node.onaudioprocess;
  window.vumBlocks = 0;
  window.vumLoudest = 0;
  window.vumTake = null;
  node.onaudioprocess = (e) => {
    fill(e);
    const d = e.outputBuffer.getChannelData(0);
    ++window.vumBlocks;
    let sum = 0;
    for (let i = 0; i < d.length; ++i) sum += d[i] * d[i];
    window.vumLoudest = Math.max(window.vumLoudest, Math.sqrt(sum / d.length));
    if (window.vumTake) window.vumTake.push(Float32Array.from(d));
  };
})()"""
# The blocks taken, as base64 of 32-bit floats.
AUDIO_TAKEN = """(() => {
  const blocks = window.vumTake || [];
  const all = new Float32Array(blocks.reduce((n, b) => n + b.length, 0));
  let at = 0;
  for (const b of blocks) { all.set(b, at); at += b.length; }
  const bytes = new Uint8Array(all.buffer);
  let text = "";
  for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
  return btoa(text);
})()"""
AUDIO_STATE = "Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'"
# How alike a heard sound must be to its clip: the cosine of their band spectra and of their
# loudness over time (1 for the same shape), and how far apart their onsets may be.
SPECTRUM_LIKENESS = 0.9
ENVELOPE_LIKENESS = 0.9


def check(ok, what):
    print(("ok      " if ok else "FAILED  ") + what, flush=True)
    if not ok:
        failures.append(what)


def closed_port():
    """A loopback port nothing listens on: the offline runs' site address."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class HostileSite(http.server.BaseHTTPRequestHandler):
    """A site that answers the probe with a redirect (flood = False) or a flood past its cap."""

    flood = False
    asked = []

    def do_GET(self):
        self.asked.append(self.path)
        self.send_response(200 if self.flood else 302)
        self.send_header("Access-Control-Allow-Origin", "*")
        if not self.flood:
            self.send_header("Location", "/again")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        self.end_headers()
        chunk = b"x" * 65536
        try:
            for _ in range(64):  # 4 MiB, twice the probe's cap, without a declared length
                self.wfile.write(chunk)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def log_message(self, *args):
        pass


class FloodingSite(HostileSite):
    flood = True


def read_wav(path):
    """The first channel of a 16-bit WAV file as floats, and its rate."""
    with wave.open(path) as w:
        samples = numpy.frombuffer(w.readframes(w.getnframes()), dtype="<i2").reshape(-1, w.getnchannels())
        return samples[:, 0].astype(numpy.float64) / 32768, w.getframerate()


def write_wav(path, samples, rate):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(int(rate))
        w.writeframes((numpy.clip(samples, -1, 1) * 32767).astype("<i2").tobytes())


def sound_likeness(heard, heard_rate, clip, clip_rate):
    """How alike a heard sound is to a clip, from the onset of each: the cosine of their spectra in
    third-octave bands (50 Hz to 8 kHz) and of their loudness in 10 ms steps, over the clip's
    length. Loudness and rate do not matter; the pitch, timbre and shape over time do."""
    def from_onset(samples):
        loud = numpy.abs(samples)
        start = int(numpy.argmax(loud > 0.1 * loud.max())) if loud.max() > 0 else 0
        return samples[start:]

    heard = from_onset(numpy.asarray(heard, dtype=numpy.float64))
    clip = from_onset(clip)
    # The heard sound at the clip's rate, cut to the clip's length.
    times = numpy.arange(int(len(heard) * clip_rate / heard_rate)) / clip_rate
    heard = numpy.interp(times, numpy.arange(len(heard)) / heard_rate, heard)[:len(clip)]
    clip = clip[:len(heard)]
    if len(clip) < clip_rate // 10:
        return None

    def bands(samples):
        power = numpy.abs(numpy.fft.rfft(samples * numpy.hanning(len(samples)))) ** 2
        hz = numpy.fft.rfftfreq(len(samples), 1 / clip_rate)
        edges = 50 * 2 ** (numpy.arange(0, 23) / 3)
        return numpy.array([power[(hz >= lo) & (hz < hi)].sum() for lo, hi in zip(edges[:-1], edges[1:])]) ** 0.5

    def envelope(samples):
        step = clip_rate // 100
        return numpy.array([numpy.sqrt(numpy.mean(samples[i:i + step] ** 2)) for i in range(0, len(samples) - step, step)])

    def cosine(a, b):
        return float(numpy.dot(a, b) / (numpy.linalg.norm(a) * numpy.linalg.norm(b) or 1))

    return cosine(bands(heard), bands(clip)), cosine(envelope(heard), envelope(clip))


def demo_account():
    text = open(os.path.join(ROOT, "resources/Scripts/demo.txt")).read()
    field = "Platform/Canvas/LoginPanel/PanelLoginPanel/"
    user = re.search("^type " + field + "UserName (.*)$", text, re.M).group(1)
    password = re.search("^type " + field + "Password (.*)$", text, re.M).group(1)
    return user, password


class Server:
    def __init__(self, native, web, folder):
        self.binary = os.path.join(native, "server/vumserver")
        self.data = os.path.join(folder, "server")
        config = json.load(open(os.path.join(ROOT, "resources/Config/platform.json")))
        subprocess.run([self.binary, "init", "--data", self.data, "--token", config["appToken"]], check=True,
                       stdout=subprocess.DEVNULL)
        user, password = demo_account()
        subprocess.run([self.binary, "add-recovery2-account", "--data", self.data, "--user", user, "--answers",
                        "101,201,301"], input=password + "\n", text=True, check=True, stdout=subprocess.DEVNULL)
        self.log = open(os.path.join(folder, "server.log"), "w")
        self.process = subprocess.Popen([self.binary, "serve", "--data", self.data, "--https-port", "0",
                                         "--probe-port", "0", "--web", os.path.abspath(web)],
                                        stdout=self.log, stderr=subprocess.STDOUT)
        listening = os.path.join(self.data, "listening.json")
        for _ in range(100):
            if os.path.exists(listening) and os.path.getsize(listening) > 0:
                break
            if self.process.poll() is not None:
                raise RuntimeError("the server did not start; see " + self.log.name)
            time.sleep(0.1)
        ports = json.load(open(listening))
        self.https_port = ports["https_port"]
        self.probe_port = ports["probe_port"]
        self.certificate = os.path.join(self.data, "server.crt")

    def stop(self):
        self.process.terminate()
        self.process.wait(20)
        self.log.close()


def trusting_home(folder, certificate):
    """A HOME whose NSS database trusts the server's certificate, for Chromium alone."""
    home = os.path.join(folder, "home")
    nss = os.path.join(home, ".pki/nssdb")
    os.makedirs(nss)
    subprocess.run(["certutil", "-N", "--empty-password", "-d", "sql:" + nss], check=True)
    subprocess.run(["certutil", "-A", "-d", "sql:" + nss, "-t", "C,,", "-n", "vumplay-local-server", "-i",
                    certificate], check=True)
    return home


def run_page(home, url, seconds, on_console=None, profile=None):
    """Opens the page in a fresh profile (or the one given) and waits for its script to end;
    returns the console. The browser is killed at the end."""
    browser = Browser(home, profile=profile)
    try:
        browser.open(url)
        end = time.monotonic() + seconds
        seen = 0
        while time.monotonic() < end:
            browser.pump(0.05)
            for line in browser.console[seen:]:
                if on_console:
                    on_console(browser, line)
            seen = len(browser.console)
            if any("script ended with exit code" in line for line in browser.console):
                break
        return browser.console, browser.errors
    finally:
        browser.close(kill=True)


def exit_code(console):
    for line in console:
        m = re.search(r"script ended with exit code (\d+)", line)
        if m:
            return int(m.group(1))
    return None


def difference(a_path, b_path):
    a = numpy.asarray(Image.open(a_path).convert("RGB"), dtype=numpy.int16)
    b = numpy.asarray(Image.open(b_path).convert("RGB"), dtype=numpy.int16)
    if a.shape != b.shape:
        return None
    per_pixel = numpy.abs(a - b).max(axis=2)
    return float(per_pixel.mean()), float((per_pixel > 64).mean())


def person_in_page(home, page, offline, native, out):
    # A person in the page: a mouse click on the menu's sound-object button (the page's first
    # gesture, which lets its sound start), a click on the drum, whose sound is taken where it
    # leaves for the speakers, then a finger's tap on the scene's back button. The browser
    # prefers Spanish.
    browser = Browser(home, ["--accept-lang=es-ES", "--autoplay-policy=document-user-activation-required"])
    try:
        browser.open(page + "?" + offline)
        menu = browser.wait_for_console("Scene 1 laid out", 30)
        browser.pump(1)
        probed = browser.evaluate("Module.SDL2 && Module.SDL2.audio ? (%s, true) : false" % AUDIO_PROBE)
        browser.pump(1)
        before = browser.evaluate(AUDIO_STATE)
        heard_before = browser.evaluate("[window.vumBlocks, Module.SDL2.audioContext.currentTime]")
        browser.click(360, 360)
        clicked = browser.wait_for_console("Scene 2 laid out", 10)
        browser.pump(1)
        after = browser.evaluate(AUDIO_STATE)
        browser.evaluate("window.vumLoudest = 0")
        browser.pump(1)
        quiet = browser.evaluate("window.vumLoudest")
        browser.evaluate("window.vumLoudest = 0; window.vumTake = []")
        browser.click(240, 215)
        browser.pump(1.5)
        drum = browser.evaluate("window.vumLoudest")
        taken = numpy.frombuffer(base64.b64decode(browser.evaluate(AUDIO_TAKEN) or ""), dtype=numpy.float32)
        rate = browser.evaluate("Module.SDL2.audioContext.sampleRate")
        browser.tap(56, 56)
        tapped = browser.wait_for_console("Back to the menu", 10)
    finally:
        browser.close()
    check(menu and clicked, "a mouse click in the page opens the sound-object scene")
    check(before == "suspended" and after == "running",
          "the page's sound is held until the first click, then runs (%s, then %s)" % (before, after))
    check(probed and heard_before == [0, 0],
          "nothing plays before the first click (blocks played, seconds of the audio clock: %s)" % heard_before)
    check(quiet is not None and drum is not None and quiet < 0.001 and drum > 0.02,
          "the drum's sound reaches the page's audio output (loudest block RMS %s before the tap, %s after)" %
          (quiet, drum))
    write_wav(os.path.join(out, "drum-heard.wav"), taken, rate or 48000)
    clip = os.path.join(native, "app/resources/Sounds/Drum_normal.wav")
    likeness = sound_likeness(taken, rate, *read_wav(clip)) if rate and taken.size else None
    check(likeness is not None and likeness[0] >= SPECTRUM_LIKENESS and likeness[1] >= ENVELOPE_LIKENESS,
          "the tapped drum plays its clip (against %s: spectrum %s, loudness over time %s)" % (
              os.path.basename(clip), *(("%.3f" % v for v in likeness) if likeness else ("-", "-"))))
    check(menu and clicked and tapped, "a finger's tap in the page goes back to the menu")
    check(any("the app's language: ES" in line for line in browser.console),
          "the app takes the browser's language (Spanish)")


def main():
    native, web, out = sys.argv[1:4]
    os.makedirs(out, exist_ok=True)
    folder = tempfile.mkdtemp(prefix="vumplay-web-test-")
    figures = []
    server = Server(native, web, folder)
    try:
        home = trusting_home(folder, server.certificate)
        page = "https://127.0.0.1:%d/play/" % server.https_port
        offline = "site-url=http://127.0.0.1:%d" % closed_port()
        online = "site-url=http://127.0.0.1:%d" % server.probe_port

        size = sum(os.path.getsize(os.path.join(web, f)) for f in PAGE_FILES)
        figures.append("download: %.1f MB (%s)" % (size / 1e6, ", ".join(
            "%s %.2f MB" % (f, os.path.getsize(os.path.join(web, f)) / 1e6) for f in PAGE_FILES)))
        check(size < 10e6, "the page, its script, wasm and data are under 10 MB (%.1f MB)" % (size / 1e6))

        started = time.monotonic()
        profile = os.path.join(home, "kept-profile")
        console, errors = run_page(home, page + "?" + offline + "&script=demo-offline", 180, profile=profile)
        check(exit_code(console) == 0 and not errors,
              "the offline demo passes in the page (exit code %s, %.0f s)" % (exit_code(console),
                                                                            time.monotonic() - started))
        first = [line for line in console if "first frame presented" in line]
        figures.extend(first[:1])
        check(any("the app's language: EN" in line for line in console), "the app takes the browser's language (English)")
        # The browser was killed after the demo: what the app wrote is in the page's IndexedDB
        # when the page opens again (the terms cache, the offline sessions of the default player).
        stored = any("No cache found" in line for line in console)
        browser = Browser(home, profile=profile)
        try:
            browser.open(page + "?" + offline)
            reopened = browser.wait_for_console("Scene 1 laid out", 30)
        finally:
            browser.close(kill=True)
        check(stored and reopened and not any("No cache found" in line for line in browser.console),
              "the page's files outlive a killed browser (found again when the page reopens)")

        started = time.monotonic()
        console, errors = run_page(home, page + "?" + online + "&script=demo", 180)
        check(exit_code(console) == 0 and not errors,
              "the online demo passes in the page (exit code %s, %.0f s)" % (exit_code(console),
                                                                           time.monotonic() - started))
        for expected in ["Internet connection found!", "initialized in online mode", "Successful login",
                         "Sessions report confirmed"]:
            check(any(expected in line for line in console), "the online demo's log has: " + expected)
        if failures:
            open(os.path.join(out, "online-console.txt"), "w").write("\n".join(console) + "\n")

        # A hostile site: a redirect answer is a working connection, yet nothing follows it; a
        # flood ends at the probe's cap with the warning naming it.
        hostile = [http.server.ThreadingHTTPServer(("127.0.0.1", 0), kind) for kind in (HostileSite, FloodingSite)]
        for site in hostile:
            threading.Thread(target=site.serve_forever, daemon=True).start()
        redirecting, flooding = ("http://127.0.0.1:%d" % site.server_address[1] for site in hostile)
        try:
            browser = Browser(home)
            try:
                browser.open(page + "?site-url=" + redirecting)
                found = browser.wait_for_console("Internet connection found!", 20)
            finally:
                browser.close()
            check(found and "/again" not in HostileSite.asked,
                  "a redirect answer to the probe is a working connection in the page, and is not followed")
            browser = Browser(home)
            try:
                browser.open(page + "?site-url=" + flooding)
                capped = browser.wait_for_console("Reply longer than its cap of", 20)
                browser.pump(1)
            finally:
                browser.close()
            check(capped and any("maxProbeBytes" in line for line in browser.console) and
                  not any("Internet connection found!" in line for line in browser.console),
                  "a flood from the probe's site fails at the cap, with the warning naming it")
        finally:
            for site in hostile:
                site.shutdown()

        person_in_page(home, page, offline, native, out)

        scenes = os.path.join(ROOT, "resources/Scripts/scenes.txt")
        native_shots = os.path.join(out, "native")
        subprocess.run([os.path.join(native, "tests/web/web_scene_shots"), scenes, native_shots, "--" + offline.split("=")[0],
                        offline.split("=")[1], "--development-url", page.rstrip("/").rsplit("/", 1)[0] +
                        "/wsmobile/v1", "--server", "Development"], check=True, stdout=subprocess.DEVNULL)
        # The page is captured as the wait that follows each screenshot line begins.
        shots = {}
        lines = open(scenes).read().split("\n")
        for number, line in enumerate(lines, 1):
            if line.startswith("# screenshot "):
                shots[number + 1] = line[len("# screenshot "):]
        page_shots = os.path.join(out, "page")
        os.makedirs(page_shots, exist_ok=True)

        def capture(browser, line):
            m = re.search(r"script\s+line (\d+): wait", line)
            if m and int(m.group(1)) in shots:
                browser.screenshot(os.path.join(page_shots, shots[int(m.group(1))] + ".png"))

        console, errors = run_page(home, page + "?" + offline + "&script=scenes&draw-times", 120, capture)
        check(exit_code(console) == 0 and not errors, "the scenes script passes in the page")
        figures.extend(line for line in console if "drawn in" in line)
        # Every frame over its budget or that decoded a picture has a line of its own. How long
        # frames take is a figure for the README (figures.txt), not a pass or fail: a busy machine's
        # timing says nothing about the page. That no frame decodes a picture is the page's own doing.
        decoding = [line for line in console if re.search(r"pictures decoded in it: [1-9]", line)]
        check(not decoding, "no frame of the scenes decodes a picture (%s)" % ("; ".join(decoding) or "none did"))
        for name in shots.values():
            got = os.path.join(page_shots, name + ".png")
            want = os.path.join(native_shots, name + ".png")
            diff = difference(got, want) if os.path.exists(got) else None
            check(diff is not None and diff[0] <= MEAN_TOLERANCE and diff[1] <= FAR_TOLERANCE,
                  "the page's %s frame matches the window's (%s)" % (
                      name, "mean difference %.2f, %.1f %% far off" % (diff[0], diff[1] * 100) if diff else
                      "no picture"))
        open(os.path.join(out, "figures.txt"), "w").write("\n".join(figures) + "\n")
        print("\n".join(figures))
    finally:
        server.stop()
        shutil.rmtree(folder, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
