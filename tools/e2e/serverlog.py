"""The stand-in game server's per-seat log: one JSON object per line.

Message lines carry "seat", "dir" ("in" from a client, "reply", "out" to a
client), "code" and the decoded fields, with the seat's hand as the server
knows it after the message; hand lines carry "event" ("start" or "result").
"""

import json
import os
import time

# Requests of a player's client and notifications the driver waits on.
GR_START = 201160
GR_DISCARD = 222080
GR_DRAW = 229000
GR_PASS = 229005
GR_PENG = 229010
GR_GANG = 229015
GR_CHI = 229020
GR_PENG_TAKE = 229025
GR_CHI_TAKE = 229030
GR_GANG_KIND1 = 229045
GR_GANG_KIND3 = 229049
GR_FLOWER = 229060
GR_HU = 229080
GR_TABLE_MESSAGE = 229510
GN_ROUND_START = 211040
GN_ROUND_RESULT = 211080
GN_DISCARD = 222170
GN_DRAW = 229160
GR_NOTIFY_FAILED = 201162
RC_GAME_OK = 10
# Requests answered with a replacement tile the seat then plays.
REPLACEMENT_REQUESTS = (229045, 229047, 229049)


class SeatLog:
    """Follows the log file as it grows; lines are parsed once, in order."""

    def __init__(self, path):
        self.path = path
        self.lines = []
        self._offset = 0
        self._rest = b""

    def poll(self):
        """Reads what was appended since the last call; returns the new lines."""
        try:
            with open(self.path, "rb") as f:
                f.seek(self._offset)
                data = f.read()
        except FileNotFoundError:
            return []
        self._offset += len(data)
        data = self._rest + data
        whole, _, self._rest = data.rpartition(b"\n")
        new = []
        if not whole:
            self._rest = data
            return new
        for raw in whole.split(b"\n"):
            raw = raw.strip()
            if not raw:
                continue
            try:
                new.append(json.loads(raw.decode("utf-8", "replace")))
            except ValueError:
                # A line the server cut short is kept as text for the report.
                new.append({"unparsed": raw.decode("utf-8", "replace")})
        self.lines.extend(new)
        return new

    def mark(self):
        """A place in the log: later waits look only at lines after it."""
        self.poll()
        return len(self.lines)

    def last_line(self):
        self.poll()
        return json.dumps(self.lines[-1]) if self.lines else "(the server log is empty)"

    def find(self, pred, since=0):
        self.poll()
        for i in range(since, len(self.lines)):
            if pred(self.lines[i]):
                return self.lines[i]
        return None

    def wait(self, pred, since=0, timeout=5.0, step=0.02):
        """The first line after since that pred accepts, or None after timeout."""
        deadline = time.monotonic() + timeout
        while True:
            line = self.find(pred, since)
            if line is not None:
                return line
            if time.monotonic() >= deadline:
                return None
            time.sleep(step)

    # ---- what the player's seat holds and may do

    def last(self, pred):
        self.poll()
        for line in reversed(self.lines):
            if pred(line):
                return line
        return None

    def seat_hand(self, seat):
        """The seat's hand (tile ids) as the server knew it last, or []."""
        line = self.last(lambda l: l.get("seat") == seat and "hand" in l and not l.get("looker"))
        return list(line["hand"]) if line else []

    def hands_started(self):
        self.poll()
        return sum(1 for l in self.lines if l.get("event") == "start")

    def hands_ended(self):
        self.poll()
        return sum(1 for l in self.lines if l.get("event") == "result")


def request(seat, code):
    """A predicate: the seat's client sent that request."""
    return lambda l: l.get("seat") == seat and l.get("dir") == "in" and l.get("code") == code \
        and not l.get("looker")


def notice(seat, code):
    """A predicate: the server sent that notification to the seat's client."""
    return lambda l: l.get("seat") == seat and l.get("dir") == "out" and l.get("code") == code \
        and not l.get("looker")


def wait_for_file(path, timeout=10.0):
    deadline = time.monotonic() + timeout
    while not os.path.exists(path):
        if time.monotonic() >= deadline:
            return False
        time.sleep(0.05)
    return True
