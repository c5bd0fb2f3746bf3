#!/usr/bin/env python3
"""Checks the seat log of the fixed claims table (scenarios/table_claims).

    claims_check.py requests SEATLOG   the player's claims, in order
    claims_check.py melds SEATLOG      its laid sets at the end of the hand

Prints what differs and exits 1 when the log does not show them.
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from handorder import tile_kind  # noqa: E402

SEAT = 0
PASS = 229005
CLAIM_CODES = (229010, 229015, 229020, 229025, 229030, 229045, 229047, 229049)
# (code, kind of the claimed tile, gang form or the two own kinds of a chi)
EXPECTED = [
    (229010, 29, None),
    (229025, 29, None),
    (229020, 15, None),
    (229030, 15, (16, 17)),
    (229015, 28, 1),
    (229045, 28, None),
    (229015, 29, 2),
    (229049, 29, None),
    (PASS, 37, None),
]
LAID = sorted([29] * 4 + [15, 16, 17] + [28] * 4)


def read(path):
    lines = []
    with open(path, encoding="utf-8", errors="replace") as f:
        for raw in f:
            try:
                lines.append(json.loads(raw))
            except ValueError:
                pass
    return lines


def mine(line):
    return line.get("seat") == SEAT and not line.get("looker") and line.get("dir") == "in"


def summary(line):
    code = line.get("code")
    extra = None
    if code == 229030:
        extra = tuple(sorted(tile_kind(line.get(k, -1)) for k in ("own0", "own1")))
    elif code == 229015:
        extra = line.get("form")
    return code, tile_kind(line.get("tile", -1)), extra


def requests(lines):
    seen = []
    passed = False
    for line in lines:
        if not mine(line):
            continue
        code = line.get("code")
        if code in CLAIM_CODES:
            seen.append(summary(line))
        elif code == PASS and not passed and tile_kind(line.get("tile", -1)) == 37:
            passed = True
            seen.append(summary(line))
    if seen != EXPECTED:
        print("claims: the requests were %s, expected %s" % (seen, EXPECTED))
        return False
    return True


def melds(lines):
    laid = None
    for line in lines:
        if mine(line) and "laid0" in line:
            laid = line["laid0"]
    kinds = sorted(tile_kind(t) for t in laid or [])
    if kinds != LAID:
        print("claims: the player's laid sets hold kinds %s, expected %s" % (kinds, LAID))
        return False
    return True


def main(argv):
    if len(argv) != 3 or argv[1] not in ("requests", "melds"):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    lines = read(argv[2])
    return 0 if (requests if argv[1] == "requests" else melds)(lines) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
