#!/usr/bin/env python3
"""The welfare grant end to end, under a private X server.

    welfare_run.py [--build DIR] [--out DIR]

A silver room with a welfare activity (one grant a day, a line far above the
player's silver so that the button's test stays due after a grant) and a
table whose banker, a bot, wins on its first turn. The player sits with 100
silver and an empty safe box. Checked, one "ok" or "FAIL" line each:

- the 低保 button is shown at the table on entry (screenshot, its colour);
- after the hand's result the continue button runs the automatic check: the
  safe box is asked, the claim 214000 names the activity, the server grants
  and sends 211600, and the player's silver is the grant's top-up;
- the player's own count in the game ini edited back to 0 (as a user could),
  the button opens the dialog (screenshot, its colour at its centre), and its
  claim button sends 214000, which the server refuses by its own daily count;
- the button then shows the rules box and sends no claim (the client counts
  the day used up after the server's limit text);
- a claim forged in the player's name on a second link (mjforgeclaim) is not
  granted: the server refuses the link's entry and drops it at the claim, and
  its log says why.

Screenshots and logs stay in the output folder. Exit status 0 only when
every check held.
"""

import glob
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import play  # noqa: E402
import serverlog  # noqa: E402
from pointer import Pointer, screenshot  # noqa: E402
from stack import Checks, Stack, run_arguments, wait_until  # noqa: E402

USER = 5001
ACTIVITY = 7
ROOM, TABLE = 7, 2  # the scenario's room and table
SEND_LINE = 1000
GR_SAFE_BOX = 200040
GR_WELFARE_CONFIG = 214010
GR_WELFARE_CLAIM = 214000
GN_SILVER = 211600
RC_OK = 10
# The activity begins this long after the server's start: at entry nothing is
# due yet, after the hand the automatic check claims.
BEGIN_AFTER = 30

SCENARIO = """; The welfare run: the player at seat 0 with 100 silver, three bots.
[ROOM]
Id=7
Name=低保房
GroupName=测试麻将
Options=0x4
TypeFlags=0x1000000

[TABLE]
Number=2
Seats=player,bot,bot,bot

[SEAT0]
Id=%d
Name=东风
Sex=0
Silver=100
SafeBox=0

[SEAT1]
Id=900101
Name=机器人乙
Sex=1
Silver=30000

[SEAT2]
Id=900102
Name=机器人丙
Sex=0
Silver=30000

[SEAT3]
Id=900103
Name=机器人丁
Sex=1
Silver=30000

[WELFARE]
Activity=%d
Begin=+%d
End=+86400
Status=1
DailyNum=1
WelfareLine=100000
SendLine=%d
DailyMax=3
""" % (USER, ACTIVITY, BEGIN_AFTER, SEND_LINE)


check = Checks("welfare")


def pixel(png, x, y):
    """The colour at (x, y) of a PNG as (r, g, b), through ImageMagick."""
    at = "p{%d,%d}" % (x, y)
    fmt = ",".join("%%[fx:int(255*%s.%s)]" % (at, c) for c in "rgb")
    r = subprocess.run(["convert", png, "-format", fmt, "info:"],
                       capture_output=True, text=True, timeout=60)
    try:
        return tuple(int(v) for v in r.stdout.strip().split(","))
    except ValueError:
        return None


def orange_rows_centre(png, x, y, n):
    """The middle of the orange rows (the claim button) in the n pixels of
    column x from row y down, or None: the dialog grows with its text, so
    the button's height is read from the screen."""
    r = subprocess.run(["convert", png, "-crop", "1x%d+%d+%d" % (n, x, y), "+repage", "-depth", "8", "rgb:-"],
                       capture_output=True, timeout=60)
    rows = []
    for i in range(0, len(r.stdout) - 2, 3):
        if r.stdout[i] - r.stdout[i + 2] > 40:
            rows.append(y + i // 3)
        elif rows and y + i // 3 - rows[-1] > 4:
            break  # the button's rows end; what lies below is the table
    return (rows[0] + rows[-1]) // 2 if rows else None


def near(c, ref, tol=40):
    return c is not None and all(abs(a - b) <= tol for a, b in zip(c, ref))


def window_origin(pointer, display):
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(pointer.window)],
                         env=dict(os.environ, DISPLAY=display), capture_output=True, text=True, timeout=10).stdout
    vals = dict(l.split("=", 1) for l in out.split() if "=" in l)
    return int(vals.get("X", 0)), int(vals.get("Y", 0))


