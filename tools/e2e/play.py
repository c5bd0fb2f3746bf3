#!/usr/bin/env python3
"""Plays whole hands at a running game client, with the mouse.

    play.py --hands N --server-log SEATLOG --client-log LOG [--display :N]
            [--seat CHAIR] [--client-pid PID] [--timeout S] [--shots DIR]
            [--win] [--next-deal] [--claims PLAN] [--moves PLAN]

Reads what the player's seat holds and may do from the stand-in server's
per-seat log, and where the table's tiles and buttons stand from the client's
layout line; then discards every drawn tile, passes every claim, discards a
wild tile instead of laying it out, lets a drawn red dragon or riff tile be
laid out (the client does that on the click) and discards its replacement,
and continues after each result. With --win a drawn tile that completes the
hand is won with the hu button; with --next-deal the run continues after the
last hand until the next one deals. Every
click waits for the request it must produce (5 s); a failure names the click,
the expected request and the last server line, and the exit status is 1.
With --shots, the screen is saved as table.png once the table is laid out
and as hand-<n>.png when hand n's result window shows.

--claims makes the claims a plan names, in its order, through the bar;
steps are separated by commas, words by blanks or colons (peng:9s:3m),
tiles named as the table scripts name them:

    peng 9s 3m        peng the next 9s offered, then discard a 3m
    chi 5p 6p 7p 6m   chi the next 5p with 6p and 7p (picked in the chi
                      choice), then discard a 6m
    gang 8s           gang the next 8s offered (the replacement is played)
    added 9s          add a drawn 9s to the peng of its kind
    pass 7z           pass the next 7z offered with the pass button

An offer or draw the next step does not name is played as without a plan.
After each meld the screen is saved as meld-<k>.png and the set's place in
the own row is probed: table background there is a failure.

--moves plays this game's own moves, in its order, words as in --claims:

    lay 2m       a drawn wild 2m: the lay-out decision button, then its
                 replacement discarded
    keep 2m      a drawn wild 2m: the discard-it decision button
    flower 5z    a drawn red dragon or riff tile laid out by its click
    gang4 1m     a drawn riff-kind 1m: the gang button (the gang of three of
                 the riff kind, no replacement), then a standing tile thrown
    hu           the next hu the server offers: the hu button
    clock 2m     a drawn wild 2m clicked, no decision: the decision's clock
                 lays it out and the two buttons go

Each decision must reach every seat of the seat log. The screen is saved as
move-<k>-<action>.png after each move (the clock also before it, and the
decision buttons' places must change between the two). A wild tile laid out
(lay, clock) multiplies the own board's multiplier by 4, a red dragon or riff
tile (flower) by 2: the client's "board multiplier: chair=N value=V" lines
must show it ("play: multiplier ok: ...").
"""

import argparse
import glob
import json
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import places  # noqa: E402
import serverlog  # noqa: E402
import handorder  # noqa: E402
from pointer import ClickError, Pointer, screenshot  # noqa: E402

CLICK_TIMEOUT = 5.0
# The lay-out's replacement reaches the drawn tile's place this long after the answer.
FLOWER_SETTLE = 0.6
# How long the continue button may take to send the ready itself.
CONTINUE_SETTLE = 1.5
DEAL_SECONDS = 8.0
FULL_ROW = 14
TM_WILD_PENDING = 19840340
TM_WILD_DECISION = 19840341
TM_HU_OFFER = 19840342
GR_GANG_KIND4 = 229460
# The way of a hu the server offered (the client names it as a hu on a gang).
HU_OFFERED_WAY = 4
# The decision's own clock, and the server's three seconds of grace after it.
DECISION_CLOCK = 5.0
DECISION_GRACE = 3.0
# The draw answer's flag: the drawn tile completes the hand.
HU_FLAG = 0x8


class DriveError(Exception):
    pass


SUITS = {"m": 0, "p": 10, "s": 20, "z": 30}
CLAIM_ACTIONS = {"peng": (2, 3), "chi": (4, 5), "gang": (2, 2), "added": (2, 2), "pass": (2, 2)}
# This game's own moves: the drawn tile's kind each acts on (hu: an offer).
MOVE_ACTIONS = {"lay": 2, "keep": 2, "flower": 2, "gang4": 2, "clock": 2, "hu": 1}


def kind_of_name(name):
    """The kind (suit * 10 + value, as handorder counts) of a tile name like 5p."""
    if len(name) != 2 or name[0] not in "123456789" or name[1] not in SUITS:
        raise ValueError("not a tile name: %r" % name)
    if name[1] == "z" and int(name[0]) > 7:
        raise ValueError("not a tile name: %r" % name)
    return SUITS[name[1]] + int(name[0])


def plan_parts(text):
    """(step text, words) for each step of a plan: steps apart by commas,
    words by blanks or colons (run.sh splits the driver's arguments on
    blanks)."""
    for part in text.split(","):
        words = part.replace(":", " ").split()
        if words:
            yield part.strip(), words


def parse_plan(text):
    """The steps of a claims plan: dicts with action, kind, picks and discard."""
    steps = []
    for part, words in plan_parts(text):
        action = words[0]
        if action not in CLAIM_ACTIONS:
            raise ValueError("unknown claim %r in the plan" % action)
        low, high = CLAIM_ACTIONS[action]
        if not low <= len(words) <= high:
            raise ValueError("claim step %r: %d to %d words" % (part, low, high))
        kinds = [kind_of_name(w) for w in words[1:]]
        step = {"action": action, "kind": kinds[0], "picks": [], "discard": None, "text": part}
        if action == "chi":
            step["picks"] = kinds[1:3]
            if len(kinds) == 4:
                step["discard"] = kinds[3]
        elif action == "peng" and len(kinds) == 2:
            step["discard"] = kinds[1]
        steps.append(step)
    return steps


