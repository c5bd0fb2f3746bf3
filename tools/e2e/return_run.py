#!/usr/bin/env python3
"""Returning to a running hand end to end, under a private X server.

    return_run.py [--build DIR] [--out DIR] [--screen WxH]

The player at seat 0 deals the hand of scenarios/return_melds.table (its
draws fixed, the turn clock 120 s) and plays its first turns with play.py's
pieces: seat 2 pengs its first discard, it pengs seat 2's next one, seat 3
lays out a red dragon (its board x2) and the player lays out a wild tile
with the decision's lay-out button (its board x4); the bots then pass every
discard. At its third draw, a tile that the view sorts in front of every
standing tile (so the row a rebuild sorts looks as it did), the table waits
on the player and, once the client has shown every discard and the screen
stands still, the screen is taken (both pengs, the laid-out tiles and the
two boards' multipliers on it); then:

- the server drops the player's link (push port "drop"): the client logs the
  network failure, clears and rebuilds its table (a "table rebuilt:" line)
  and shows its box (the window compared with the one before);
- the box's countdown closes the program, which starts itself again on the
  hall's channel: the hall sees the new window get ready and sends the start
  data again; the new process has the hall's fields with look-on 0 and
  relaunch 1, the very channel of the first;
- the server answers its entry (200110) with 210210 and sends the table
  state (211160); the table area of the new window equals the one before the
  drop, but for the clock's digits (masked: they count down) and the
  pointer's place (moved off the table before either screen is taken), and
  the new client names the own board's multiplier 4 again;
- the push port sends the table state three times in a row: the client
  rebuilds three times and its sprite counts stay those of the first
  rebuild, and the table area still equals the one before the drop;
- the hand is played to its end (its result reaches the seat) and no
  failure notice (201162) is in the seat log.

Screenshots and logs stay in the output folder. Exit status 0 only when
every check held.
"""

import argparse
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import handorder  # noqa: E402
import places  # noqa: E402
import play  # noqa: E402
import serverlog  # noqa: E402
from chat_run import window_shot  # noqa: E402
from pointer import Pointer  # noqa: E402
from stack import Checks, Stack, run_arguments, wait_until  # noqa: E402

USER = 8401
TABLE = 1
GR_ENTER = 200110
RC_REENTERED = 210210
GN_TABLE_STATE = 211160
# The own draw at which the link is dropped (the banker's deal is no draw,
# nor a lay-out's replacement).
DROP_DRAW = 3
# The box's countdown (10 s) and the new process's start.
RELAUNCH_TIMEOUT = 40
# Pixels that differ by more than this on a channel count as changed.
TOLERANCE = 24

SCENARIO = """; The return run: the player deals at seat 0 against three bots.
[ROOM]
Id=311
GameId=31
Name=银子房
GroupName=测试麻将
Options=0x4

[TABLE]
Number=%d
Seats=player,bot,bot,bot
Script=run.table

[SEAT0]
Id=%d
Name=玩家
Sex=0
Silver=1000000

[SEAT1]
Id=900401
Name=南风妹
Sex=1
Silver=1000000

[SEAT2]
Id=900402
Name=西风哥
Sex=0
Silver=1000000

[SEAT3]
Id=900403
Name=北风姐
Sex=1
Silver=1000000
""" % (TABLE, USER)

# The hand's deal and the bots' moves: see the script's own notes. Before the
# drop the table holds the player's peng and seat 2's, the player's wild tile
# laid out (its board x4) and seat 3's red dragon laid out (its board x2).
TABLE_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "scenarios", "return_melds.table")
# The player's own moves before the drop, as play.py's plans name them.
CLAIMS = "peng:9s:3m"
MOVES = "lay:2m"
# The seat that pengs the player's first discard.
MELD_BOT = 2

check = Checks("return")

_REBUILT = re.compile(r"table rebuilt: sprites in use=(\d+) shown=(\d+)")
_SHOWN = re.compile(r"own discard shown: tile=(-?\d+)")


# ---------------------------------------------------------------- pictures

