"""What the web stand-in services share: a loopback-only listener, reading one
raw HTTP request with caps and a wait, the multipart reading of an upload, and
the scenario sections that configure the services. Standard library only."""

import configparser
import socket
import socketserver
import sys

MAX_REQUEST = 8 << 20  # a whole request, head and body
MAX_HEAD = 64 << 10  # the request line and headers
MAX_PART_HEADER = 4 << 10


class RawRequest:
    """One request as it came: its bytes, and what was read of them."""

    def __init__(self):
        self.raw = b""  # every byte received, as received
        self.head_complete = False
        self.method = ""
        self.target = b""
        self.headers = []  # (lower-case name, value bytes)
        self.body = b""
        self.announced = None  # Content-Length, or None
        self.error = ""  # why the request could not be read whole

    def header(self, name):
        for key, value in self.headers:
            if key == name:
                return value
        return None


def parse_head(head):
    """The request line and headers of a head block (without its blank line):
    (method, target, headers), or None when it is not one."""
    lines = head.split(b"\r\n")
    parts = lines[0].split(b" ")
    if len(parts) != 3 or not parts[2].startswith(b"HTTP/"):
        return None
    headers = []
    for line in lines[1:]:
        name, sep, value = line.partition(b":")
        if not sep or not name or name != name.strip():
            return None
        headers.append((name.decode("latin-1").lower(), value.strip()))
    return parts[0].decode("latin-1"), parts[1], headers


def read_request(conn, body_wait, read_body=True):
    """Reads one request from a connected socket: the head (at most MAX_HEAD),
    then, when asked, the body up to its Content-Length (the whole request at
    most MAX_REQUEST, one chunk more shows it was longer), waiting at most
    body_wait seconds for bytes that do not come. Never raises for what the
    peer sends."""
    req = RawRequest()
    conn.settimeout(body_wait)
    end = -1
    while end < 0:
        if len(req.raw) > MAX_HEAD:
            req.error = "head too long"
            return req
        try:
            chunk = conn.recv(65536)
        except (socket.timeout, OSError):
            chunk = b""
        if not chunk:
            req.error = "the head ended early"
            return req
        req.raw += chunk
        end = req.raw.find(b"\r\n\r\n")
    parsed = parse_head(req.raw[:end])
    if parsed is None:
        req.error = "not a request"
        return req
    req.method, req.target, req.headers = parsed
    req.head_complete = True
    length = req.header("content-length")
    if length is not None:
        if not length.isdigit() or len(length) > 12:
            req.error = "a Content-Length that is no number"
            return req
        req.announced = int(length)
    if not read_body:
        req.body = req.raw[end + 4:]
        return req
    # A client that waits for leave to send its body is given it at once.
    expect = req.header("expect")
    if expect is not None and expect.lower() == b"100-continue":
        send_all(conn, b"HTTP/1.1 100 Continue\r\n\r\n")
    want = end + 4 + (req.announced or 0)
    # body_wait is the longest silence taken before the body counts as short.
    conn.settimeout(body_wait)
    while len(req.raw) < want and len(req.raw) <= MAX_REQUEST:
        try:
            chunk = conn.recv(min(65536, want - len(req.raw)))
        except (socket.timeout, OSError):
            break
        if not chunk:
            break
        req.raw += chunk
    req.body = req.raw[end + 4:]
    if len(req.raw) > MAX_REQUEST:
        req.error = "longer than the cap of 8 MiB"
    elif req.announced is not None and len(req.body) < req.announced:
        req.error = "a body shorter than its Content-Length"
    return req


def boundary_of(content_type):
    """The boundary of a multipart/form-data Content-Type (bytes), or None."""
    if content_type is None:
        return None
    kind, _, params = content_type.partition(b";")
    if kind.strip().lower() != b"multipart/form-data":
        return None
    for param in params.split(b";"):
        name, sep, value = param.strip().partition(b"=")
        if sep and name.strip().lower() == b"boundary":
            value = value.strip()
            if len(value) >= 2 and value[:1] == b'"' and value[-1:] == b'"':
                value = value[1:-1]
            return value or None
    return None


def parse_multipart(boundary, body):
    """The first part of a multipart body: a dict with the part headers, the
    file bytes and the trailer (from the line end before the next delimiter
    to the body's end), or an "error" key naming what is wrong."""
    delim = b"--" + boundary
    if not body.startswith(delim + b"\r\n"):
        return {"error": "the body does not open with the boundary"}
    start = len(delim) + 2
    header_end = body.find(b"\r\n\r\n", start, start + MAX_PART_HEADER + 4)
    if header_end < 0:
        if body.find(b"\r\n\r\n", start) >= 0:
            return {"error": "a part header over 4 KiB"}
        return {"error": "the part header does not end"}
    headers = body[start:header_end].split(b"\r\n")
    data_start = header_end + 4
    data_end = body.find(b"\r\n" + delim, data_start)
    if data_end < 0:
        return {"error": "no delimiter after the file", "part_headers": headers}
    return {
        "part_headers": headers,
        "file": body[data_start:data_end],
        "trailer": body[data_end:],
        "closed": body.rstrip(b"\r\n").endswith(delim + b"--"),
    }


def load_section(path, section):
    """The keys of a scenario section as a dict of str (empty when there is
    none); the file is UTF-8, whole-line comments with ';' or '#'."""
    if not path:
        return {}
    parser = configparser.RawConfigParser(strict=False, comment_prefixes=(";", "#"),
                                          inline_comment_prefixes=None)
    parser.optionxform = str.lower
    with open(path, encoding="utf-8") as f:
        parser.read_file(f)
    for name in parser.sections():
        if name.lower() == section.lower():
            return dict(parser.items(name))
    return {}


class LoopbackServer(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
    daemon_threads = True

    def __init__(self, port, handler):
        # Loopback only, whatever the caller asks.
        super().__init__(("127.0.0.1", port), handler)


def serve(server, what):
    print("%s: listening on 127.0.0.1:%d" % (what, server.server_address[1]), flush=True)
    try:
        server.serve_forever(poll_interval=0.2)
    except KeyboardInterrupt:
        pass
    server.server_close()
    return 0


def send_all(conn, data):
    try:
        conn.sendall(data)
        return True
    except OSError:
        return False


def reply(conn, status, reason, body, content_type=b"text/plain"):
    head = b"HTTP/1.1 %d %s\r\nContent-Type: %s\r\nContent-Length: %d\r\nConnection: close\r\n\r\n" % (
        status, reason.encode("latin-1"), content_type, len(body))
    return send_all(conn, head + body)


def log(what, text):
    print("%s: %s" % (what, text), file=sys.stderr, flush=True)
