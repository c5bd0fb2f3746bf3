#!/usr/bin/env python3
"""Quitting a running hand with the others' consent, end to end, under a
private X server.

    quit_run.py [--build DIR] [--out DIR] [--screen WxH]

The player sits at a table with three bots, the turn clock at 6 s. At its
first turn to discard it closes the window with the frame's close button:
the force-quit box opens (its send button from the client's
`force-quit box: ok=x,y` line) and its send asks the others, who agree at
once. The client shows "其他玩家同意您退出游戏！" (`system box: ok=x,y`);
the run waits until the turn clock has run out behind the box and then
presses its OK. Checked, one "ok" or "FAIL" line each:

- the server lets the player go and drops no link of the player's (a request
  for the seat given up would be a fault the server closes the link for);
- the client asks nothing for the seat once it is given up, reads no network
  failure, and ends;
- the hall hears the normal leave (code 2, not the lost link's 5) and sees
  the client end with status 0; no client starts again.

Screenshots and logs stay in the output folder. Exit status 0 only when
every check held.
"""

import argparse
import glob
import json
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import places  # noqa: E402
import play  # noqa: E402
import serverlog  # noqa: E402
from chat_run import window_shot  # noqa: E402
from pointer import ClickError, Pointer  # noqa: E402
from stack import Checks, Stack, run_arguments, wait_until  # noqa: E402

USER = 8601
TABLE = 1
TURN_SECONDS = 6

SCENARIO = """; The quit run: the player and three bots.
[ROOM]
Id=312
GameId=31
Name=银子房
GroupName=测试麻将
Options=0x4

[TABLE]
Number=%d
Seats=player,bot,bot,bot

[SEAT0]
Id=%d
Name=玩家
Sex=0
Silver=1000000

[SEAT1]
Id=900601
Name=南风妹
Sex=1
Silver=1000000

[SEAT2]
Id=900602
Name=西风哥
Sex=0
Silver=1000000

[SEAT3]
Id=900603
Name=北风姐
Sex=1
Silver=1000000
""" % (TABLE, USER)

_BOX = re.compile(r"(force-quit box|system box): ok=(-?\d+),(-?\d+) cancel=(-?\d+),(-?\d+)")

check = Checks("quit")


def boxes(text, kind):
    """The OK (send) button's centre of every box of a kind logged, in order."""
    return [(int(m.group(2)), int(m.group(3))) for m in _BOX.finditer(text) if m.group(1) == kind]


def next_box(stack, kind, seen, timeout):
    """The OK button's centre of the first box of a kind logged after the
    seen ones; None when none comes within the time."""
    found = wait_until(lambda: boxes(stack.client_log_text(), kind)[seen:], timeout)
    return found[0] if found else None


def server_log_since(before, logs):
    """What the server's dated logs gained since the sizes in before."""
    text = ""
    for name in glob.glob(os.path.join(logs, "GameServer*.log")):
        with open(name, "rb") as f:
            f.seek(before.get(name, 0))
            text += f.read().decode("gbk", "replace")
    return text


def hall_records(path):
    out = []
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                try:
                    out.append(json.loads(line))
                except ValueError:
                    pass
    except FileNotFoundError:
        pass
    return out


