#!/usr/bin/env python3
"""Looking on and the view-hand request end to end, under private X servers.

    lookon_run.py [--build DIR] [--out DIR]

The player at seat 0 deals and the table waits on its first discard; a
looker-on's client watches seat 0 from a display of its own. The player's
game ini starts with RejectKanPaiAsk=1. Checked, one "ok" or "FAIL" line each:

- the looker-on's table shows the player's hand as backs (pixel probes at
  the own row's tile places, computed by places.py from the looker-on's
  layout line; the player's own table shows faces there);
- the looker-on's view-hand button (the layout line's ask=) sends the
  request, which reaches the player's client; with RejectKanPaiAsk=1 the
  player's client shows no box and answers nothing, the looker-on gets
  nothing and keeps the backs; its own request line is in its chat;
- the player's settings panel clears RejectKanPaiAsk (the ini says 0);
- once the button is enabled again (15 s after the first request) a second
  request shows the player's box (its buttons' places from the client's
  `corner box:` and `view-hand box:` lines); its refuse button sends the
  answer (allow 0), the looker-on is told the refusal (229570 allow 0), no
  hand is sent, the box closes, the looker-on's table keeps the backs and its
  chat shows the refusal line beside its request line;
- 15 s later a third request shows the box again; its accept button sends
  the answer (allow 1), the result goes to the table, the hand to the
  looker-on, whose table then shows faces at the same places;
- no failure notice (201162) in the seat log.

Screenshots and logs stay in the output folder. Exit status 0 only when
every check held.
"""

import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import places  # noqa: E402
import play  # noqa: E402
import serverlog  # noqa: E402
from chat_run import changed, window_shot  # noqa: E402
from pointer import Pointer  # noqa: E402
from stack import Checks, Stack, run_arguments, wait_until  # noqa: E402

USER = 5001
LOOKER = 8101
TABLE = 2
GR_ASK_VIEW_HAND = 229550
GR_ANSWER_VIEW_HAND = 229560
GN_ASK_VIEW_HAND = 229550
GN_VIEW_HAND_RESULT = 229570
GN_SHOW_HANDS = 229580
# The view-hand button stays disabled this long after a request.
ASK_LOCK_S = 15.0
# The colour of the view-hand lines in the chat (0x2C5858 as red, green, blue).
VIEW_HAND_RGB = (0x58, 0x58, 0x2C)
LINE_PIXELS = 150
# The banker's hand before its first discard.
HAND = 14

SCENARIO = """; The look-on run: the player at seat 0 deals, three bots, a looker-on.
[ROOM]
Id=7
Name=旁观房
GroupName=测试麻将
Options=0x4

[TABLE]
Number=%d
Seats=player,bot,bot,bot
Script=run.table

[SEAT0]
Id=%d
Name=东风
Sex=0

[SEAT1]
Id=900101
Name=机器人乙
Sex=0

[SEAT2]
Id=900102
Name=机器人丙
Sex=1

[SEAT3]
Id=900103
Name=机器人丁
Sex=0

[LOOKON1]
Id=%d
Name=看客
Seat=0
""" % (TABLE, USER, LOOKER)

# The player deals and the bots pass: the table waits on the player's first
# discard, so the own row stays as dealt while the requests go round.
TABLE_SCRIPT = """seed 11
banker 0
dice 3 4
clock turn 120
seat 1 pass
seat 2 pass
seat 3 pass
"""

check = Checks("lookon")

_CORNER = re.compile(r"corner box: to=(-?\d+),(-?\d+) size=(\d+),(\d+)")
_BOX = re.compile(r"view-hand box: asker=(\d+) ok=(-?\d+),(-?\d+) cancel=(-?\d+),(-?\d+)")


def box_count(log_text):
    """How many view-hand boxes the client has shown."""
    return len(_BOX.findall(log_text))


