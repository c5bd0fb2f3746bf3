#!/usr/bin/env python3
"""The share page stand-in: a GET on any path records the path and the query,
each parameter percent-decoded to bytes, as one JSON line per request in
<folder>/share.jsonl, and answers a small page.

usage: share_page.py --folder DIR [--port N] [--names a,b,...]

A query that is not percent-encoded byte by byte is recorded as malformed
with its reasons: a raw byte above 0x7f, a raw byte outside the unreserved
set (letters, digits, '-', '.', '_', '~') inside a value, a '%' not followed
by two hex digits, a piece without '=', or a name that is not one of --names
(by default the share page's: url, showcount, desc, summary, title, site,
pics) or comes twice - which is what a raw '&' inside a value makes. A query
over 8 KiB is answered 414. Loopback only."""

import argparse
import json
import os
import sys
import threading

# Nothing is written beside the scripts.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import standin_http as web  # noqa: E402

WHAT = "share page"
MAX_QUERY = 8 << 10
UNRESERVED = set(b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~")
HEX = set(b"0123456789abcdefABCDEF")
PAGE = b"<html><head><meta charset=\"utf-8\"><title>share</title></head><body>shared</body></html>"


def decode(raw, reasons, what):
    """Percent-decodes bytes; notes in reasons what is not encoded byte by byte."""
    out = bytearray()
    i = 0
    while i < len(raw):
        c = raw[i]
        if c == 0x25:  # '%'
            if i + 2 < len(raw) and raw[i + 1] in HEX and raw[i + 2] in HEX:
                out.append(int(raw[i + 1:i + 3], 16))
                i += 3
                continue
            reasons.append("%s: a '%%' without two hex digits" % what)
        elif c > 0x7F:
            reasons.append("%s: a raw byte 0x%02x" % (what, c))
        elif c not in UNRESERVED:
            reasons.append("%s: a raw %r" % (what, chr(c)))
        out.append(c)
        i += 1
    return bytes(out)


def record(path, query, names):
    reasons = []
    params = []
    seen = set()
    if query:
        for piece in query.split(b"&"):
            name, sep, value = piece.partition(b"=")
            if not sep:
                reasons.append("a piece without '=': %s" % piece[:40].decode("latin-1"))
            name_text = name.decode("latin-1")
            if names and name_text not in names:
                reasons.append("no parameter %r" % name_text[:40])
            if name_text in seen:
                reasons.append("%r twice" % name_text[:40])
            seen.add(name_text)
            data = decode(value, reasons, name_text[:40])
            params.append({"name": name_text, "hex": data.hex(), "gbk": data.decode("gbk", "replace")})
    return {
        "path_hex": decode(path, [], "path").hex(),
        "path": path.decode("latin-1"),
        "query": query.decode("latin-1"),
        "params": params,
        "malformed": bool(reasons),
        "reasons": reasons,
    }


class Handler(web.socketserver.BaseRequestHandler):
    def handle(self):
        conn = self.request
        req = web.read_request(conn, 5, read_body=False)
        if not req.head_complete:
            web.reply(conn, 400, "Bad Request", b"bad request")
            return
        path, _, query = req.target.partition(b"?")
        if len(query) > MAX_QUERY:
            self.server.write({"path": path[:256].decode("latin-1"), "status": 414, "query_bytes": len(query)})
            web.reply(conn, 414, "URI Too Long", b"query too long")
            return
        if req.method != "GET":
            web.reply(conn, 405, "Method Not Allowed", b"GET only")
            return
        line = record(path, query, self.server.names)
        line["status"] = 200
        self.server.write(line)
        web.reply(conn, 200, "OK", PAGE, b"text/html; charset=utf-8")


def main(argv):
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--folder", required=True)
    p.add_argument("--port", type=int, default=8090)
    p.add_argument("--names", default="url,showcount,desc,summary,title,site,pics")
    args = p.parse_args(argv)
    os.makedirs(args.folder, exist_ok=True)
    server = web.LoopbackServer(args.port, Handler)
    server.names = set(n for n in args.names.split(",") if n)
    lock = threading.Lock()
    out_path = os.path.join(os.path.abspath(args.folder), "share.jsonl")

    def write(obj):
        with lock, open(out_path, "a", encoding="ascii") as f:
            f.write(json.dumps(obj, ensure_ascii=True) + "\n")

    server.write = write
    return web.serve(server, WHAT)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