def main(argv=None):
    args, out = run_arguments(argv, __doc__, "quit")
    stack = Stack(args.build, out, SCENARIO)
    # The server logs beside its program, a file a day: only what this run adds is read.
    logs = os.path.join(args.build, "tools", "server")
    before = {f: os.path.getsize(f) for f in glob.glob(os.path.join(logs, "GameServer*.log"))}
    try:
        stack.lay_out()
        stack.start_x()
        stack.start_server(bot_delay_ms=300, turn_seconds=TURN_SECONDS, claim_seconds=4)
        stack.start_hall()
        pids = wait_until(stack.client_pids, 30)
        if not check(bool(pids), "the hall starts the client"):
            return 1
        pid = pids[0]
        if not wait_until(lambda: places.last_layout(stack.client_log_text()), 30):
            check(False, "the client logs its layout")
            return 1
        # The start's wait box may still be up for a moment: the window found then may go.
        time.sleep(1.0)
        pointer = wait_until(lambda: Pointer(display=stack.display, client_pid=pid), 20)
        log = serverlog.SeatLog(stack.seat_log)
        serverlog.wait_for_file(stack.seat_log, 30)
        ns = argparse.Namespace(hands=1, server_log=stack.seat_log, client_log=stack.game, display=stack.display,
                                seat=None, client_pid=pid, timeout=120, shots=None, win=False, next_deal=False)
        driver = play.Driver(ns, pointer, log)
        driver.seat = driver.find_seat(30)
        driver.press_start()
        since = driver.hand_start(0, 30)
        # The first own turn to discard, passing what is offered before it.
        deadline = time.monotonic() + 90
        while time.monotonic() < deadline:
            log.poll()
            what, line = driver.pending(since)
            if what == "discard":
                break
            if what == "result":
                check(False, "the player's turn comes before the hand ends")
                return 1
            if what == "pass":
                driver.pass_claim(line)
            time.sleep(0.05)
        else:
            check(False, "the player's turn comes within 90 s")
            return 1
        turn_at = time.monotonic()
        lay = driver.current_layout()
        close = places.frame_close_button(lay)
        if not check(close is not None, "the layout line names the frame's close button", str(lay.frameclose)):
            return 1
        seen = len(boxes(stack.client_log_text(), "force-quit box"))
        pointer.click(close[0], close[1], "the frame's close button")
        send = next_box(stack, "force-quit box", seen, 10)
        if not check(send is not None, "closing during the hand opens the force-quit box"):
            return 1
        window_shot(stack.display, pointer.window, os.path.join(out, "force-quit-box.png"))
        seen = len(boxes(stack.client_log_text(), "system box"))
        pointer.click(send[0], send[1], "the force-quit box's send button")
        ok = next_box(stack, "system box", seen, 15)
        if not check(ok is not None, "the others' consent shows the client's box"):
            return 1
        time.sleep(1.0)
        window_shot(stack.display, pointer.window, os.path.join(out, "agreed-box.png"))
        # The turn clock runs out behind the box; its countdown (10 s) still runs.
        left = TURN_SECONDS + 2 - (time.monotonic() - turn_at)
        if left > 0:
            time.sleep(left)
        pointer.click(ok[0], ok[1], "the box's OK button")
        ended = wait_until(lambda: not os.path.exists("/proc/%d" % pid), 20)
        check(bool(ended), "the client ends after OK")
        # A relaunch would start a second client from the same folder.
        time.sleep(5.0)
        records = hall_records(os.path.join(out, "hall.jsonl"))
        leaves = [r for r in records if r.get("code") in (2, 5)]
        check(len(leaves) == 1 and leaves[0].get("code") == 2 and leaves[0].get("lost") == 0,
              "the hall hears the normal leave (code 2, not lost)", str(leaves))
        endings = [r for r in records if r.get("event") == "client ended"]
        check(len(endings) == 1 and endings[0].get("status") == 0, "the hall sees the client end with status 0",
              str(endings))
        check(not stack.client_pids(), "no client starts again", str(stack.client_pids()))
        text = stack.client_log_text()
        check("link lost during the hand" not in text and "network failure" not in text,
              "the client reads no network failure")
        server = server_log_since(before, logs)
        check(re.search(r"the others let user %d quit" % USER, server) is not None,
              "the server lets the player quit with the others' consent")
        # The client's own close at its end is the one drop expected.
        drops = [l for l in server.splitlines() if "dropped" in l and "user %d" % USER in l and
                 "closed by the client" not in l]
        check(not drops, "the server drops no link of the player's", "; ".join(drops[:2]))
    except (RuntimeError, play.DriveError, ClickError) as e:
        check(False, "the run goes through", str(e))
    finally:
        stack.stop()
        stack.check_sanitizers(check)
    print("%s quit: %d check(s) failed" % ("FAIL" if check.failed else "ok  ", check.failed), flush=True)
    return 1 if check.failed else 0


if __name__ == "__main__":
    sys.exit(main())