def parse_moves(text):
    """The steps of a moves plan: dicts with action, kind (None for hu) and text."""
    steps = []
    for part, words in plan_parts(text):
        action = words[0]
        if action not in MOVE_ACTIONS:
            raise ValueError("unknown move %r in the plan" % action)
        if len(words) != MOVE_ACTIONS[action]:
            raise ValueError("move step %r: %d word(s)" % (part, MOVE_ACTIONS[action]))
        kind = kind_of_name(words[1]) if len(words) > 1 else None
        steps.append({"action": action, "kind": kind, "text": part})
    return steps


def standing_places(hand, first):
    """Place by tile of the own standing tiles, sorted as the view shows them,
    the first at place first (0 right after a claim, else 1). Wild and riff
    tiles are sorted as ordinary ones: a plan's tiles are found only in a
    hand without them (as at the claims table)."""
    order = handorder.sort_range(hand, -1, -1)
    return {t: first + k for k, t in enumerate(order)}


def read_pixels(png):
    """(width, height, rgb bytes) of a PNG, through ImageMagick's PPM."""
    data = subprocess.run(["convert", png, "ppm:-"], check=True, timeout=60, capture_output=True).stdout
    fields = []
    at = 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            # A comment line in the header (the picture's source).
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    w, h = int(fields[1]), int(fields[2])
    return w, h, data[at + 1:]


def pixel(image, x, y):
    w, h, rgb = image
    if not (0 <= x < w and 0 <= y < h):
        return None
    k = 3 * (y * w + x)
    return tuple(rgb[k:k + 3])


def differs(a, b, tolerance=40):
    return a is not None and b is not None and any(abs(p - q) > tolerance for p, q in zip(a, b))


def tile_at(image, x, y, ground, radius=4):
    """Whether a tile covers (x, y): a third of the square around it differs
    from the table's colour (one pixel may be a face's ink, close to the
    table's green)."""
    square = [(x + dx, y + dy) for dx in range(-radius, radius + 1) for dy in range(-radius, radius + 1)]
    return 3 * sum(1 for p in square if differs(pixel(image, *p), ground)) >= len(square)


def read_client_log(path):
    """The text of the client's log; a folder means its newest .log file."""
    if os.path.isdir(path):
        # The newest log that holds a layout line (the folder may hold others).
        for name in sorted(glob.glob(os.path.join(path, "*.log")), key=os.path.getmtime, reverse=True):
            text = read_client_log(name)
            if "table layout: " in text:
                return text
        return ""
    try:
        with open(path, "rb") as f:
            return f.read().decode("gbk", "replace")
    except FileNotFoundError:
        return ""


def own_multiplier(text, chair):
    """The multiplier of the chair's board the client's log last named (1 before any line)."""
    values = re.findall(r"board multiplier: chair=%d value=(\d+)" % chair, text)
    return int(values[-1]) if values else 1


