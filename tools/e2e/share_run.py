#!/usr/bin/env python3
"""Screenshot sharing end to end, under a private X server.

    share_run.py [--build DIR] [--out DIR] [--variant ok|404|ftp|random] [--seed N] [--clicks N]

A table with three bots and share texts that need care ('&', '#', '%',
blanks, GBK); the image service and the share page stand-ins on loopback, set
in the client's [WEB] keys; the client's web-page opener pointed ($BROWSER) at
a recorder that writes the address it is given to a file and opens nothing.
After a hand, the share button on the result window is clicked. Checked, one
"ok" or "FAIL" line each:

- the share button on the result window is taken (the screenshot the client
  saves at the click shows the window and the button);
- the server logs the share notice 19840346 from the player's client;
- the image service stores one upload whose file part equals the screenshot
  the client saved, and whose announced length equals the bytes received;
- the recorder was given one http address on the share host; fetched from
  the share page stand-in, its parameters decode to the server's texts and
  the service's reply, and none is malformed.

With --variant 404 the image service answers 404 (it still stores the
upload): pics is the picture text alone. With --variant ftp the server's
share link is an ftp address: url and site are empty, pics as usual. Each of
these prints the figure from the click (the driver's clock once xdotool has
pressed) to the recorder's entry (its own clock), upload included.

With --variant random the player deals the scripted hand of
scenarios/table_win.table and wins it with the mouse (no auto-play, so the
result window stays); the image service answers each upload with its random
fault (--seed, 1 by default: random bytes, statuses, bodies, lengths,
trickles, and a stall beyond the client's 30 s for an upload). The share
button is clicked --clicks times (8, one of each kind), each click once the
previous one reached the recorder. Checked:

- each click sends 19840346, is stored as one upload and reaches the
  recorder; the client stays alive;
- every address the recorder was given is http or https on the share host,
  its query is encoded byte by byte (the share page's reading), and its pics
  is the picture text, alone or after a reply text and '|' (after the
  trickled answer, its link first; after the stall, the picture text alone);
- no sanitizer report in the client's output (the hall's log: the client
  inherits its output) nor in a report file of the run; run it with the
  sanitizer build's --build to have one;
- afterwards the next hand, from a shuffled wall, plays to its end with the
  mouse.

Exit status 0 only when every check held.
"""

import glob
import json
import os
import re
import stat
import sys
import time
import urllib.parse
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import options_run  # noqa: E402
from chat_run import find_window as find_client_window, window_shot  # noqa: E402
import play  # noqa: E402
import serverlog  # noqa: E402
from pointer import Pointer  # noqa: E402
from stack import Checks, ROOT, Stack, build_kind, free_port, run_arguments, wait_until  # noqa: E402

sys.path.insert(0, os.path.join(ROOT, "tools", "web"))
import check_upload  # noqa: E402

USER = 5001
TM_SHARED = 19840346
GR_TABLE_MESSAGE = 229510
# A well-formed http address whose '&', '#' and '%' must stay inside their
# parameters (a link with a blank or a raw GBK byte is no address: the client
# leaves url and site empty for it).
LINK = "http://share.example/p?a=1&b=2%20x#top"
FTP_LINK = "ftp://share.example/p?a=1"
PICTURE = "图 片&x=#1 100%"

SCENARIO = """; The share run: the player at seat 0, three bots, share texts.
[ROOM]
Id=7
Name=分享房
GroupName=测试麻将

[TABLE]
Number=2
Seats=player,bot,bot,bot

[SEAT0]
Id=%d
Name=东风

[SEAT1]
Id=900101
Name=机器人乙

[SEAT2]
Id=900102
Name=机器人丙

[SEAT3]
Id=900103
Name=机器人丁

[SHARE]
Link=%s
Picture=%s
"""

# Its entries: the time it was called (the driver's wall clock), a tab, its
# arguments. Started without the site packages, it is called quickly.
RECORDER = """#!%s -IS
import sys, time
t = time.time()
with open(%r, "a", encoding="utf-8") as f:
    f.write("%%.6f\\t" %% t + "\\t".join(sys.argv[1:]) + "\\n")
"""
# The share click to the launcher called, upload included, on loopback.
CLICK_GOAL_MS = 300
SANITIZER = re.compile(r"(Address|Leak|Thread|Memory|UndefinedBehavior)Sanitizer|runtime error:")