def box_buttons(log_text):
    """The centres of the last view-hand box's accept and refuse buttons once
    it has slid into its corner: the box's line gives the buttons' offsets
    from its centre, the frame's corner line right after it where the box
    comes to rest. None without both lines."""
    box = None
    found = None
    for line in log_text.splitlines():
        m = _BOX.search(line)
        if m:
            box = [int(g) for g in m.groups()]
            continue
        m = _CORNER.search(line)
        if m and box is not None:
            x, y = int(m.group(1)), int(m.group(2))
            found = {"asker": box[0], "ok": (x + box[1], y + box[2]), "cancel": (x + box[3], y + box[4])}
            box = None
    return found


# ---------------------------------------------------------------- probes

def light_share(shot, x, y, w, h):
    """The share of light pixels (every channel above 170) in the w x h
    rectangle centred on (x, y), sampled every other pixel."""
    width, height, data = shot
    light = n = 0
    for yy in range(max(y - h // 2, 0), min(y + h // 2, height), 2):
        for xx in range(max(x - w // 2, 0), min(x + w // 2, width), 2):
            i = 3 * (yy * width + xx)
            n += 1
            if min(data[i], data[i + 1], data[i + 2]) > 170:
                light += 1
    return light / n if n else 0.0


def colour_count(shot, rect, rgb, tolerance=24):
    """How many pixels inside rect (left, top, right, bottom) are within
    tolerance of the colour rgb on every channel."""
    width, height, data = shot
    n = 0
    for y in range(max(rect[1], 0), min(rect[3], height)):
        for x in range(max(rect[0], 0), min(rect[2], width)):
            i = 3 * (y * width + x)
            if all(abs(data[i + c] - rgb[c]) <= tolerance for c in range(3)):
                n += 1
    return n


def side_panel(lay):
    """The side panel right of the table, where the chat lines are written."""
    return lay.right + 8, lay.top, lay.screen_width, lay.bottom


def hand_faces(shot, lay):
    """For each own standing tile but the drawn one: whether it shows a face.
    A face is mostly light ivory under its picture; a back is green but for
    its thin light edge."""
    out = []
    w, h = int(lay.fw) - 8, int(lay.fh) - 8
    for i in range(1, HAND):
        x, y = places.own_tile(lay, HAND, i)
        out.append(light_share(shot, x, y, w, h) > 0.4)
    return out


# ---------------------------------------------------------------- the run

def main(argv):
    args, out = run_arguments(argv, __doc__, "lookon")
    stack = Stack(args.build, out, SCENARIO, table_text=TABLE_SCRIPT)
    start = time.monotonic()
    try:
        rc = run(stack, out)
    finally:
        stack.stop()
    stack.check_sanitizers(check)
    print("lookon: %s in %.0f s" % ("%d check(s) failed" % check.failed if check.failed else "every check held",
                                    time.monotonic() - start), flush=True)
    return 1 if check.failed else rc


def find_window(stack, folder, display):
    pids = stack.client_pids(folder)
    if not pids:
        return None
    try:
        return Pointer(display=display, client_pid=pids[0])
    except play.ClickError:
        return None


def set_reject(ini, value):
    """RejectKanPaiAsk=value in the game ini's [GAMESET] (the other keys kept)."""
    with open(ini, "rb") as f:
        lines = f.read().decode("gbk").splitlines()
    out, inside, done = [], False, False
    for line in lines:
        s = line.strip()
        if s.startswith("["):
            if inside and not done:
                out.append("RejectKanPaiAsk=%d" % value)
                done = True
            inside = s.upper() == "[GAMESET]"
        elif inside and s.split("=", 1)[0].strip() == "RejectKanPaiAsk":
            continue
        out.append(line)
    if not done:
        if not inside:
            out.append("[GAMESET]")
        out.append("RejectKanPaiAsk=%d" % value)
    with open(ini, "wb") as f:
        f.write(("\r\n".join(out) + "\r\n").encode("gbk"))


def reject_value(ini):
    inside = False
    with open(ini, "rb") as f:
        for raw in f.read().decode("gbk", "replace").splitlines():
            s = raw.strip()
            if s.startswith("["):
                inside = s.upper() == "[GAMESET]"
            elif inside and s.split("=", 1)[0].strip() == "RejectKanPaiAsk":
                return s.split("=", 1)[1].strip()
    return None


def run(stack, out):
    look_folder = os.path.join(stack.root, "game-lookon")
    stack.lay_out()
    stack.lay_out(look_folder)
    ini = os.path.join(stack.game, "pavu.ini")
    set_reject(ini, 1)
    stack.start_x()
    look_display = stack.new_display()
    stack.start_server(bot_delay_ms=300, turn_seconds=120, claim_seconds=4)
    stack.start_hall()
    log = serverlog.SeatLog(stack.seat_log)
    entered = log.wait(lambda l: l.get("dir") == "reply" and l.get("request") == 200110 and not l.get("looker"),
                       0, 90)
    if not check(entered is not None, "the player's client entered the table", log.last_line()):
        return 1
    seat = entered.get("seat", 0)
    look_scenario = os.path.join(out, "scenario-lookon.ini")
    with open(look_scenario, "w", encoding="utf-8") as f:
        f.write(SCENARIO + "\n[HALL]\nUser=%d\n" % LOOKER)
    stack.start_hall(name="hall-lookon", scenario=look_scenario, folder=look_folder, display=look_display)
    looking = log.wait(lambda l: l.get("dir") == "reply" and l.get("request") == 200110 and l.get("looker"), 0,
                       90)
    check(looking is not None, "the looker-on's client entered the table", log.last_line())
    pointer = wait_until(lambda: find_window(stack, stack.game, stack.display), 30, 0.5)
    look_pointer = wait_until(lambda: find_window(stack, look_folder, look_display), 30, 0.5)
    if not check(pointer is not None and look_pointer is not None, "both game windows"):
        return 1
    time.sleep(2)
    if stack.start_hand(pointer, log, seat, check, 120) is None:
        return 1
    dealt = log.wait(serverlog.notice(seat, serverlog.GN_ROUND_START), 0, 60)
    if not check(dealt is not None, "the hand is dealt", log.last_line()):
        return 1
    # The deal's animation ends.
    time.sleep(4)

    def look_text():
        return stack.client_log_text(look_folder)

    def shots(name):
        return (window_shot(stack.display, pointer.window, os.path.join(out, name + ".png")),
                window_shot(look_display, look_pointer.window, os.path.join(out, name + "-lookon.png")))

    lay = places.last_layout(stack.client_log_text())
    look_lay = places.last_layout(look_text())
    if not check(lay is not None and look_lay is not None, "both clients' layout lines"):
        return 1
    own, seen = shots("dealt")
    own_dealt, dealt_seen = own, seen
    faces = hand_faces(own, lay)
    check(all(faces), "the player's own table shows the faces of its hand (%d of %d)" % (sum(faces), len(faces)))
    backs = hand_faces(seen, look_lay)
    check(not any(backs), "the looker-on's table shows the player's hand face down (%d faces of %d)" % (
        sum(backs), len(backs)))

    ask = places.all_places(look_lay).get("ask")
    if not check(ask is not None, "the looker-on's layout line gives the view-hand button (%s)" % (look_lay.ask,)):
        return 1

    # (1) RejectKanPaiAsk=1: the request reaches the player's client, which answers nothing.
    mark = log.mark()
    look_pointer.click(*ask, "the view-hand button")
    asked_at = time.monotonic()
    asked = log.wait(lambda l: l.get("dir") == "in" and l.get("code") == GR_ASK_VIEW_HAND and l.get("looker"),
                     mark, 5)
    check(asked is not None, "the click on the view-hand button at %s sends the request" % (ask,), log.last_line())
    reached = log.wait(lambda l: serverlog.notice(seat, GN_ASK_VIEW_HAND)(l) and l.get("asker") == LOOKER, mark, 5)
    check(reached is not None, "the request reaches the player's client (229550, asker %d)" % LOOKER,
          log.last_line())
    time.sleep(3)
    log.poll()
    after = log.lines[mark:]
    answered = [l for l in after if l.get("code") in (GR_ANSWER_VIEW_HAND, GN_VIEW_HAND_RESULT, GN_SHOW_HANDS)]
    check(not answered, "with RejectKanPaiAsk=1 nothing is answered or sent to the looker-on", str(answered[:1]))
    check(box_buttons(stack.client_log_text()) is None, "the player's client shows no view-hand box")
    own_ignored, seen = shots("ignored")
    backs = hand_faces(seen, look_lay)
    check(not any(backs), "the looker-on's table keeps the backs (%d faces of %d)" % (sum(backs), len(backs)))
    panel = side_panel(look_lay)
    before_lines = colour_count(dealt_seen, panel, VIEW_HAND_RGB)
    request_lines = colour_count(seen, panel, VIEW_HAND_RGB)
    # Antialiased text elsewhere in the panel comes near the colour too: a
    # line of it adds a few hundred pixels.
    check(request_lines - before_lines > LINE_PIXELS,
          "the looker-on's chat shows its request line (%d pixels of its colour in %s, %d before)" % (
              request_lines, panel, before_lines))

    # (2) The settings panel clears RejectKanPaiAsk.
    spots = places.options_places(lay)
    settings = places.settings_button(lay)
    if not check(spots and settings is not None, "the layout line gives the settings button and the panel"):
        return 1
    pointer.click(*settings, "the settings button")
    time.sleep(1.0)
    pointer.click(*spots["labelreject"], "the RejectKanPaiAsk label")
    time.sleep(0.5)
    shots("options-reject")
    pointer.click(*spots["ok"], "the options panel's OK")
    # The write follows the click within the client's next frames; on a busy
    # machine that is more than a fixed half second.
    wait_until(lambda: reject_value(ini) == "0", 10)
    check(reject_value(ini) == "0", "OK writes RejectKanPaiAsk=0 into the game ini (%s)" % reject_value(ini))

    # (3) The button is enabled again; the second request is refused at the box.
    wait = ASK_LOCK_S + 0.5 - (time.monotonic() - asked_at)
    if wait > 0:
        time.sleep(wait)
    mark = log.mark()
    boxes = box_count(stack.client_log_text())
    look_pointer.click(*ask, "the view-hand button, again")
    asked_at = time.monotonic()
    reached = log.wait(lambda l: serverlog.notice(seat, GN_ASK_VIEW_HAND)(l) and l.get("asker") == LOOKER, mark, 5)
    check(reached is not None, "the second request reaches the player's client", log.last_line())
    box = wait_until(lambda: box_count(stack.client_log_text()) > boxes and box_buttons(stack.client_log_text()), 5)
    if not check(box is not None and box["asker"] == LOOKER, "the player's client shows the view-hand box (%s)" % (
            box,)):
        return 1
    # The box slides up into its corner.
    time.sleep(1.5)
    own_box, _ = shots("box")
    corner = [m for m in map(_CORNER.search, stack.client_log_text().splitlines()) if m][-1]
    x, y, w, h = (int(g) for g in corner.groups())
    rect = (x - w // 2, y - h // 2, x + w // 2, y + h // 2)
    shown_share = changed(own_dealt, own_box, rect)
    quiet_share = changed(own_dealt, own_ignored, rect)
    check(shown_share > 0.3 and quiet_share < 0.05,
          "the box is drawn at %s (%.0f%% changed) and was not there after the ignored request (%.1f%%)" % (
              rect, 100 * shown_share, 100 * quiet_share))
    pointer.click(*box["cancel"], "the box's refuse button")
    answer = log.wait(lambda l: serverlog.request(seat, GR_ANSWER_VIEW_HAND)(l), mark, 5)
    check(answer is not None and answer.get("asker") == LOOKER and answer.get("allow") == 0,
          "the refuse button at %s sends the answer (229560, asker %d, allow 0)" % (box["cancel"], LOOKER),
          str(answer))
    result = log.wait(lambda l: l.get("dir") == "out" and l.get("code") == GN_VIEW_HAND_RESULT and
                      l.get("looker") and l.get("allow") == 0, mark, 5)
    check(result is not None, "the looker-on is told the refusal (229570, allow 0)", log.last_line())
    time.sleep(1.5)
    log.poll()
    sent = [l for l in log.lines[mark:] if l.get("code") == GN_SHOW_HANDS]
    check(not sent, "no hand goes to anyone after the refusal (no 229580)", str(sent[:1]))
    own_closed, seen = shots("refused-box")
    gone_share = changed(own_dealt, own_closed, rect)
    check(gone_share < 0.05, "the box is gone after the refusal (%.1f%% of its place changed)" % (100 * gone_share))
    backs = hand_faces(seen, look_lay)
    check(not any(backs), "the looker-on's table keeps the backs after the refusal (%d faces of %d)" % (
        sum(backs), len(backs)))
    refusal_lines = colour_count(seen, panel, VIEW_HAND_RGB)
    check(refusal_lines - request_lines > 2 * LINE_PIXELS, "the looker-on's chat shows the second request and the "
          "refusal (%d pixels of their colour, %d after the first request)" % (refusal_lines, request_lines))
    request_lines = refusal_lines

    # (4) The third request is allowed.
    wait = ASK_LOCK_S + 0.5 - (time.monotonic() - asked_at)
    if wait > 0:
        time.sleep(wait)
    mark = log.mark()
    boxes = box_count(stack.client_log_text())
    look_pointer.click(*ask, "the view-hand button, a third time")
    reached = log.wait(lambda l: serverlog.notice(seat, GN_ASK_VIEW_HAND)(l) and l.get("asker") == LOOKER, mark, 5)
    check(reached is not None, "the third request reaches the player's client", log.last_line())
    box = wait_until(lambda: box_count(stack.client_log_text()) > boxes and box_buttons(stack.client_log_text()), 5)
    if not check(box is not None and box["asker"] == LOOKER, "the player's client shows the box again (%s)" % (
            box,)):
        return 1
    time.sleep(1.5)
    shots("box-again")
    pointer.click(*box["ok"], "the box's accept button")
    answer = log.wait(lambda l: serverlog.request(seat, GR_ANSWER_VIEW_HAND)(l), mark, 5)
    check(answer is not None and answer.get("asker") == LOOKER and answer.get("allow") == 1,
          "the accept button at %s sends the answer (229560, asker %d, allow 1)" % (box["ok"], LOOKER),
          str(answer))
    result = log.wait(lambda l: l.get("dir") == "out" and l.get("code") == GN_VIEW_HAND_RESULT and
                      l.get("looker") and l.get("allow") == 1, mark, 5)
    check(result is not None, "the looker-on is told the answer (229570, allow 1)", log.last_line())
    shown = log.wait(lambda l: l.get("dir") == "out" and l.get("code") == GN_SHOW_HANDS and l.get("looker"),
                     mark, 5)
    check(shown is not None and shown.get("chair") == seat and shown.get("count") == HAND,
          "the hand goes to the looker-on (229580, chair %d, %d tiles)" % (seat, HAND), str(shown))
    time.sleep(1.0)
    own, seen = shots("allowed")
    faces = hand_faces(seen, look_lay)
    check(all(faces), "the looker-on's table shows the player's hand face up (%d of %d)" % (sum(faces), len(faces)))
    answer_lines = colour_count(seen, panel, VIEW_HAND_RGB)
    check(answer_lines - request_lines > 2 * LINE_PIXELS, "the looker-on's chat shows the third request and the "
          "answer (%d pixels of their colour, %d after the refusal)" % (answer_lines, request_lines))

    log.poll()
    failed = [l for l in log.lines if l.get("code") == serverlog.GR_NOTIFY_FAILED or
              l.get("request") == serverlog.GR_NOTIFY_FAILED]
    check(not failed, "no failure notice (201162) in the seat log", str(failed[:1]))
    return 1 if check.failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