class Driver:
    def __init__(self, args, pointer, log):
        self.args = args
        self.pointer = pointer
        self.log = log
        self.seat = args.seat
        self.layout = None
        self.skipped_offers = set()
        # Callers that build their own arguments plan no claims.
        self.plan = parse_plan(args.claims) if getattr(args, "claims", None) else []
        self.moves = parse_moves(args.moves) if getattr(args, "moves", None) else []
        self.move_shots = 0
        self.melds = 0
        self.meld_shots = 0
        self.probe_failures = []

    def say(self, text):
        print("play: " + text, flush=True)

    def current_layout(self, timeout=10.0):
        deadline = time.monotonic() + timeout
        while True:
            lay = places.last_layout(read_client_log(self.args.client_log))
            if lay is not None:
                self.layout = lay
                return lay
            if time.monotonic() >= deadline:
                raise DriveError("no layout line in the client log %s" % self.args.client_log)
            time.sleep(0.1)

    def click_expecting(self, x, y, what, code, since, where=None):
        """Clicks and waits for the seat's request code after the mark since.

        With where (a function giving the place from the newest layout line),
        the click is repeated each second at the place it gives: the view lays
        its rows out again when the table's rules arrive.
        """
        self.pointer.click(x, y, what)
        deadline = time.monotonic() + CLICK_TIMEOUT
        next_click = time.monotonic() + 1.0
        while True:
            line = self.log.find(serverlog.request(self.seat, code), since)
            if line is not None:
                return line
            now = time.monotonic()
            if now >= deadline:
                raise DriveError("click on %s at (%d, %d): no request %d within %.0f s; last server line: %s" %
                                 (what, x, y, code, CLICK_TIMEOUT, self.log.last_line()))
            if where is not None and now >= next_click:
                x, y = where(self.current_layout())
                self.pointer.click(x, y, what)
                next_click = now + 1.0
            time.sleep(0.02)

    def find_seat(self, timeout):
        """The player's chair: the seat of the first request of a player's client."""
        line = self.log.wait(lambda l: l.get("dir") == "in" and not l.get("looker") and "seat" in l, 0, timeout)
        if line is None:
            raise DriveError("no request from a player's client in %s; last server line: %s" %
                             (self.args.server_log, self.log.last_line()))
        return line["seat"]

    def _turn_request(self, since):
        """The seat's own answer to its turn after since: its discard or a
        lay-out request, or the server's discard for it (its clock ran out)."""
        seat = self.seat
        return self.log.find(lambda l: l.get("seat") == seat and not l.get("looker") and (
            (l.get("dir") == "in" and l.get("code") in (serverlog.GR_DISCARD, serverlog.GR_FLOWER)) or
            (l.get("dir") == "out" and l.get("code") == serverlog.GN_DISCARD and l.get("chair") == seat)), since)

    def after_flower(self, since):
        """Waits for the answer to a lay-out and for its replacement to stand.

        The view takes the replacement at the drawn tile's place a moment
        after the answer (its lay-out moves the tile to the river first).
        """
        reply = self.log.wait(lambda l: l.get("seat") == self.seat and l.get("dir") == "reply" and
                              l.get("request") == serverlog.GR_FLOWER, since, CLICK_TIMEOUT)
        if reply is None:
            raise DriveError("the lay-out request had no answer within %.0f s; last server line: %s" %
                             (CLICK_TIMEOUT, self.log.last_line()))
        if reply.get("tile", -1) >= 0:
            time.sleep(FLOWER_SETTLE)
        return reply

    def decide_wild(self, lay, mark):
        """The wild tile waits: the discard-it button, then its discard.

        When the decision clock ran out first, the client lays the tile out
        itself; that counts as the turn's answer too.
        """
        nx, ny = places.decision_buttons(lay)["nogang"]
        self.pointer.click(nx, ny, "the discard-it decision button")
        deadline = time.monotonic() + CLICK_TIMEOUT
        while True:
            line = self._turn_request(mark)
            if line is not None:
                if line.get("code") == serverlog.GR_FLOWER:
                    self.after_flower(mark)
                    return "flower"
                return "discard"
            if time.monotonic() >= deadline:
                raise DriveError("click on the discard-it decision button at (%d, %d): no request %d within "
                                 "%.0f s; last server line: %s" %
                                 (nx, ny, serverlog.GR_DISCARD, CLICK_TIMEOUT, self.log.last_line()))
            time.sleep(0.02)

    def discard_drawn(self, since, settle=0.0):
        """Clicks the drawn tile: "discard" once it is thrown, "flower" once
        it is laid out and its replacement stands.

        A wild tile asks first, and is then discarded; a red dragon or a riff
        tile is laid out by the same click. The own tiles take clicks only
        once the deal's animation has ended and the draw's answer has been
        laid out: the click is repeated each second until the request comes,
        for settle seconds and then the 5 s wait for the request.
        """
        lay = self.current_layout()
        x, y = places.own_tile(lay, FULL_ROW, 0)
        mark = self.log.mark()
        deadline = time.monotonic() + settle + CLICK_TIMEOUT
        next_click = 0.0
        while time.monotonic() < deadline:
            line = self._turn_request(mark)
            if line is not None:
                if line.get("code") == serverlog.GR_FLOWER:
                    self.after_flower(mark)
                    return "flower"
                return "discard"
            pending = self.log.find(lambda l: l.get("seat") == self.seat and l.get("dir") == "in" and
                                    l.get("code") == serverlog.GR_TABLE_MESSAGE and
                                    l.get("kind") == TM_WILD_PENDING, mark)
            if pending:
                return self.decide_wild(lay, mark)
            if self.log.find(lambda l: l.get("event") == "result", mark) is not None:
                return "result"
            now = time.monotonic()
            # The server's answer to the draw is logged before the client has
            # laid the tile out: a click that came first found no drawn tile.
            if now >= next_click:
                self.pointer.click(x, y, "the drawn tile")
                next_click = now + 1.0
            time.sleep(0.02)
        raise DriveError("click on the drawn tile at (%d, %d): no request %d within %.0f s; last server line: %s" %
                         (x, y, serverlog.GR_DISCARD, CLICK_TIMEOUT, self.log.last_line()))

    def win_drawn(self, settle=0.0):
        """The drawn tile completes the hand: the hu button of the bar."""
        where = lambda lay: places.claim_buttons(lay)["hu"]  # noqa: E731
        mark = self.log.mark()
        if settle:
            # The bar shows once the deal has been shown.
            time.sleep(min(settle, 2.0))
        x, y = where(self.current_layout())
        self.click_expecting(x, y, "the hu button", serverlog.GR_HU, mark, where)
        self.shot("hu.png")

    def pass_claim(self, offer):
        """Passes an offered claim through the bar's pass button.

        The client shows the bar only for a claim its own rules find; an
        offer whose window closes without the pass is no failure. Returns
        whether the pass was sent.
        """
        where = lambda lay: places.claim_buttons(lay)["pass"]  # noqa: E731
        mark = self.log.mark()
        x, y = where(self.current_layout())
        self.pointer.click(x, y, "the pass button")
        deadline = time.monotonic() + CLICK_TIMEOUT
        next_click = time.monotonic() + 1.0
        while True:
            if self.log.find(serverlog.request(self.seat, serverlog.GR_PASS), mark) is not None:
                return True
            if self.offer_lapsed(offer):
                self.say("the client showed no pass button for an offer on tile %s" % offer.get("tile"))
                self.skipped_offers.add(id(offer))
                return False
            now = time.monotonic()
            if now >= deadline:
                raise DriveError("click on the pass button at (%d, %d): no request %d within %.0f s; "
                                 "last server line: %s" % (x, y, serverlog.GR_PASS, CLICK_TIMEOUT,
                                                           self.log.last_line()))
            if now >= next_click:
                # The bar may have moved when the table's rules arrived.
                x, y = where(self.current_layout())
                self.pointer.click(x, y, "the pass button")
                next_click = now + 1.0
            time.sleep(0.02)

    # ---- claims by plan

    def next_step(self, actions, tile):
        """The plan's next step when it is one of actions on the tile's kind."""
        if not self.plan or tile is None or tile < 0:
            return None
        step = self.plan[0]
        actions = (actions,) if isinstance(actions, str) else actions
        if step["action"] in actions and handorder.tile_kind(tile) == step["kind"]:
            return step
        return None

    def wait_request(self, code, since, what, x, y, pred=None):
        """The seat's request code after since (5 s), or a failure naming the click."""
        base = serverlog.request(self.seat, code)
        line = self.log.wait(lambda l: base(l) and (pred is None or pred(l)), since, CLICK_TIMEOUT)
        if line is None:
            raise DriveError("click on %s at (%d, %d): no request %d within %.0f s; last server line: %s" %
                             (what, x, y, code, CLICK_TIMEOUT, self.log.last_line()))
        return line

    def wait_reply(self, request, since, what):
        line = self.log.wait(lambda l: l.get("seat") == self.seat and l.get("dir") == "reply" and
                             l.get("request") == request, since, CLICK_TIMEOUT)
        if line is None:
            raise DriveError("%s: no answer to %d within %.0f s; last server line: %s" %
                             (what, request, CLICK_TIMEOUT, self.log.last_line()))
        if line.get("code") != serverlog.RC_GAME_OK:
            raise DriveError("%s: request %d answered %s" % (what, request, line.get("code")))
        return line

    def click_button(self, name, code, what, since=None, form=None):
        """A bar button, clicked again each second at its newest place until
        the request comes (the bar shows a moment after the offer)."""
        where = lambda lay: places.claim_buttons(lay)[name]  # noqa: E731
        mark = self.log.mark() if since is None else since
        x, y = where(self.current_layout())
        line = self.click_expecting(x, y, what, code, mark, where)
        if form is not None and not form(line):
            raise DriveError("click on %s at (%d, %d): request %d of the wrong form: %s" %
                             (what, x, y, code, json.dumps(line)))
        return x, y

    def claim(self, step, offer):
        """The plan's claim on an offered discard."""
        self.plan.pop(0)
        action = step["action"]
        self.say("claim: %s on tile %d" % (step["text"], offer.get("tile", -1)))
        mark = self.log.mark()
        if action == "pass":
            if not self.pass_claim(offer):
                raise DriveError("the planned pass on tile %d: the client showed no pass button" %
                                 offer.get("tile", -1))
            return
        if action == "peng":
            x, y = self.click_button("peng", serverlog.GR_PENG, "the peng button", mark)
            self.wait_request(serverlog.GR_PENG_TAKE, mark, "the peng button", x, y)
            reply = self.wait_reply(serverlog.GR_PENG_TAKE, mark, "the peng")
            self.after_meld(step)
            self.discard_kind(step["discard"], reply, 0)
        elif action == "chi":
            self.click_button("chi", serverlog.GR_CHI, "the chi button", mark)
            # The choice dims the other tiles once the row is laid out again.
            time.sleep(0.5)
            hand = self.log.seat_hand(self.seat)
            at = standing_places(hand, 1)
            lay = self.current_layout()
            picked = []
            for kind in step["picks"]:
                tile = next((t for t in at if handorder.tile_kind(t) == kind and t not in picked), None)
                if tile is None:
                    raise DriveError("chi: no %d among the standing tiles %s" % (kind, hand))
                picked.append(tile)
                x, y = places.own_tile(lay, FULL_ROW, at[tile])
                self.pointer.click(x, y, "the chi candidate %d" % kind)
                time.sleep(0.2)
            line = self.wait_request(serverlog.GR_CHI_TAKE, mark, "the second chi candidate", x, y)
            took = sorted(handorder.tile_kind(line.get(k, -1)) for k in ("own0", "own1"))
            if took != sorted(step["picks"]):
                raise DriveError("chi: the take names kinds %s, the plan %s" % (took, step["picks"]))
            reply = self.wait_reply(serverlog.GR_CHI_TAKE, mark, "the chi")
            self.after_meld(step)
            self.discard_kind(step["discard"], reply, 0)
        elif action == "gang":
            x, y = self.click_button("gang", serverlog.GR_GANG, "the gang button", mark,
                                     lambda l: l.get("form") == 1)
            self.wait_request(serverlog.GR_GANG_KIND1, mark, "the gang button", x, y)
            self.wait_reply(serverlog.GR_GANG_KIND1, mark, "the gang")
            self.after_meld(step)

    def added_gang(self, drawn, settle):
        """The plan's added gang with the drawn tile: the bar's gang button."""
        step = self.plan.pop(0)
        self.say("claim: %s with the drawn tile %d" % (step["text"], drawn.get("tile", -1)))
        mark = self.log.mark()
        if settle:
            time.sleep(min(settle, 2.0))
        box = places.meld_box(self.current_layout(), 0)
        before = self.probe_shot("before-added.png")
        x, y = self.click_button("gang", serverlog.GR_GANG, "the gang button (added gang)", mark,
                                 lambda l: l.get("form") == 2)
        self.wait_request(serverlog.GR_GANG_KIND3, mark, "the gang button (added gang)", x, y)
        self.wait_reply(serverlog.GR_GANG_KIND3, mark, "the added gang")
        self.after_meld(step, before=before, box=box)

    def discard_kind(self, kind, reply, first):
        """Discards a standing tile of the kind after a claim (no drawn tile:
        the view has closed the row from place 0)."""
        if kind is None:
            return
        hand = reply.get("hand") or self.log.seat_hand(self.seat)
        at = standing_places(hand, first)
        tile = next((t for t in at if handorder.tile_kind(t) == kind), None)
        if tile is None:
            raise DriveError("no tile of kind %d to discard among %s" % (kind, hand))
        where = lambda lay: places.own_tile(lay, FULL_ROW, at[tile])  # noqa: E731
        x, y = where(self.current_layout())
        line = self.click_expecting(x, y, "the tile of kind %d after the claim" % kind, serverlog.GR_DISCARD,
                                    self.log.mark(), where)
        if handorder.tile_kind(line.get("tile", -1)) != kind:
            raise DriveError("the discard after the claim threw tile %s, not kind %d" % (line.get("tile"), kind))

    def probe_shot(self, name):
        """A screenshot kept in the shots folder (or a scratch one) and its pixels."""
        folder = self.args.shots or os.path.join(os.path.dirname(os.path.abspath(self.args.server_log)), "shots")
        os.makedirs(folder, exist_ok=True)
        path = screenshot(os.path.join(folder, name), self.args.display)
        return read_pixels(path)

    def after_meld(self, step, before=None, box=None):
        """The screenshot after a meld and the probe of its place in the own row."""
        # The set is laid once the answer is handled; the claim animation ends after it.
        time.sleep(0.8)
        self.meld_shots += 1
        if step["action"] != "added":
            self.melds += 1
        n = self.melds - 1 if step["action"] != "added" else 0
        name = "meld-%d-%s.png" % (self.meld_shots, step["action"])
        image = self.probe_shot(name)
        self.say("screenshot " + name)
        lay = self.current_layout()
        ox, oy = self.window_origin()
        if step["action"] == "added":
            left, top, right, bottom = box
            changed = sum(1 for x in range(left, right, 2) for y in range(top, bottom, 2)
                          if differs(pixel(image, ox + x, oy + y), pixel(before, ox + x, oy + y)))
            ok = changed >= 20
            detail = "%d sampled pixels of set 0's box %s changed" % (changed, box)
        else:
            bx, by = places.table_background_probe(lay)
            ground = pixel(image, ox + bx, oy + by)
            points = places.meld_probes(lay, n)
            off = [p for p in points if not tile_at(image, ox + p[0], oy + p[1], ground)]
            ok = not off
            detail = "set %d probed at %s against the table at (%d, %d) %s; background at %s" % (
                n, points, bx, by, ground, off)
        self.say("probe %s: %s (%s)" % ("ok" if ok else "FAIL", step["text"], detail))
        if not ok:
            self.probe_failures.append(step["text"])

    def window_origin(self):
        """The game window's place on the screen the screenshots show."""
        env = dict(os.environ, DISPLAY=self.args.display) if self.args.display else None
        out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(self.pointer.window)], env=env,
                             capture_output=True, text=True, timeout=10).stdout
        values = dict(w.split("=", 1) for w in out.split() if "=" in w)
        return int(values.get("X", 0)), int(values.get("Y", 0))

    def _last_index(self, pred, since):
        """Index of the last line after since that pred accepts, or -1."""
        lines = self.log.lines
        for i in range(len(lines) - 1, since - 1, -1):
            if pred(lines[i]):
                return i
        return -1

    def pending(self, since):
        """What the seat must do now, from the lines after since: "discard",
        "pass", "result" or None."""
        seat = self.seat
        lines = self.log.lines
        mine = lambda l: l.get("seat") == seat and not l.get("looker")  # noqa: E731
        result = self._last_index(lambda l: l.get("event") == "result" or
                                  (mine(l) and l.get("dir") == "out" and l.get("code") == serverlog.GN_ROUND_RESULT),
                                  since)
        if result >= 0:
            return "result", lines[result]
        # A tile to discard: the seat drew, or deals as the banker with 14.
        turn = self._last_index(lambda l: (mine(l) and l.get("dir") == "reply" and
                                           l.get("request") in (serverlog.GR_DRAW, serverlog.GR_FLOWER) +
                                           serverlog.REPLACEMENT_REQUESTS and
                                           l.get("tile", -1) >= 0) or
                                (l.get("event") == "start" and l.get("banker") == seat), since)
        # Its discard: its own request, or the server's when its clock ran out.
        discarded = self._last_index(lambda l: mine(l) and ((l.get("dir") == "in" and
                                                             l.get("code") == serverlog.GR_DISCARD) or
                                                            (l.get("dir") == "out" and
                                                             l.get("code") == serverlog.GN_DISCARD and
                                                             l.get("chair") == seat)), since)
        if turn > discarded:
            return "discard", lines[turn]
        # A claim offered on another seat's discard, not yet answered.
        offer = self._last_index(lambda l: mine(l) and l.get("dir") == "out" and
                                 l.get("code") == serverlog.GN_DISCARD and l.get("chair") != seat and
                                 l.get("bits%d" % seat, 0), since)
        answered = self._last_index(lambda l: mine(l) and l.get("dir") == "in" and
                                    229005 <= l.get("code", 0) <= 229080, since)
        if offer > answered and offer >= 0 and id(lines[offer]) not in self.skipped_offers:
            later = self._last_index(lambda l: l.get("dir") == "out" and l.get("code") in
                                     (serverlog.GN_DISCARD, serverlog.GN_DRAW), offer + 1)
            if later < 0:
                return "pass", lines[offer]
        return None, None

    def offer_lapsed(self, offer):
        """The claim window of that offer closed: a later draw, discard or
        close, or the hand's end (another seat won on the discard)."""
        lines = self.log.lines
        at = next((i for i, l in enumerate(lines) if l is offer), len(lines))
        return any((l.get("dir") == "out" and l.get("code") in (serverlog.GN_DISCARD, serverlog.GN_DRAW, 229165,
                                                                 serverlog.GN_ROUND_RESULT)) or
                   l.get("event") == "result" for l in lines[at + 1:])

    def play_hand(self, number, since):
        """From the hand's start (the log line since) to its result."""
        deadline = time.monotonic() + self.args.timeout
        acted = False
        while True:
            if time.monotonic() >= deadline:
                raise DriveError("hand %d did not end within %d s; last server line: %s" %
                                 (number, self.args.timeout, self.log.last_line()))
            self.log.poll()
            what, line = self.pending(since)
            offer = self.hu_offer(since) if self.next_move("hu") else None
            if offer is not None and what != "result":
                self.take_hu(offer)
                continue
            if what == "result":
                self.say("hand %d ended: %s" % (number, json.dumps(line)))
                return len(self.log.lines)
            if what == "discard":
                # The hand's first own turn may come while the deal is still
                # shown: its click is repeated until the tiles take it.
                settle = 0.0 if acted else DEAL_SECONDS
                acted = True
                move = self.next_move(("lay", "keep", "flower", "gang4", "clock"), line.get("tile", -1))
                if self.args.win and int(line.get("flags", 0)) & HU_FLAG:
                    self.win_drawn(settle)
                elif move is not None:
                    self.play_move(move, settle)
                elif self.next_step("added", line.get("tile", -1)):
                    self.added_gang(line, settle)
                else:
                    self.discard_drawn(self.log.mark(), settle)
            elif what == "pass":
                step = self.next_step(("peng", "chi", "gang", "pass"), line.get("tile", -1))
                if step is None:
                    self.pass_claim(line)
                else:
                    self.claim(step, line)
            else:
                time.sleep(0.02)

    # ---- this game's own moves by plan

    def next_move(self, actions, tile=None):
        """The plan's next move when it is one of actions (on the tile's kind)."""
        if not self.moves:
            return None
        step = self.moves[0]
        actions = (actions,) if isinstance(actions, str) else actions
        if step["action"] not in actions:
            return None
        if step["kind"] is not None and (tile is None or tile < 0 or handorder.tile_kind(tile) != step["kind"]):
            return None
        return step

    def hu_offer(self, since):
        """The newest hu offer to the seat after since that it has not answered."""
        seat = self.seat
        self.log.poll()
        at = self._last_index(lambda l: l.get("seat") == seat and not l.get("looker") and l.get("dir") == "out" and
                              l.get("code") == TM_HU_OFFER and l.get("may%d" % seat) == 1, since)
        if at < 0:
            return None
        answered = self._last_index(serverlog.request(seat, serverlog.GR_HU), at)
        return self.log.lines[at] if answered < 0 else None

    def own_multiplier(self):
        return own_multiplier(read_client_log(self.args.client_log), self.seat)

    def check_multiplier(self, before, factor, what):
        """The own board's multiplier goes from before to before x factor."""
        want = before * factor
        deadline = time.monotonic() + 3.0
        now = self.own_multiplier()
        while now != want and time.monotonic() < deadline:
            time.sleep(0.1)
            now = self.own_multiplier()
        ok = now == want
        self.say("multiplier %s: %d before %s, %d after (%d wanted)" % ("ok" if ok else "FAIL", before, what, now,
                                                                      want))
        if not ok:
            self.probe_failures.append("the own board's multiplier after %s is %d, not %d" % (what, now, want))

    def move_shot(self, action):
        self.move_shots += 1
        name = "move-%d-%s.png" % (self.move_shots, action)
        image = self.probe_shot(name)
        self.say("screenshot " + name)
        return image

    def seats_in_log(self):
        return sorted({l["seat"] for l in self.log.lines if isinstance(l.get("seat"), int) and not l.get("looker")})

    def check_relayed(self, since, decision, what):
        """The seat's wild decision reached every seat of the log (5 s)."""
        seat = self.seat
        deadline = time.monotonic() + CLICK_TIMEOUT
        while True:
            self.log.poll()
            got = {l["seat"] for l in self.log.lines[since:] if l.get("dir") == "out" and
                   l.get("code") == TM_WILD_DECISION and l.get("chair") == seat and
                   l.get("decision") == decision and isinstance(l.get("seat"), int)}
            missing = [s for s in self.seats_in_log() if s not in got]
            if not missing:
                self.say("relay ok: %s: decision %d reached seats %s" % (what, decision, sorted(got)))
                return
            if time.monotonic() >= deadline:
                raise DriveError("%s: the decision %d (%d) never reached seats %s; last server line: %s" %
                                 (what, decision, TM_WILD_DECISION, missing, self.log.last_line()))
            time.sleep(0.02)

    def click_drawn_until(self, pred, what, settle):
        """Clicks the drawn tile each second until a line pred accepts comes."""
        x, y = places.own_tile(self.current_layout(), FULL_ROW, 0)
        mark = self.log.mark()
        deadline = time.monotonic() + settle + CLICK_TIMEOUT
        next_click = 0.0
        while True:
            line = self.log.find(pred, mark)
            if line is not None:
                return line, mark
            now = time.monotonic()
            if now >= deadline:
                raise DriveError("click on the drawn tile at (%d, %d): no %s within %.0f s; last server line: %s" %
                                 (x, y, what, CLICK_TIMEOUT, self.log.last_line()))
            if now >= next_click:
                self.pointer.click(x, y, "the drawn tile")
                next_click = now + 1.0
            time.sleep(0.02)

    def wild_message(self, kind):
        seat = self.seat
        return lambda l: serverlog.request(seat, serverlog.GR_TABLE_MESSAGE)(l) and l.get("kind") == kind

    def play_move(self, step, settle):
        """A drawn tile's move as the plan names it."""
        self.moves.pop(0)
        action = step["action"]
        self.say("move: %s" % step["text"])
        if action == "gang4":
            if settle:
                time.sleep(min(settle, 2.0))
            mark = self.log.mark()
            x, y = self.click_button("gang", GR_GANG_KIND4, "the gang button (three of the riff kind)", mark)
            self.wait_reply(GR_GANG_KIND4, mark, "the kind-4 gang")
            time.sleep(0.8)
            self.move_shot(action)
            self.discard_standing()
            return
        multiplier = self.own_multiplier()
        if action == "flower":
            line, mark = self.click_drawn_until(serverlog.request(self.seat, serverlog.GR_FLOWER),
                                                "lay-out request %d" % serverlog.GR_FLOWER, settle)
            self.after_flower(mark)
            self.check_multiplier(multiplier, 2, "the lay-out of %s" % step["text"].split(":")[-1])
            self.move_shot(action)
            return
        # A wild tile: the click announces it, the decision follows.
        _, mark = self.click_drawn_until(self.wild_message(TM_WILD_PENDING),
                                         "announcement %d" % TM_WILD_PENDING, settle)
        time.sleep(0.3)
        lay = self.current_layout()
        buttons = places.decision_buttons(lay)
        if action == "clock":
            before = self.move_shot("clock-asked")
            decided = self.log.wait(lambda l: l.get("seat") == self.seat and l.get("dir") == "out" and
                                    l.get("code") == TM_WILD_DECISION and l.get("chair") == self.seat, mark,
                                    DECISION_CLOCK + DECISION_GRACE + CLICK_TIMEOUT)
            if decided is None:
                raise DriveError("no decision came for the undecided wild tile; last server line: %s" %
                                 self.log.last_line())
            own = self.log.find(self.wild_message(TM_WILD_DECISION), mark)
            self.say("the clock decided %s (%s)" % (decided.get("decision"),
                                                    "the client's clock" if own else "the server's clock"))
            if decided.get("decision") != 1:
                raise DriveError("the clock's decision was %s, not 1 (lay out)" % decided.get("decision"))
            self.check_relayed(mark, 1, "the clock's decision")
            self.wait_request(serverlog.GR_FLOWER, mark, "the clock's lay-out", *buttons["wildgang"])
            self.after_flower(mark)
            self.check_multiplier(multiplier, 4, "the clock's lay-out")
            after = self.move_shot(action)
            self.check_buttons_gone(before, after, buttons)
            return
        name, decision = ("wildgang", 1) if action == "lay" else ("nogang", 0)
        x, y = buttons[name]
        label = "the %s decision button" % ("lay-out" if decision else "discard-it")
        # The buttons show once the announcement's answer is handled: the
        # click is repeated each second until the decision goes out.
        deadline = time.monotonic() + CLICK_TIMEOUT
        while True:
            self.pointer.click(x, y, label)
            line = self.log.wait(self.wild_message(TM_WILD_DECISION), mark, 1.0)
            if line is not None:
                break
            if time.monotonic() >= deadline:
                raise DriveError("click on %s at (%d, %d): no request %d (%d) within %.0f s; last server line: %s" %
                                 (label, x, y, serverlog.GR_TABLE_MESSAGE, TM_WILD_DECISION, CLICK_TIMEOUT,
                                  self.log.last_line()))
        if line.get("decision") != decision:
            raise DriveError("%s sent decision %s" % (label, line.get("decision")))
        self.check_relayed(mark, decision, label)
        if decision:
            self.wait_request(serverlog.GR_FLOWER, mark, label, x, y)
            self.after_flower(mark)
            self.check_multiplier(multiplier, 4, "the lay-out by %s" % label)
        else:
            self.wait_request(serverlog.GR_DISCARD, mark, label, x, y)
        self.move_shot(action)

    def check_buttons_gone(self, before, after, buttons):
        """The decision buttons' places changed between the asked and the decided screen."""
        ox, oy = self.window_origin()
        for name, (x, y) in sorted(buttons.items()):
            square = [(x + dx, y + dy) for dx in range(-12, 13, 3) for dy in range(-8, 9, 2)]
            changed = sum(1 for px, py in square if differs(pixel(before, ox + px, oy + py),
                                                            pixel(after, ox + px, oy + py)))
            ok = 3 * changed >= len(square)
            self.say("probe %s: the %s button gone (%d of %d sampled pixels changed)" %
                     ("ok" if ok else "FAIL", name, changed, len(square)))
            if not ok:
                self.probe_failures.append("the %s button still shown after the clock" % name)

    def discard_standing(self):
        """Throws a standing tile after a gang without replacement: the
        places from the right are clicked in turn until a discard comes."""
        mark = self.log.mark()
        lay = self.current_layout()
        for k in (1, 2, 3, 4, 1, 2, 3, 4):
            x, y = places.own_tile(lay, FULL_ROW, k)
            self.pointer.click(x, y, "standing tile %d" % k)
            if self.log.wait(serverlog.request(self.seat, serverlog.GR_DISCARD), mark, 1.0) is not None:
                return
        raise DriveError("no discard after the gang; last server line: %s" % self.log.last_line())

    def take_hu(self, offer):
        """The server's hu offer taken with the hu button."""
        self.moves.pop(0)
        self.say("move: hu on the offer %s" % json.dumps(offer))
        where = lambda lay: places.claim_buttons(lay)["hu"]  # noqa: E731
        mark = self.log.mark()
        x, y = where(self.current_layout())
        line = self.click_expecting(x, y, "the hu button (offered)", serverlog.GR_HU, mark, where)
        if line.get("way") != HU_OFFERED_WAY or line.get("tile") != offer.get("tile") or \
                line.get("other") != offer.get("from"):
            raise DriveError("the hu on the offer named way %s tile %s from %s; the offer tile %s from %s" %
                             (line.get("way"), line.get("tile"), line.get("other"), offer.get("tile"),
                              offer.get("from")))
        reply = self.log.wait(lambda l: l.get("seat") == self.seat and l.get("dir") == "reply" and
                              l.get("request") == serverlog.GR_HU, mark, CLICK_TIMEOUT)
        self.say("hu on the offer answered %s" % (reply.get("code") if reply else "nothing"))
        time.sleep(0.5)
        self.move_shot("hu")

    def hand_start(self, since, timeout):
        """Index of the next hand's start line after since."""
        line = self.log.wait(lambda l: l.get("event") == "start", since, timeout)
        if line is None:
            raise DriveError("no hand started within %d s; last server line: %s" % (timeout, self.log.last_line()))
        return self.log.lines.index(line, since)

    def press_continue(self):
        """The result window's continue button, then the start button.

        Continue closes the window and shows the start button (a client may
        also send its ready at once); the start button sends the ready.
        """
        mark = self.log.mark()
        lay = self.current_layout()
        x, y = places.continue_button(lay)
        self.pointer.click(x, y, "the continue button")
        if self.log.wait(serverlog.request(self.seat, serverlog.GR_START), mark, CONTINUE_SETTLE) is not None:
            return
        lay = self.current_layout()
        if lay.start == (0, 0):
            raise DriveError("no start button in the layout line after the continue button")
        self.click_expecting(lay.start[0], lay.start[1], "the start button after the result", serverlog.GR_START,
                             mark, lambda l: l.start)

    def press_start(self):
        """The start button, unless the seat's client said it is ready already."""
        if self.log.wait(serverlog.request(self.seat, serverlog.GR_START), 0, 2.0) is not None:
            return
        lay = self.current_layout()
        if lay.start == (0, 0):
            raise DriveError("no start button in the layout line and no start request from chair %d" % self.seat)
        self.click_expecting(lay.start[0], lay.start[1], "the start button", serverlog.GR_START, self.log.mark())

    def shot(self, name):
        if not self.args.shots:
            return
        os.makedirs(self.args.shots, exist_ok=True)
        path = screenshot(os.path.join(self.args.shots, name), self.args.display)
        self.say("screenshot " + path)

    def check_hand_multipliers(self, number):
        """The boards' multipliers at the hand's end against the result
        window's (the client's last "hand end multipliers:" line, by chair)."""
        found = re.findall(r"hand end multipliers: boards=([\d,]+) result=([\d,]+)",
                           read_client_log(self.args.client_log))
        if not found:
            return
        boards, result = found[-1]
        if boards == result:
            self.say("multipliers ok: hand %d, the boards %s as the result" % (number, boards))
        else:
            self.say("multipliers differ: hand %d, the boards %s, the result %s" % (number, boards, result))
            self.probe_failures.append("hand %d's boards %s against the result's %s" % (number, boards, result))

    def run(self):
        if self.seat is None:
            self.seat = self.find_seat(self.args.timeout)
        self.say("playing chair %d for %d hand(s)" % (self.seat, self.args.hands))
        self.current_layout(self.args.timeout)
        self.shot("table.png")
        # The hand running when the driver starts is the first it plays.
        self.log.poll()
        starts = [i for i, l in enumerate(self.log.lines) if l.get("event") == "start"]
        if not starts:
            self.press_start()
        since = starts[-1] if starts else self.hand_start(0, self.args.timeout)
        for n in range(1, self.args.hands + 1):
            end = self.play_hand(n, since)
            # The result window shows a moment after the notification.
            time.sleep(1.0)
            self.shot("hand-%d.png" % n)
            self.check_hand_multipliers(n)
            if n < self.args.hands or self.args.next_deal:
                self.press_continue()
                since = self.hand_start(end, self.args.timeout)
        if self.args.next_deal:
            self.say("hand %d dealt" % (self.args.hands + 1))
            time.sleep(DEAL_SECONDS / 2)
            self.shot("dealt-%d.png" % (self.args.hands + 1))
        if self.moves:
            raise DriveError("moves the hands never allowed: %s" % ", ".join(s["text"] for s in self.moves))
        if self.plan:
            raise DriveError("claims the hands never offered: %s" % ", ".join(s["text"] for s in self.plan))
        if self.probe_failures:
            raise DriveError("probes failed (melds at their row places, buttons, multiplier): %s" %
                             ", ".join(self.probe_failures))
        return 0