check = Checks("share")


def main(argv):
    def options(p):
        p.add_argument("--variant", choices=("ok", "404", "ftp", "random"), default="ok")
        p.add_argument("--seed", type=int, default=1)
        p.add_argument("--clicks", type=int, default=8)
    args, out = run_arguments(argv, __doc__, "share", options)
    image_port, page_port = free_port(), free_port()
    web = "Scheme=http\nImageHost=127.0.0.1:%d\nShareHost=127.0.0.1:%d\n" % (image_port, page_port)
    link = FTP_LINK if args.variant == "ftp" else LINK
    scenario = SCENARIO % (USER, link, PICTURE)
    table = None
    if args.variant == "random":
        scenario = scenario.replace("Seats=player,bot,bot,bot\n", "Seats=player,bot,bot,bot\nScript=run.table\n")
        with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "scenarios", "table_win.table"),
                  encoding="utf-8") as f:
            table = f.read() + "clock turn 120\n"
    stack = Stack(args.build, out, scenario, table_text=table, web_ini=web)
    start = time.monotonic()
    try:
        if args.variant == "random":
            rc = run_random(stack, out, image_port, page_port, args.seed, args.clicks)
        else:
            rc = run(stack, out, image_port, page_port, args.variant, link)
    finally:
        stack.stop()
    stack.check_sanitizers(check)
    print("share: %s in %.0f s" % ("%d check(s) failed" % check.failed if check.failed else "every check held",
                                   time.monotonic() - start), flush=True)
    return 1 if check.failed else rc


def write_recorder(out):
    """The $BROWSER recorder; returns (its path, the file of its entries)."""
    launched = os.path.join(out, "launched.txt")
    recorder = os.path.join(out, "browser-recorder")
    with open(recorder, "w", encoding="utf-8") as f:
        f.write(RECORDER % (sys.executable, launched))
    os.chmod(recorder, os.stat(recorder).st_mode | stat.S_IXUSR)
    return recorder, launched


def recorded(launched):
    """The recorder's entries so far: (time, address) each."""
    try:
        with open(launched, encoding="utf-8") as f:
            lines = [l.rstrip("\n") for l in f if l.strip()]
    except FileNotFoundError:
        return []
    out = []
    for line in lines:
        t, _, address = line.partition("\t")
        out.append((float(t), address))
    return out


def click_figure(click_times, entry_time, kind="regular build"):
    """The figure line for the click that led to the entry: the last click
    before it."""
    before = [t for t in click_times if t <= entry_time]
    if not before:
        return None
    ms = 1000.0 * (entry_time - before[-1])
    print("share: figure: the share click to the launcher called, upload included: %.0f ms (goal under %d ms: %s; %s)"
          % (ms, CLICK_GOAL_MS, "met" if ms < CLICK_GOAL_MS else "missed", kind), flush=True)
    return ms