def set_claim_count(ini, count):
    """The day's count in the own log section of the game ini, as a user would edit it."""
    with open(ini, "rb") as f:
        text = f.read().decode("gbk")
    section = "[user_%d_welfare_log]" % USER
    at = text.find(section)
    if at < 0:
        return False
    end = text.find("\n[", at + 1)
    end = len(text) if end < 0 else end
    body = re.sub(r"(?m)^count=\d+", "count=%d" % count, text[at:end])
    with open(ini, "wb") as f:
        f.write((text[:at] + body + text[end:]).encode("gbk"))
    return True


def main(argv):
    args, out = run_arguments(argv, __doc__, "welfare")
    stack = Stack(args.build, out, SCENARIO)
    try:
        rc = run(stack, out)
    finally:
        stack.stop()
    return rc if stack.check_sanitizers(check) else 1


def run(stack, out):
    stack.lay_out()
    stack.start_x()
    stack.start_server(bot_delay_ms=200, turn_seconds=2, claim_seconds=2)
    server_start = time.monotonic()
    stack.start_hall()
    log = serverlog.SeatLog(stack.seat_log)
    entered = log.wait(lambda l: l.get("dir") == "reply" and l.get("request") == 200110 and not l.get("looker"),
                       0, 90)
    if not check(entered is not None, "the client entered the table", log.last_line()):
        return 1
    seat = entered.get("seat", 0)
    layout = wait_until(lambda: play.places.last_layout(stack.client_log_text()), 30)
    if not check(layout is not None, "the client logged its table layout"):
        return 1
    def find_window():
        try:
            return Pointer(display=stack.display)
        except play.ClickError:
            return None
    pointer = wait_until(find_window, 30, 0.5)
    if not check(pointer is not None, "the game window is shown"):
        return 1
    ox, oy = window_origin(pointer, stack.display)
    time.sleep(2)

    # The button at the scene's bottom right, 30 above its foot.
    welfare = (layout.right - 25, layout.bottom - 30 - 15)
    # On a loaded machine the entry may draw later than the pause above.
    def entry_shot():
        shot = screenshot(os.path.join(out, "entry.png"), stack.display)
        colour = pixel(shot, ox + welfare[0], oy + welfare[1] - 8)
        orange = colour is not None and colour[0] > colour[1] > colour[2] and colour[0] - colour[2] > 80
        return shot, colour, orange

    shot, colour, orange = entry_shot()
    deadline = time.monotonic() + 10
    while not orange and time.monotonic() < deadline:
        time.sleep(0.5)
        shot, colour, orange = entry_shot()
    check(orange, "the 低保 button is shown on entry (%s)" % shot, "colour %s" % (colour,))

    check(log.find(serverlog.request(seat, GR_WELFARE_CLAIM)) is None,
          "before the activity's begin the entry claims nothing")

    # One hand: the start button, then the server's clock plays the player's
    # turns (2 s each) and the bots theirs, to the hand's result.
    driver = stack.start_hand(pointer, log, seat, check, 240, shots=out)
    if driver is None:
        return 1
    result = log.wait(lambda l: l.get("event") == "result", 0, 300, 0.2)
    if not check(result is not None, "a hand is played to its result", log.last_line()):
        return 1
    time.sleep(1.5)
    shot = screenshot(os.path.join(out, "result.png"), stack.display)
    print("welfare: the result window: %s" % shot, flush=True)
    # The result is closed by the continue button, or by the client's own
    # auto-play, which the server's clock switched on while it played the
    # player's turns; either runs the automatic check.
    mark = next(i for i, l in enumerate(log.lines) if l.get("event") == "result")
    claim = log.wait(serverlog.request(seat, GR_WELFARE_CLAIM), mark, 8)
    if claim is None:
        try:
            driver.press_continue()
        except (play.DriveError, play.ClickError) as e:
            print("welfare: the continue button: %s" % e, flush=True)
        claim = log.wait(serverlog.request(seat, GR_WELFARE_CLAIM), mark, 20)
    asked = log.find(serverlog.request(seat, GR_SAFE_BOX), mark)
    check(asked is not None, "closing the result asks the safe box (the automatic check)")
    check(claim is not None, "the automatic check claims (214000)", log.last_line())
    reply = log.wait(lambda l: l.get("seat") == seat and l.get("dir") == "reply"
                     and l.get("request") == GR_WELFARE_CLAIM, mark, 10)
    check(reply is not None and reply.get("code") == RC_OK, "the server grants the claim", str(reply))
    silver = log.wait(serverlog.notice(seat, GN_SILVER), mark, 10)
    check(silver is not None, "the server sends the new silver (211600)", str(silver))
    time.sleep(1.5)
    shot = screenshot(os.path.join(out, "granted.png"), stack.display)
    print("welfare: the grant's screen: %s; 211600: %s" % (shot, silver), flush=True)

    # The user's own count set back: the client offers again, the server decides.
    ini = os.path.join(stack.game, "pavu.ini")
    time.sleep(1)
    check(set_claim_count(ini, 0), "the day's count is found in the game ini's own section")
    time.sleep(11)  # the success box closes by itself after 10 s
    mark = log.mark()
    pointer.click(welfare[0], welfare[1], "the 低保 button")
    asked = log.wait(serverlog.request(seat, GR_SAFE_BOX), mark, 10)
    check(asked is not None, "the 低保 button runs the button's test (safe box asked)")
    time.sleep(1.5)
    shot = screenshot(os.path.join(out, "dialog.png"), stack.display)
    cx = layout.left + (layout.right - layout.left) // 2
    cy = layout.top + (layout.bottom - layout.top) // 2
    colour = pixel(shot, ox + cx, oy + cy - 20)
    check(near(colour, (0xbf, 0xe3, 0x9a), 60) or near(colour, (0x4f, 0x9a, 0x3a), 60) or
          near(colour, (0xf3, 0xf8, 0xef), 30),
          "the welfare dialog is shown at the scene's centre (%s)" % shot, "colour %s" % (colour,))

    mark = log.mark()
    button_y = orange_rows_centre(shot, ox + cx + 64, oy + cy, 140)
    pointer.click(cx + 64, cy + 140 // 3 if button_y is None else button_y - oy, "the dialog's claim button")
    claim = log.wait(serverlog.request(seat, GR_WELFARE_CLAIM), mark, 10)
    check(claim is not None, "the dialog's claim button sends 214000")
    reply = log.wait(lambda l: l.get("seat") == seat and l.get("dir") == "reply"
                     and l.get("request") == GR_WELFARE_CLAIM, mark, 10)
    check(reply is not None and reply.get("code") != RC_OK, "the server refuses it by its daily count", str(reply))
    time.sleep(1.5)
    screenshot(os.path.join(out, "refused.png"), stack.display)

    time.sleep(11)
    mark = log.mark()
    pointer.click(welfare[0], welfare[1], "the 低保 button")
    time.sleep(2)
    shot = screenshot(os.path.join(out, "used-up.png"), stack.display)
    log.poll()
    check(log.find(serverlog.request(seat, GR_WELFARE_CLAIM), mark) is None and
          log.find(serverlog.request(seat, GR_SAFE_BOX), mark) is None,
          "after the limit text the button asks nothing and claims nothing (%s)" % shot)
    forged_claim(stack, seat)
    return 1 if check.failed else 0


def forged_claim(stack, seat):
    """A second link claims in the player's name: the server refuses its entry
    (the user is in on another link) and drops it at the claim."""
    # The server logs beside its program, a file a day: only what this claim adds is read.
    logs = os.path.join(stack.build, "tools", "server")
    before = {f: os.path.getsize(f) for f in glob.glob(os.path.join(logs, "GameServer*.log"))}

    def added():
        text = ""
        for f in glob.glob(os.path.join(logs, "GameServer*.log")):
            with open(f, "rb") as fp:
                fp.seek(before.get(f, 0))
                text += fp.read().decode("gbk", "replace")
        return text
    forge = os.path.join(stack.build, "tools", "server", "mjforgeclaim")
    r = subprocess.run([forge, os.path.join(stack.game, "netlink.ini"), str(stack.server_port), str(USER),
                        str(ROOM), str(TABLE), str(seat), str(ACTIVITY)], capture_output=True, text=True, timeout=30)
    print("welfare: the forged claim: %s" % "; ".join(r.stdout.split("\n")).strip("; "), flush=True)
    check(r.returncode == 0, "a claim forged on a second link in the player's name is not granted",
          (r.stdout + r.stderr).strip())
    why = ("user %d enters table %d seat %d: the user is in on another link" % (USER, TABLE, seat),
           "dropped: a welfare claim for a seat the link does not hold")
    check(wait_until(lambda: all(w in added() for w in why), 5) is not None,
          "the server's log names why it refused the entry and the claim", added()[-400:])


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