def parse_args(argv):
    p = argparse.ArgumentParser(description="Plays whole hands at a running game client.")
    p.add_argument("--hands", type=int, default=1, help="hands to play (default 1)")
    p.add_argument("--server-log", required=True, help="the stand-in server's per-seat JSON log")
    p.add_argument("--client-log", required=True, help="the client's log file, or the folder holding it")
    p.add_argument("--display", default=None, help="X display (default: $DISPLAY)")
    p.add_argument("--seat", type=int, default=None, help="the player's chair (default: from the server log)")
    p.add_argument("--client-pid", type=int, default=None, help="the client's process id, to find its window")
    p.add_argument("--timeout", type=int, default=120, help="seconds a hand may last (default 120)")
    p.add_argument("--shots", default=None, help="a folder for the screenshots (none without it)")
    p.add_argument("--win", action="store_true",
                   help="win with the hu button when a drawn tile completes the hand (default: discard it)")
    p.add_argument("--next-deal", action="store_true",
                   help="after the last hand, continue and wait for the next hand's deal")
    p.add_argument("--claims", default=None, metavar="PLAN",
                   help="claims to make through the bar, in order (see the program's description)")
    p.add_argument("--moves", default=None, metavar="PLAN",
                   help="this game's own moves to make, in order (see the program's description)")
    args = p.parse_args(argv)
    if args.moves:
        try:
            parse_moves(args.moves)
        except ValueError as e:
            p.error(str(e))
    if args.claims:
        try:
            parse_plan(args.claims)
        except ValueError as e:
            p.error(str(e))
    if args.hands < 1:
        p.error("--hands must be at least 1")
    return args


def main(argv=None):
    args = parse_args(sys.argv[1:] if argv is None else argv)
    if not serverlog.wait_for_file(args.server_log, 30.0):
        print("play: no server log at %s" % args.server_log, file=sys.stderr)
        return 1
    try:
        pointer = Pointer(display=args.display, client_pid=args.client_pid)
        return Driver(args, pointer, serverlog.SeatLog(args.server_log)).run()
    except (DriveError, ClickError) as e:
        print("play: " + str(e), file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
