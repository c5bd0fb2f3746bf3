#!/usr/bin/env python3
"""The image service stand-in: a POST to the upload path stores the request's
raw bytes (request line, headers, body) in a numbered file of the run's
folder and answers the configured status and body; by default 200 and the one
line "http://<web host>/img/<n>.jpg" without a line break.

usage: image_service.py --folder DIR [--port N] [--scenario INI] [options]

Options (or the scenario's [IMAGE_SERVICE] keys of the same names):
  --status N            the answer's status (200; 404 and 500 as faults)
  --body TEXT           the answer's body instead of the link (UTF-8)
  --fault KIND          two-lines | large (a 1 MiB reply) | delay | close-after-headers |
                        random (see below)
  --delay-seconds S     how long the delay fault waits before answering (20)
  --seed N              the random fault's seed (1)
  --stall-seconds S     how long the random fault's stalls wait (32: beyond
                        the client's 30 s for a whole upload)
  --short-wait S        how long a body shorter than its Content-Length is
                        waited for before it is answered 400 (5)
  --upload-path PATH    the path that takes uploads (/img/upload)
  --web-host HOST       the host named in the link (127.0.0.1:<port>)

Loopback only; a request is capped at 8 MiB; files are named by number only.
An upload without a boundary, with a part header over 4 KiB or over the cap is
answered 400 and stored as received.

The random fault stores each upload as usual and answers it with one of
these, drawn from a seeded generator in the order the uploads arrive, each
kind once in every eight answers: random bytes that are no HTTP at all; a
random status (000-999) with a random reason and body; 200 with a random
body; 200 with a body of 64 KiB to 256 KiB; a Content-Length above the bytes
sent, then the close; the connection closed without a byte, or inside the
status line; the link and a random body trickled over 0.1-3 s; a stall of --stall-seconds,
then the link. The same seed gives the same answers to the same uploads.
Random bodies mix random bytes with pieces a reply line must not smuggle
through: other schemes, NUL, CR, LF, '|', '&', '#', '%', lone GBK lead bytes."""

import argparse
import os
import random
import sys
import threading
import time

# Nothing is written beside the scripts.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import standin_http as web  # noqa: E402

WHAT = "image service"
FAULTS = ("", "two-lines", "large", "delay", "close-after-headers", "random")
RANDOM_KINDS = ("garbage", "status", "ok-bytes", "big", "short", "cut", "trickle", "stall")
# What a reply line must not carry into the share address unencoded.
PIECES = (b"http://", b"https://other.example/x.jpg", b"ftp://x/y", b"javascript:alert(1)", b"file:///etc/passwd",
          b"data:text/html,x", b"\x00", b"\r\n", b"\n", b"\r", b"|", b"&pics=", b"#", b"%", b"%00", b"%s%n",
          b"\xff", b"\x81", b"\xa1", b"<script>", b" ", b"\t", b"\"", b"'")


class Config:
    def __init__(self, args):
        section = web.load_section(args.scenario, "IMAGE_SERVICE")

        def pick(value, key, default):
            return value if value is not None else section.get(key, default)

        self.status = int(pick(args.status, "status", "200"))
        self.body = pick(args.body, "body", None)
        self.fault = pick(args.fault, "fault", "")
        self.delay = float(pick(args.delay_seconds, "delayseconds", "20"))
        self.short_wait = float(pick(args.short_wait, "shortwait", "5"))
        self.upload_path = pick(args.upload_path, "uploadpath", "/img/upload")
        self.web_host = pick(args.web_host, "webhost", "")
        self.seed = int(pick(args.seed, "seed", "1"))
        self.stall = float(pick(args.stall_seconds, "stallseconds", "32"))
        self.folder = os.path.abspath(args.folder)
        if self.fault not in FAULTS:
            raise SystemExit("image service: no fault %r (%s)" % (self.fault, ", ".join(FAULTS[1:])))
        if not 100 <= self.status <= 599:
            raise SystemExit("image service: a status of 100-599")


class Numbering:
    """File numbers of the run's folder, going on after those already there."""

    def __init__(self, folder):
        self.lock = threading.Lock()
        names = [n[:-5] for n in os.listdir(folder) if n.endswith(".http")]
        self.last = max([int(n) for n in names if n.isdigit()] + [0])

    def next(self):
        with self.lock:
            self.last += 1
            return self.last