def run(stack, out, image_port, page_port, variant, link):
    stack.lay_out()
    web_dir = os.path.join(ROOT, "tools", "web")
    uploads = os.path.join(out, "uploads")
    pages = os.path.join(out, "pages")
    os.makedirs(uploads)
    os.makedirs(pages)
    status = ["--status", "404"] if variant == "404" else []
    stack.start("image", [sys.executable, os.path.join(web_dir, "image_service.py"), "--folder", uploads,
                          "--port", str(image_port)] + status)
    stack.start("page", [sys.executable, os.path.join(web_dir, "share_page.py"), "--folder", pages,
                         "--port", str(page_port)])
    recorder, launched = write_recorder(out)
    stack.start_x()
    stack.start_server(bot_delay_ms=200, turn_seconds=2, claim_seconds=2)
    stack.start_hall({"BROWSER": recorder})
    log = serverlog.SeatLog(stack.seat_log)
    entered = log.wait(lambda l: l.get("dir") == "reply" and l.get("request") == 200110 and not l.get("looker"),
                       0, 90)
    if not check(entered is not None, "the client entered the table", log.last_line()):
        return 1
    seat = entered.get("seat", 0)
    layout = wait_until(lambda: play.places.last_layout(stack.client_log_text()), 30)

    def find_window():
        try:
            return Pointer(display=stack.display)
        except play.ClickError:
            return None
    pointer = wait_until(find_window, 30, 0.5)
    if not check(layout is not None and pointer is not None, "the game window and its layout line"):
        return 1
    time.sleep(2)
    driver = stack.start_hand(pointer, log, seat, check, 240)
    if driver is None:
        return 1
    result = log.wait(lambda l: l.get("event") == "result", 0, 300, 0.05)
    if not check(result is not None, "a hand is played to its result", log.last_line()):
        return 1
    at = next(i for i, l in enumerate(log.lines) if l.get("event") == "result")

    # The share button: on the continue button's row, 130 to the right of
    # the window's centre line. The client's auto-play (switched on while the
    # server's clock played the player's turns) closes the window after a
    # few seconds: the click comes first, repeated until the notice arrives.
    cx, cy = play.places.continue_button(layout)
    sx, sy = cx + 130, cy
    time.sleep(0.6)
    notice = None
    click_times = []
    for _ in range(6):
        click_times.append(pointer.click_timed(sx, sy, "the share button"))
        notice = log.wait(lambda l: serverlog.request(seat, GR_TABLE_MESSAGE)(l) and l.get("kind") == TM_SHARED,
                          at, 1.0)
        if notice is not None:
            break
    # The window as the client saw it at the click is the screenshot it saved.
    check(notice is not None, "the share button sends 19840346", log.last_line())

    got = wait_until(lambda: recorded(launched), 60, 0.01)
    check(bool(got), "the web-page opener is given an address")
    addresses = [a for _, a in got] if got else []
    if got:
        click_figure(click_times, got[0][0], build_kind(stack.build))
    check(len(addresses) == 1 and addresses[0].startswith("http://127.0.0.1:%d/" % page_port),
          "one http address on the share host", repr(addresses))

    stored = sorted(glob.glob(os.path.join(uploads, "*.http")))
    check(len(stored) == 1, "the image service stored one upload", repr(stored))
    jpgs = glob.glob(os.path.join(stack.game, "**", "*_%d.jpg" % USER), recursive=True)
    check(len(jpgs) == 1, "the client saved its screenshot", repr(jpgs))
    reply = ""
    if stored and jpgs:
        with open(stored[0], "rb") as f:
            up = check_upload.check(f.read())
        with open(jpgs[0], "rb") as f:
            saved = f.read()
        check(up.get("_file") == saved and len(saved) > 0,
              "the upload's file part equals the saved screenshot (%d bytes)" % len(saved), up.get("error", ""))
        check(up.get("length_matches") is True, "the announced length equals the bytes received",
              "%s announced, %s received" % (up.get("announced"), up.get("received")))
        number = os.path.basename(stored[0])[:-len(".http")]
        if variant != "404":
            reply = "http://127.0.0.1:%d/img/%s.jpg" % (image_port, number)

    if addresses:
        try:
            with urllib.request.urlopen(addresses[0], timeout=10) as r:
                r.read()
        except OSError as e:
            check(False, "the share page answers", str(e))
        rec = wait_until(lambda: os.path.exists(os.path.join(pages, "share.jsonl")) and
                         open(os.path.join(pages, "share.jsonl"), encoding="utf-8").read().strip(), 10)
        line = json.loads(rec.splitlines()[-1]) if rec else {}
        print("share: the page got %s" % json.dumps(line, ensure_ascii=False), flush=True)
        check(not line.get("malformed"), "the page's query is encoded byte by byte", str(line.get("malformed")))
        params = line.get("params") or []

        def text(name):
            for v in params:
                if v.get("name") == name:
                    return bytes.fromhex(v.get("hex", "")).decode("gbk", "replace")
            return None
        if variant == "ftp":
            check(text("url") == "" and text("site") == "", "url and site are empty for an ftp link",
                  "%r %r" % (text("url"), text("site")))
        else:
            check(text("url") == link and text("site") == link, "url and site are the server's link",
                  "%r %r" % (text("url"), text("site")))
        pics = text("pics") or ""
        if variant == "404":
            check(pics == PICTURE, "pics is the picture text alone when the service answers 404", repr(pics))
        else:
            # Every line of the reply keeps its line end.
            check(pics == reply + "\r\n|" + PICTURE and reply != "",
                  "pics is the service's reply line, '|' and the picture text", repr(pics))
    return 1 if check.failed else 0