def diff_boxes(a, b, rect, masks=(), cell=16):
    """The changed pixels inside rect (left, top, right, bottom) outside the
    masks, and the cells (cell x cell squares, as rectangles) holding any."""
    w, h, da = a
    _, _, db = b
    left, top, right, bottom = max(rect[0], 0), max(rect[1], 0), min(rect[2], w), min(rect[3], h)
    changed = 0
    cells = set()
    for y in range(top, bottom):
        row = 3 * y * w
        for x in range(left, right):
            if any(m[0] <= x < m[2] and m[1] <= y < m[3] for m in masks):
                continue
            i = row + 3 * x
            if max(abs(da[i] - db[i]), abs(da[i + 1] - db[i + 1]), abs(da[i + 2] - db[i + 2])) > TOLERANCE:
                changed += 1
                cells.add((x // cell, y // cell))
    boxes = sorted((cx * cell, cy * cell, cx * cell + cell, cy * cell + cell) for cx, cy in cells)
    return changed, boxes


def same_outside(a, b, rect, mask):
    """Whether two shots are byte for byte the same inside rect but for the
    mask (compared row by row: a settled screen repeats exactly)."""
    w, h, da = a
    _, _, db = b
    left, top, right, bottom = max(rect[0], 0), max(rect[1], 0), min(rect[2], w), min(rect[3], h)
    for y in range(top, bottom):
        row = 3 * y * w
        spans = [(left, right)]
        if mask[1] <= y < mask[3]:
            spans = [(left, max(left, mask[0])), (min(right, mask[2]), right)]
        for x0, x1 in spans:
            if x0 < x1 and da[row + 3 * x0:row + 3 * x1] != db[row + 3 * x0:row + 3 * x1]:
                return False
    return True


def settled_shot(display, window, png, rect, mask, seconds=30):
    """The window once its table has settled: shots half a second apart until
    two in a row are the same (the clock's digits masked). None when it never
    settles within the time."""
    last = window_shot(display, window, png)
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        time.sleep(0.5)
        shot = window_shot(display, window, png)
        if same_outside(last, shot, rect, mask):
            return shot
        last = shot
    return None


def clock_mask(lay):
    """The turn clock's digits: the clock's round picture stands with its
    right edge on the table's centre line, a little above the centre, its
    counter inside it; the digits count down (a rebuilt client restarts them
    from the table state's time)."""
    cx = (lay.left + lay.right) // 2
    cy = (lay.top + lay.bottom) // 2
    return (cx - 90, cy - 65, cx - 5, cy - 5)


def move_pointer_off(display, window, lay):
    """The pointer to the window's lower left corner, off the table: a
    hovered tile is drawn raised."""
    env = dict(os.environ, DISPLAY=display)
    subprocess.run(["xdotool", "mousemove", "--window", str(window), "2", str(lay.screen_height - 2)], env=env,
                   check=False, capture_output=True, timeout=10)


# ---------------------------------------------------------------- processes

def hall_fields(pid):
    """The hall's fields of a running client's command line ('|'-joined,
    quoted); [] when it is gone."""
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            argv = f.read().decode("utf-8", "replace").split("\0")
    except OSError:
        return []
    if len(argv) < 2:
        return []
    line = argv[1]
    if len(line) >= 2 and line[0] == '"' and line[-1] == '"':
        line = line[1:-1]
    return line.split("|")


def channel_of(pid, fields):
    try:
        return os.readlink("/proc/%d/fd/%s" % (pid, fields[3]))
    except (OSError, IndexError):
        return None


def rebuilt_counts(text):
    return [(int(a), int(b)) for a, b in _REBUILT.findall(text)]


def driver_for(stack, pointer, log, seat, claims=None, moves=None):
    ns = argparse.Namespace(hands=1, server_log=stack.seat_log, client_log=stack.game, display=stack.display,
                            seat=seat, client_pid=None, timeout=240, shots=None, win=False, next_deal=False,
                            claims=claims, moves=moves)
    return play.Driver(ns, pointer, log)


def play_to_draw(driver, since, draws):
    """Plays the seat's turns (the driver's plans first, else discarding each
    drawn tile and passing offers) until its draw number draws; returns that
    draw's answer line."""
    count = 0
    acted = False
    deadline = time.monotonic() + 120
    while time.monotonic() < deadline:
        driver.log.poll()
        what, line = driver.pending(since)
        if what == "result":
            raise play.DriveError("the hand ended before draw %d" % draws)
        if what == "discard":
            tile = line.get("tile", -1)
            if line.get("request") == serverlog.GR_DRAW:
                count += 1
                if count == draws:
                    return line
            settle = 0.0 if acted else play.DEAL_SECONDS
            acted = True
            move = driver.next_move(("lay", "keep", "flower", "gang4", "clock"), tile)
            if move is not None:
                driver.play_move(move, settle)
            else:
                driver.discard_drawn(driver.log.mark(), settle)
        elif what == "pass":
            step = driver.next_step(("peng", "chi", "gang", "pass"), line.get("tile", -1))
            if step is None:
                driver.pass_claim(line)
            else:
                driver.claim(step, line)
        else:
            time.sleep(0.02)
    raise play.DriveError("draw %d did not come within 120 s; last server line: %s" % (draws,
                                                                                       driver.log.last_line()))


def find_window(pid, display):
    try:
        return Pointer(display=display, client_pid=pid)
    except play.ClickError:
        return None


# ---------------------------------------------------------------- the run

def main(argv):
    args, out = run_arguments(argv, __doc__, "return")
    with open(TABLE_SCRIPT, encoding="utf-8") as f:
        table_text = f.read()
    stack = Stack(args.build, out, SCENARIO, table_text=table_text, server_extra="PushPort=any\n")
    start = time.monotonic()
    try:
        rc = run(stack, out)
    except (play.DriveError, play.ClickError) as e:
        check(False, "the driver", str(e))
        rc = 1
    finally:
        stack.stop()
    stack.check_sanitizers(check)
    print("return: %s in %.0f s" % ("%d check(s) failed" % check.failed if check.failed else "every check held",
                                    time.monotonic() - start), flush=True)
    return 1 if check.failed else rc


def run(stack, out):
    stack.lay_out()
    stack.start_x()
    stack.start_server(bot_delay_ms=300, turn_seconds=120, claim_seconds=4, push=True)
    stack.start_hall()
    log = serverlog.SeatLog(stack.seat_log)
    entered = log.wait(lambda l: l.get("dir") == "reply" and l.get("request") == GR_ENTER, 0, 90)
    if not check(entered is not None, "the player's client entered the table", log.last_line()):
        return 1
    seat = entered.get("seat", 0)
    pids = wait_until(lambda: stack.client_pids(), 30, 0.5)
    pointer = wait_until(lambda: find_window(pids[0], stack.display), 30, 0.5) if pids else None
    if not check(pointer is not None, "the game window"):
        return 1
    first_pid = pids[0]
    first_fields = hall_fields(first_pid)
    first_channel = channel_of(first_pid, first_fields)
    time.sleep(2)
    driver = driver_for(stack, pointer, log, seat, CLAIMS, MOVES)
    driver.press_start()
    dealt = log.wait(serverlog.notice(seat, serverlog.GN_ROUND_START), 0, 60)
    if not check(dealt is not None, "the hand is dealt", log.last_line()):
        return 1
    since = next(i for i, l in enumerate(log.lines) if l.get("event") == "start")

    # (1) A few turns with the melds and the lay-outs, then the table waits on
    # the player's third draw.
    drawn = play_to_draw(driver, since, DROP_DRAW)
    check(not driver.plan and not driver.moves and not driver.probe_failures,
          "the player pengs 9s and lays its wild 2m out before the drop, each probed (%s)" % (
              [s["text"] for s in driver.plan + driver.moves] + driver.probe_failures or "none left"))
    laid = log.last(lambda l: l.get("seat") == seat and "laid%d" % MELD_BOT in l)
    own_set = sorted(handorder.tile_kind(t) for t in (laid or {}).get("laid%d" % seat, []))
    bot_set = sorted(handorder.tile_kind(t) for t in (laid or {}).get("laid%d" % MELD_BOT, []))
    red = [t for t in (laid or {}).get("river3", []) if handorder.tile_kind(t) == handorder.tile_kind(
        handorder.RED_DRAGON)]
    check(own_set == [29] * 3 and bot_set == [37] * 3 and len(red) == 1,
          "the table holds the player's peng, seat %d's peng and seat 3's red dragon laid out (%s, %s, %s)" % (
              MELD_BOT, own_set, bot_set, red))
    multiplier = play.own_multiplier(stack.client_log_text(), seat)
    check(multiplier == 4, "the own board shows the multiplier 4 of the wild tile laid out (%d)" % multiplier)
    tile = drawn.get("tile", -1)
    standing = [t for t in log.seat_hand(seat) if t != tile]
    front = all(handorder.tile_kind(t) < handorder.tile_kind(tile) for t in standing)
    check(front, "the drop turn's drawn tile %d (kind %d) sorts in front of the standing tiles" % (
        tile, handorder.tile_kind(tile)))
    discards = sum(1 for l in log.lines[since:] if serverlog.request(seat, serverlog.GR_DISCARD)(l))
    # The client has laid out every discard the server took (its own line
    # each), and the drawn tile's slide and the last throw have ended: the
    # screen stands still before it is taken.
    shown = wait_until(lambda: len(_SHOWN.findall(stack.client_log_text())) >= discards, 20)
    check(shown, "the client shows the %d discards the server took (%d lines)" % (
        discards, len(_SHOWN.findall(stack.client_log_text()))))
    lay = places.last_layout(stack.client_log_text())
    if not check(lay is not None, "the client's layout line"):
        return 1
    move_pointer_off(stack.display, pointer.window, lay)
    table = (lay.left, lay.top, lay.right, lay.bottom)
    mask = clock_mask(lay)
    before = settled_shot(stack.display, pointer.window, os.path.join(out, "before-drop.png"), table, mask)
    if not check(before is not None, "the table stands still before the drop (two shots in a row the same)"):
        return 1

    # (2) The drop: the network failure's rebuild and box.
    text = stack.client_log_text()
    rebuilt_before = len(rebuilt_counts(text))
    mark = log.mark()
    check(stack.push("drop %d" % USER) == "ok", "the push port drops the player's link after %d discards" %
          discards)
    told = wait_until(lambda: "link lost during the hand: network failure" in stack.client_log_text(), 5)
    check(told, "the client takes the network failure path (its log line)")
    rebuilt = wait_until(lambda: len(rebuilt_counts(stack.client_log_text())) > rebuilt_before, 5)
    check(rebuilt, "the client cleared and rebuilt its table on the failure (%s)" % (
        rebuilt_counts(stack.client_log_text())[rebuilt_before:],))
    time.sleep(1.5)
    box_shot = window_shot(stack.display, pointer.window, os.path.join(out, "network-box.png"))
    changed, boxes = diff_boxes(before, box_shot, table, (mask,))
    check(changed > 2000, "the box is drawn over the table (%d pixels changed, in %s..%s)" % (
        changed, boxes[:1], boxes[-1:]))

    # (3) The program starts again and returns to its seat.
    gone = wait_until(lambda: first_pid not in stack.client_pids(), RELAUNCH_TIMEOUT, 0.2)
    check(gone, "the first client ends when the box's countdown closes it")
    new_pids = wait_until(lambda: [p for p in stack.client_pids() if p != first_pid], RELAUNCH_TIMEOUT, 0.2)
    if not check(bool(new_pids), "a new client process starts"):
        return 1
    pid = new_pids[0]
    fields = hall_fields(pid)
    same = len(fields) == 15 and len(first_fields) == 15 and all(
        i in (8, 9) or fields[i] == first_fields[i] for i in range(15))
    check(same and fields[8] == "0" and fields[9] == "1",
          "the new client has the hall's fifteen fields, look-on 0 and relaunch 1 (%s)" % "|".join(fields))
    check(first_channel is not None and channel_of(pid, fields) == first_channel,
          "the new client holds the very channel the hall gave the first (%s)" % first_channel)
    hall_log = os.path.join(stack.out, "hall.jsonl")

    def hall_text():
        try:
            with open(hall_log, encoding="utf-8", errors="replace") as f:
                return f.read()
        except OSError:
            return ""
    ready = wait_until(lambda: '"restarted client ready"' in hall_text(), RELAUNCH_TIMEOUT)
    check(ready, "the hall sees the new window ready on the same channel and sends the start data again")
    back = log.wait(lambda l: l.get("dir") == "reply" and l.get("request") == GR_ENTER, mark, RELAUNCH_TIMEOUT)
    check(back is not None and back.get("code") == RC_REENTERED and back.get("seat") == seat,
          "the server answers the entry (200110) with 210210 at seat %d" % seat, str(back))
    state = log.wait(serverlog.notice(seat, GN_TABLE_STATE), mark, 10)
    check(state is not None, "the server sends the table state (211160)", log.last_line())
    new_pointer = wait_until(lambda: find_window(pid, stack.display), 30, 0.5)
    if not check(new_pointer is not None, "the new game window"):
        return 1
    rebuilt = wait_until(lambda: len(rebuilt_counts(stack.client_log_text())) >= rebuilt_before + 2, 20)
    check(rebuilt, "the new client rebuilds its table from the table state")
    lay2 = places.last_layout(stack.client_log_text())
    check(lay2 is not None and (lay2.left, lay2.top, lay2.right, lay2.bottom) == table,
          "the new window lays the table out where the first did (%s)" % (lay2 and (lay2.left, lay2.top,
                                                                                    lay2.right, lay2.bottom),))
    move_pointer_off(stack.display, new_pointer.window, lay)
    # The new window draws the rebuilt table and the wall's last frames.
    after = settled_shot(stack.display, new_pointer.window, os.path.join(out, "after-rebuild.png"), table, mask)
    if not check(after is not None, "the rebuilt table stands still (two shots in a row the same)"):
        return 1
    multiplier = play.own_multiplier(stack.client_log_text(), seat)
    check(multiplier == 4, "the rebuilt own board has the multiplier 4 again (%d)" % multiplier)
    changed, boxes = diff_boxes(before, after, table, (mask,))
    check(changed == 0, "the table area after the rebuild equals the one before the drop, the clock's digits "
          "%s masked (%d pixels differ%s)" % (mask, changed, ", in %s" % boxes[:6] if boxes else ""))

    # (4) The table state three times in a row: the tiles stand once.
    counts_before = rebuilt_counts(stack.client_log_text())
    mark = log.mark()
    answers = [stack.push("state %d" % USER) for _ in range(3)]
    check(answers == ["ok"] * 3, "the push port sends the table state three times in a row (%s)" % answers)
    def states_sent():
        log.poll()
        return sum(1 for l in log.lines[mark:] if serverlog.notice(seat, GN_TABLE_STATE)(l)) >= 3
    states = wait_until(states_sent, 10)
    check(states, "three table states (211160) reach the seat")
    more = wait_until(lambda: len(rebuilt_counts(stack.client_log_text())) >= len(counts_before) + 3, 10)
    counts = rebuilt_counts(stack.client_log_text())
    last4 = counts[len(counts_before) - 1:]
    check(more and len(set(last4)) == 1,
          "each rebuild leaves the same sprites in use and shown, none doubled (%s)" % last4)
    again = settled_shot(stack.display, new_pointer.window, os.path.join(out, "after-three-states.png"), table,
                         mask)
    if not check(again is not None, "the table stands still after the three table states"):
        return 1
    changed, boxes = diff_boxes(before, again, table, (mask,))
    check(changed == 0, "the table area after the three table states equals the one before the drop "
          "(%d pixels differ%s)" % (changed, ", in %s" % boxes[:6] if boxes else ""))

    # (5) The hand is played to its end at the new window.
    driver2 = driver_for(stack, new_pointer, log, seat)
    driver2.play_hand(1, since)
    result = log.find(serverlog.notice(seat, serverlog.GN_ROUND_RESULT), since)
    check(result is not None, "the hand is played to its end (211080 to the seat)", log.last_line())
    time.sleep(1.0)
    window_shot(stack.display, new_pointer.window, os.path.join(out, "result.png"))

    log.poll()
    failed = [l for l in log.lines if l.get("code") == serverlog.GR_NOTIFY_FAILED or
              l.get("request") == serverlog.GR_NOTIFY_FAILED]
    check(not failed, "no failure notice (201162) in the seat log", str(failed[:1]))
    return 1 if check.failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
