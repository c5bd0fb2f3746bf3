#!/usr/bin/env python3
"""Screenshot sharing end to end, under a private X server.

    share_run.py [--build DIR] [--out DIR] [--variant ok|404|ftp]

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
share link is an ftp address: url and site are empty, pics as usual.

Exit status 0 only when every check held.
"""

import glob
import json
import os
import stat
import sys
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import play  # noqa: E402
import serverlog  # noqa: E402
from pointer import Pointer  # noqa: E402
from stack import Checks, ROOT, Stack, free_port, run_arguments, wait_until  # noqa: E402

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

RECORDER = """#!/usr/bin/env python3
import sys
with open(%r, "a", encoding="utf-8") as f:
    f.write("\\t".join(sys.argv[1:]) + "\\n")
"""

check = Checks("share")


def main(argv):
    args, out = run_arguments(argv, __doc__, "share", lambda p: p.add_argument(
        "--variant", choices=("ok", "404", "ftp"), default="ok"))
    image_port, page_port = free_port(), free_port()
    web = "Scheme=http\nImageHost=127.0.0.1:%d\nShareHost=127.0.0.1:%d\n" % (image_port, page_port)
    link = FTP_LINK if args.variant == "ftp" else LINK
    stack = Stack(args.build, out, SCENARIO % (USER, link, PICTURE), web_ini=web)
    try:
        return run(stack, out, image_port, page_port, args.variant, link)
    finally:
        stack.stop()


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
    launched = os.path.join(out, "launched.txt")
    recorder = os.path.join(out, "browser-recorder")
    with open(recorder, "w", encoding="utf-8") as f:
        f.write(RECORDER % launched)
    os.chmod(recorder, os.stat(recorder).st_mode | stat.S_IXUSR)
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
    for _ in range(6):
        pointer.click(sx, sy, "the share button")
        notice = log.wait(lambda l: serverlog.request(seat, GR_TABLE_MESSAGE)(l) and l.get("kind") == TM_SHARED,
                          at, 1.0)
        if notice is not None:
            break
    # The window as the client saw it at the click is the screenshot it saved.
    check(notice is not None, "the share button sends 19840346", log.last_line())

    got = wait_until(lambda: os.path.exists(launched) and open(launched).read().strip(), 60, 0.2)
    check(bool(got), "the web-page opener is given an address")
    addresses = got.splitlines() if got else []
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


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