class RandomAnswers:
    """The random fault's answers, drawn in the order the uploads arrive."""

    def __init__(self, seed, stall):
        self.lock = threading.Lock()
        self.rng = random.Random(seed)
        self.stall = stall
        self.deck = []

    def body(self, rng, most):
        out = bytearray()
        for _ in range(rng.randint(0, 24)):
            if rng.random() < 0.5:
                out += rng.choice(PIECES)
            else:
                out += bytes(rng.getrandbits(8) for _ in range(rng.randint(0, most // 24 + 1)))
        return bytes(out)

    def draw(self, link):
        """(kind, the answer's bytes, seconds before it, seconds it is
        trickled over); the bytes are sent and the connection closed."""
        with self.lock:
            if not self.deck:
                self.deck = list(RANDOM_KINDS)
                self.rng.shuffle(self.deck)
            kind = self.deck.pop()
            rng = random.Random(self.rng.getrandbits(64))
        wait, spread = 0.0, 0.0
        if kind == "garbage":
            data = bytes(rng.getrandbits(8) for _ in range(rng.randint(1, 4096)))
        elif kind == "status":
            body = self.body(rng, 2048)
            reason = bytes(rng.getrandbits(8) for _ in range(rng.randint(0, 40))).replace(b"\r\n", b"  ")
            data = b"HTTP/1.1 %03d %s\r\nContent-Length: %d\r\n\r\n%s" % (rng.randint(0, 999), reason, len(body),
                                                                           body)
        elif kind in ("ok-bytes", "trickle"):
            body = self.body(rng, 4096)
            if kind == "trickle":
                # The link first: a reply worth waiting for, coming slowly.
                body = link + b"\r\n" + body
                spread = rng.uniform(0.1, 3.0)
            data = b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n%s" % (len(body), body)
        elif kind == "big":
            body = self.body(rng, 4096)
            body += rng.randbytes(rng.randint(64 << 10, 256 << 10))
            data = b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n%s" % (len(body), body)
        elif kind == "short":
            body = self.body(rng, 1024)
            data = b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n%s" % (len(body) + rng.randint(1, 1 << 20), body)
        elif kind == "cut":
            data = b"HTTP/1.1 200 OK"[:rng.randint(0, 12)]
        else:
            data, wait = b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n%s" % (len(link), link), self.stall
        return kind, data, wait, spread


def answer_random(conn, answers, n, link):
    kind, data, wait, spread = answers.draw(link)
    web.log(WHAT, "%d: random %s, %d bytes%s" % (n, kind, len(data), ", after %.1f s" % wait if wait else
                                                  ", over %.1f s" % spread if spread else ""))
    time.sleep(wait)
    if not spread:
        web.send_all(conn, data)
        return
    pieces = max(1, min(len(data), 10))
    step = (len(data) + pieces - 1) // pieces
    for at in range(0, len(data), step):
        if not web.send_all(conn, data[at:at + step]):
            return
        time.sleep(spread / pieces)


def store(cfg, n, raw):
    # The name is the number: nothing of the request names a file.
    path = os.path.join(cfg.folder, "%d.http" % n)
    with open(path, "wb") as f:
        f.write(raw)
    return path


class Handler(web.socketserver.BaseRequestHandler):
    def handle(self):
        cfg, numbers = self.server.cfg, self.server.numbers
        conn = self.request
        fault = cfg.fault
        req = web.read_request(conn, cfg.short_wait, read_body=fault != "close-after-headers")
        if not req.raw:
            return  # a connection that sent nothing (a port probe)
        if not req.head_complete:
            n = numbers.next()
            store(cfg, n, req.raw)
            web.log(WHAT, "%d: refused (%s), %d bytes" % (n, req.error, len(req.raw)))
            web.reply(conn, 400, "Bad Request", b"bad request")
            return
        path = req.target.split(b"?", 1)[0]
        if req.method != "POST" or path != cfg.upload_path.encode("latin-1"):
            web.log(WHAT, "%s %r: not the upload path" % (req.method, req.target))
            web.reply(conn, 404, "Not Found", b"not found")
            return
        n = numbers.next()
        if fault == "close-after-headers":
            store(cfg, n, req.raw)
            web.log(WHAT, "%d: closed after the headers (fault)" % n)
            return
        store(cfg, n, req.raw)
        why = req.error
        if not why:
            boundary = web.boundary_of(req.header("content-type"))
            if boundary is None:
                why = "no boundary"
            else:
                why = web.parse_multipart(boundary, req.body).get("error", "")
        if why:
            web.log(WHAT, "%d: answered 400: %s (%d bytes)" % (n, why, len(req.raw)))
            web.reply(conn, 400, "Bad Request", why.encode("latin-1"))
            return
        host = cfg.web_host or "127.0.0.1:%d" % self.server.server_address[1]
        link = ("http://%s/img/%d.jpg" % (host, n)).encode("utf-8")
        if fault == "random":
            answer_random(conn, self.server.answers, n, link)
            return
        body = cfg.body.encode("utf-8") if cfg.body is not None else link
        if fault == "two-lines":
            body = body + b"\r\n" + body.replace(b".jpg", b"-2.jpg")
        elif fault == "large":
            body = body + b"x" * ((1 << 20) - len(body))
        elif fault == "delay":
            time.sleep(cfg.delay)
        reasons = {200: "OK", 404: "Not Found", 500: "Internal Server Error"}
        web.log(WHAT, "%d: stored %d bytes, answered %d (%d bytes)" % (n, len(req.raw), cfg.status, len(body)))
        web.reply(conn, cfg.status, reasons.get(cfg.status, "Status"), body)


def main(argv):
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--folder", required=True)
    p.add_argument("--port", type=int, default=8089)
    p.add_argument("--scenario")
    p.add_argument("--status")
    p.add_argument("--body")
    p.add_argument("--fault")
    p.add_argument("--delay-seconds")
    p.add_argument("--seed")
    p.add_argument("--stall-seconds")
    p.add_argument("--short-wait")
    p.add_argument("--upload-path")
    p.add_argument("--web-host")
    args = p.parse_args(argv)
    os.makedirs(args.folder, exist_ok=True)
    cfg = Config(args)
    server = web.LoopbackServer(args.port, Handler)
    server.cfg = cfg
    server.numbers = Numbering(cfg.folder)
    server.answers = RandomAnswers(cfg.seed, cfg.stall)
    return web.serve(server, WHAT)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
