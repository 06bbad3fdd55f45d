#!/usr/bin/python3
"""The browser build's own backends in headless Chromium: the test page of tests/web/client (built
by scripts/web into WEB_BUILD/client-tests) runs against a loopback stand-in server, which serves
the page and answers its requests as the cases need (statuses, long replies, redirects, requests
it never answers, noting when the page drops their connection). The page prints a line a check;
this fails when one failed or the page did not finish.

    client_test.py WEB_BUILD
"""

import http.server
import os
import select
import shutil
import socket
import sys
import tempfile
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser  # noqa: E402

PAGE = {"/": ("web_client_tests.html", "text/html"), "/web_client_tests.js": ("web_client_tests.js", "text/javascript"),
        "/web_client_tests.wasm": ("web_client_tests.wasm", "application/wasm")}


class StandIn(http.server.BaseHTTPRequestHandler):
    folder = ""
    # What happened to the requests that carry an id: "open", "closed", "asked".
    seen = {}

    def reply(self, status, body, declared=True, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        if declared:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        try:
            for at in range(0, len(body), 16384):
                self.wfile.write(body[at:at + 16384])
                self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError):
            pass

    def hold(self, id):
        """Answers nothing, and notes when the page closes the connection (20 s at most)."""
        self.seen[id] = "open"
        end = time.monotonic() + 20
        while time.monotonic() < end:
            readable, _, _ = select.select([self.connection], [], [], 0.05)
            if not readable:
                continue
            try:
                gone = self.connection.recv(1, socket.MSG_PEEK) == b""
            except OSError:
                gone = True
            if gone:
                self.seen[id] = "closed"
                return
            time.sleep(0.05)

    def do_GET(self):
        url = urllib.parse.urlparse(self.path)
        query = dict(urllib.parse.parse_qsl(url.query))
        id = query.get("id", "")
        if url.path in PAGE:
            name, kind = PAGE[url.path]
            self.reply(200, open(os.path.join(self.folder, name), "rb").read(), headers=[("Content-Type", kind)])
        elif url.path == "/echo":
            self.reply(200, self.headers.get("X-Probe", "").encode() + b"\0\xff end")
        elif url.path == "/missing":
            self.reply(404, b"missing")
        elif url.path == "/bytes":
            self.reply(200, b"a" * int(query["n"]), declared=query.get("declared") == "1")
        elif url.path == "/redirect":
            self.reply(302, b"", headers=[("Location", "/target?id=" + id)])
        elif url.path == "/target":
            self.seen[id] = "asked"
            self.reply(200, b"target")
        elif url.path == "/hang":
            self.hold(id)
        elif url.path == "/seen":
            self.reply(200, self.seen.get(id, "none").encode())
        else:
            self.reply(404, b"")

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        self.reply(200, self.headers.get("Content-Type", "").encode() + b"\n" + body)

    def log_message(self, *args):
        pass


def main():
    StandIn.folder = os.path.join(sys.argv[1], "client-tests")
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), StandIn)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    home = tempfile.mkdtemp(prefix="vumplay-client-test-")
    browser = Browser(home)
    finished = False
    try:
        browser.open("http://127.0.0.1:%d/" % server.server_address[1])
        finished = browser.wait_for_console("client tests:", 90)
    finally:
        browser.close(kill=True)
        server.shutdown()
        shutil.rmtree(home, ignore_errors=True)
    for line in browser.console:
        print(line, flush=True)
    for error in browser.errors:
        print("page error: " + error)
    passed = finished and any(line == "client tests: 0 failed" for line in browser.console) and not browser.errors
    if not finished:
        print("FAILED  the client tests' page did not finish")
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