def share_page_record(pages, address, count_before):
    """Fetches the address from the share page stand-in; returns its record
    (the page's reading of the query), or None."""
    try:
        with urllib.request.urlopen(address, timeout=10) as r:
            r.read()
    except OSError as e:
        return {"error": str(e)}
    path = os.path.join(pages, "share.jsonl")

    def lines():
        try:
            with open(path, encoding="utf-8") as f:
                return [l for l in f.read().splitlines() if l.strip()]
        except FileNotFoundError:
            return []
    got = wait_until(lambda: len(lines()) > count_before, 10)
    return json.loads(lines()[-1]) if got else None


def param_bytes(record, name):
    for v in record.get("params") or []:
        if v.get("name") == name:
            return bytes.fromhex(v.get("hex", ""))
    return None


def run_random(stack, out, image_port, page_port, seed, clicks):
    stack.lay_out()
    web_dir = os.path.join(ROOT, "tools", "web")
    uploads = os.path.join(out, "uploads")
    pages = os.path.join(out, "pages")
    os.makedirs(uploads)
    os.makedirs(pages)
    stack.start("image", [sys.executable, os.path.join(web_dir, "image_service.py"), "--folder", uploads,
                          "--port", str(image_port), "--fault", "random", "--seed", str(seed)])
    stack.start("page", [sys.executable, os.path.join(web_dir, "share_page.py"), "--folder", pages,
                         "--port", str(page_port)])
    recorder, launched = write_recorder(out)
    stack.start_x()
    stack.start_server(bot_delay_ms=200, turn_seconds=120, claim_seconds=2)
    # A sanitizer build's reports go to files of the run (and the output).
    stack.start_hall({"BROWSER": recorder, "ASAN_OPTIONS": "log_path=" + os.path.join(out, "asan"),
                      "UBSAN_OPTIONS": "print_stacktrace=1:log_path=" + os.path.join(out, "ubsan")})
    log = serverlog.SeatLog(stack.seat_log)
    entered = log.wait(lambda l: l.get("dir") == "reply" and l.get("request") == 200110 and not l.get("looker"),
                       0, 90)
    if not check(entered is not None, "the client entered the table", log.last_line()):
        return 1
    seat = entered.get("seat", 0)
    pointer = wait_until(lambda: find_client_window(stack, stack.game, stack.display), 30, 0.5)
    layout = wait_until(lambda: play.places.last_layout(stack.client_log_text()), 30)
    if not check(layout is not None and pointer is not None, "the game window and its layout line"):
        return 1
    client = stack.client_pids()
    time.sleep(1.5)
    if stack.start_hand(pointer, log, seat, check, 90) is None:
        return 1
    driver = options_run.make_driver(stack, pointer, log, seat)
    since = log.wait(lambda l: l.get("event") == "start", 0, 60)
    since = log.lines.index(since) if since is not None else 0
    try:
        state = options_run.play_until(driver, since, lambda turns: False)
    except (play.DriveError, play.ClickError) as e:
        state = str(e)
    if not check(state == "result", "the scripted hand is won with the mouse", str(state)):
        return 1
    end = len(log.lines)
    # The result window comes up a moment after the result.
    time.sleep(1.5)
    cx, cy = play.places.continue_button(layout)
    sx, sy = cx + 130, cy

    # Each click once the previous one is through: a click made while the
    # client waits on its upload would be taken after it, as one more upload.
    kinds, launches = [], []
    reached = notices = 0
    for n in range(1, clicks + 1):
        mark = log.mark()
        before = len(recorded(launched))
        t = pointer.click_timed(sx, sy, "the share button (%d)" % n)
        notice = log.wait(lambda l: serverlog.request(seat, GR_TABLE_MESSAGE)(l) and l.get("kind") == TM_SHARED,
                          mark, 5.0)
        notices += notice is not None
        # A stall: the client's 30 s for the upload, then the launcher.
        got = wait_until(lambda: len(recorded(launched)) > before, 45, 0.01)
        entries = recorded(launched)
        with open(os.path.join(out, "image.out"), errors="replace") as f:
            kind = ([m.group(1) for m in re.finditer(r": random (\S+?),", f.read())] or ["?"])[-1]
        kinds.append(kind)
        launches.append(entries[-1][1] if got else None)
        if got:
            reached += 1
            print("share: click %d: the image service's %s answer; the launcher called after %.0f ms" % (
                n, kind, 1000.0 * (entries[-1][0] - t)), flush=True)
        else:
            print("share: click %d: the image service's %s answer; no launcher call" % (n, kind), flush=True)
        if not stack.client_pids():
            break
    if stack.client_pids():
        # The result window with the share button, after the clicks.
        window_shot(stack.display, pointer.window, os.path.join(out, "after-clicks.png"))
    check(stack.client_pids() == client and bool(client), "the client is alive after %d share clicks" % clicks,
          "%s then %s" % (client, stack.client_pids()))
    check(notices == clicks, "each click sends 19840346 (%d of %d)" % (notices, clicks))
    stored = glob.glob(os.path.join(uploads, "*.http"))
    check(len(stored) == clicks, "the image service stored one upload per click (%d)" % len(stored))
    # A reply of tens of KiB is left out of the address, which stays one
    # argument the opener can be started with.
    missed = [k for k, a in zip(kinds, launches) if a is None]
    check(not missed, "each click reaches the launcher (%d of %d; answers %s; none for %s)" % (
        reached, clicks, " ".join(kinds), " ".join(missed) or "none"))
    bad = []
    fetched = 0
    for i, address in enumerate(launches):
        if address is None:
            continue
        u = urllib.parse.urlsplit(address)
        if u.scheme not in ("http", "https") or u.netloc != "127.0.0.1:%d" % page_port:
            bad.append("%d: not http(s) on the share host: %r" % (i + 1, address[:120]))
            continue
        record = share_page_record(pages, address, fetched) or {}
        fetched += 1
        pics = param_bytes(record, "pics")
        picture = PICTURE.encode("gbk")
        if record.get("malformed") or record.get("error"):
            bad.append("%d: %s" % (i + 1, record.get("reasons") or record.get("error")))
        elif pics is None or not (pics == picture or pics.endswith(b"|" + picture)) or b"\0" in pics:
            bad.append("%d: pics %r" % (i + 1, pics[:120] if pics else pics))
        elif kinds[i] == "trickle" and not pics.startswith(
                b"http://127.0.0.1:%d/img/%d.jpg\r\n" % (image_port, i + 1)):
            bad.append("%d: the trickled link is not in pics: %r" % (i + 1, pics[:120]))
        elif kinds[i] in ("stall", "big") and pics != picture:
            bad.append("%d: pics after the %s answer is not the picture text alone: %r" % (i + 1, kinds[i], pics[:120]))
    check(not bad and reached > 0, "every address is http or https on the share host, encoded byte by byte, "
          "its pics the picture text alone or after the reply (the trickled link kept, nothing after the stall "
          "or a reply too long for the address)",
          "; ".join(bad[:3]))

    hall = os.path.join(out, "hall.out")
    with open(hall, errors="replace") as f:
        found = [l for l in f.read().splitlines() if SANITIZER.search(l)]
    found += glob.glob(os.path.join(out, "asan*")) + glob.glob(os.path.join(out, "ubsan*"))
    sanitized = "MJ_SANITIZE:BOOL=ON" in open(os.path.join(stack.build, "CMakeCache.txt")).read() \
        if os.path.exists(os.path.join(stack.build, "CMakeCache.txt")) else False
    check(not found, "no sanitizer report in the client's output (%s build)" % (
        "sanitizer" if sanitized else "regular"), "; ".join(found[:2]))

    # The next hand, from a shuffled wall, with the mouse.
    try:
        driver.press_continue()
        nxt = driver.hand_start(end, 60)
        state = options_run.play_until(driver, nxt, lambda turns: False, 150)
    except (play.DriveError, play.ClickError) as e:
        state = str(e)
    check(state == "result", "afterwards the next hand plays to its end with the mouse", str(state))
    log.poll()
    failed = [l for l in log.lines if l.get("code") == serverlog.GR_NOTIFY_FAILED or
              l.get("request") == serverlog.GR_NOTIFY_FAILED]
    check(not failed, "no failure notice (201162) in the seat log", str(failed[:1]))
    return 1 if check.failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
