#!/usr/bin/env python3
"""Reads a request the image service stored and prints, as one JSON object,
its request line, the boundary, the part headers, the file bytes (hex), the
trailer and whether the announced Content-Length equals the body received.

usage: check_upload.py STORED_FILE [--file-out PATH]

--file-out writes the file bytes to PATH. Exit status 0 when the request
parses as a multipart upload, 1 when it does not (the JSON says why)."""

import argparse
import json
import os
import sys

# Nothing is written beside the scripts.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import standin_http as web  # noqa: E402


def text(b):
    return b.decode("latin-1")


def check(raw):
    out = {"bytes": len(raw)}
    end = raw.find(b"\r\n\r\n")
    parsed = web.parse_head(raw[:end]) if end >= 0 else None
    if parsed is None:
        out["error"] = "no request head"
        return out
    method, target, headers = parsed
    body = raw[end + 4:]
    out["request_line"] = text(raw[:raw.find(b"\r\n")])
    out["headers"] = [[k, text(v)] for k, v in headers]
    announced = None
    for k, v in headers:
        if k == "content-length" and v.isdigit():
            announced = int(v)
    out["announced"] = announced
    out["received"] = len(body)
    out["length_matches"] = announced == len(body)
    boundary = None
    for k, v in headers:
        if k == "content-type":
            boundary = web.boundary_of(v)
    if boundary is None:
        out["error"] = "no boundary"
        return out
    out["boundary"] = text(boundary)
    part = web.parse_multipart(boundary, body)
    if "part_headers" in part:
        out["part_headers"] = [text(h) for h in part["part_headers"]]
    if "error" in part:
        out["error"] = part["error"]
        return out
    out["file_size"] = len(part["file"])
    out["file_hex"] = part["file"].hex()
    out["trailer"] = text(part["trailer"])
    out["closed"] = part["closed"]
    out["_file"] = part["file"]
    return out


def main(argv):
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("stored")
    p.add_argument("--file-out")
    args = p.parse_args(argv)
    with open(args.stored, "rb") as f:
        raw = f.read(web.MAX_REQUEST + (1 << 20))
    out = check(raw)
    data = out.pop("_file", None)
    if args.file_out and data is not None:
        with open(args.file_out, "wb") as f:
            f.write(data)
    print(json.dumps(out, ensure_ascii=True))
    return 1 if "error" in out else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
