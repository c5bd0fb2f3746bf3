#!/usr/bin/env python3
"""Quick chat end to end, under private X servers.

    chat_run.py [--build DIR] [--out DIR]

The player (a woman) at seat 0 deals, three bots pass; a looker-on's client
watches seat 0 from a display of its own. The player opens the voice box
with the voice button and clicks phrase 4 (the row "5."); later a bot (a
man) says phrase 2, a line of three emoticon codes, a line with markup, a
200-byte line and the emoticons again, through the server's push port. Checked, one "ok" or "FAIL"
line each:

- the voice button and the phrase rows stand where places.py puts them (the
  click on the row sends the chat request carrying that phrase's bytes);
- the player's client and the looker-on's play "female_chat_" and the phrase,
  and show it in the player's bubble (a screenshot probe in the bubble's
  rectangle, which the client logs, against a shot taken before);
- the bot's phrase is played in its gender and shown in its bubble; the time
  from the line leaving the server (the seat log's tick) to the bubble drawn
  (the client's tick, the same monotonic clock) is printed as a figure, goal
  under 30 ms;
- three pictures in the emoticon bubble; the markup line's text after the
  sender's style prefix laid out as it stands; 127 bytes of the long line;
- five seconds after its last line every bubble is gone, the probes show the
  table again and the object count is back to its value before the last
  line (the emoticons again) plus what the side panel's chat list keeps of
  such a line (measured on the first).

Screenshots and logs stay in the output folder. Exit status 0 only when
every check held.
"""

import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import places  # noqa: E402
import play  # noqa: E402
import serverlog  # noqa: E402
from pointer import Pointer  # noqa: E402
from stack import Checks, Stack, build_kind, run_arguments, wait_until  # noqa: E402

USER = 5001
LOOKER = 8101
BOT = 900101
TABLE = 2
GR_CHAT = 201211
GN_CHAT_LINE = 211200
GN_ROUND_START = 211040
PLAYER_PHRASE = 4
BOT_PHRASE = 2
# The bubble stays this long after its last line.
BUBBLE_MS = 5000
LATENCY_GOAL_MS = 30

# The phrases as the client holds them (its own table of nine).
PHRASES = [
    "这牌还有个蝻子打头",
    "癞子多，被硬摸，手气背，起对对",
    "这多癞子你都不杠撒，你怕什么啊",
    "铁树开花头一胡啊",
    "你到底是打牌还是打瞌睡啊，搞快些不能",
    "这不吃那不碰的，抹么斯牌",
    "起手四个赖子三个痞子，哪个胡的了？",
    "赖子四张，打牌不慌，我这位置好霉啊！",
    "吃也不吃，碰也不碰，你修仙啊",
]
EMOTICONS = "#嗯哈#白眼#坏笑"
MARKUP = "<b>粗</b> and <c=255>red</c>"
LONG = "".join(chr(ord("a") + i % 26) for i in range(200))

SCENARIO = """; The chat run: the player (a woman) at seat 0 deals, three bots, a looker-on.
[ROOM]
Id=7
Name=聊天房
GroupName=测试麻将
Options=0x4

[TABLE]
Number=%d
Seats=player,bot,bot,bot
Script=run.table

[SEAT0]
Id=%d
Name=东风
Sex=1

[SEAT1]
Id=%d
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
""" % (TABLE, USER, BOT, LOOKER)

# The player deals and the bots pass: the table waits on the player's first
# discard while the lines are said, so nothing else moves on the screen.
TABLE_SCRIPT = """seed 11
banker 0
dice 3 4
clock turn 120
seat 1 pass
seat 2 pass
seat 3 pass
"""

check = Checks("chat")


def gbk(text):
    return text.encode("gb18030")


# ---------------------------------------------------------------- the client's lines

_BUBBLE = re.compile(r"chat bubble: position=(\d+) rect=(-?\d+),(-?\d+),(-?\d+),(-?\d+) bytes=(\d+) "
                     r"pictures=(\d+) before=(\d+) objects=(\d+) tick=(\d+)")
_GONE = re.compile(r"chat bubble gone: position=(\d+) objects=(\d+) tick=(\d+)")
_VOICE = re.compile(r"chat voice: (\S+) channel=(\d+)")


def bubbles(text):
    out = []
    for m in _BUBBLE.finditer(text):
        v = [int(g) for g in m.groups()]
        out.append({"position": v[0], "rect": tuple(v[1:5]), "bytes": v[5], "pictures": v[6], "before": v[7],
                    "objects": v[8], "tick": v[9]})
    return out


def gones(text):
    return [{"position": int(m.group(1)), "objects": int(m.group(2)), "tick": int(m.group(3))}
            for m in _GONE.finditer(text)]


def voices(text):
    return [(m.group(1), int(m.group(2))) for m in _VOICE.finditer(text)]


class Client:
    """One client's log, and what of it a step has seen already."""

    def __init__(self, stack, folder, name):
        self.stack, self.folder, self.name = stack, folder, name
        self.seen_bubbles = 0
        self.seen_voices = 0

    def text(self):
        return self.stack.client_log_text(self.folder)

    def next_bubble(self, timeout=5.0):
        def got():
            b = bubbles(self.text())
            return b[self.seen_bubbles] if len(b) > self.seen_bubbles else None
        b = wait_until(got, timeout)
        if b is not None:
            self.seen_bubbles += 1
        return b

    def next_voice(self, timeout=5.0):
        def got():
            v = voices(self.text())
            return v[self.seen_voices] if len(v) > self.seen_voices else None
        v = wait_until(got, timeout)
        if v is not None:
            self.seen_voices += 1
        return v


# ---------------------------------------------------------------- screenshots

def window_shot(display, window, png):
    """The window's client area: saved as PNG, returned as (width, height, RGB bytes)."""
    env = dict(os.environ, DISPLAY=display)
    xwd = png[:-4] + ".xwd"
    subprocess.run(["xwd", "-id", str(window), "-silent", "-out", xwd], env=env, check=True, timeout=30)
    subprocess.run(["convert", xwd, png], check=True, timeout=60)
    ppm = subprocess.run(["convert", xwd, "ppm:-"], check=True, timeout=60, capture_output=True).stdout
    os.remove(xwd)
    # P6 <w> <h> <max> and one blank before the data; "#" starts a comment line.
    words, i = [], 0
    while len(words) < 4:
        while ppm[i:i + 1].isspace():
            i += 1
        if ppm[i:i + 1] == b"#":
            i = ppm.index(b"\n", i) + 1
            continue
        j = i
        while not ppm[j:j + 1].isspace():
            j += 1
        words.append(ppm[i:j])
        i = j
    return int(words[1]), int(words[2]), ppm[i + 1:]


def changed(a, b, rect):
    """The share of pixels inside rect (left, top, right, bottom) that differ clearly."""
    w, h, da = a
    _, _, db = b
    left, top, right, bottom = max(rect[0], 0), max(rect[1], 0), min(rect[2], w), min(rect[3], h)
    total = diff = 0
    for y in range(top, bottom):
        row = 3 * y * w
        for x in range(left, right):
            i = row + 3 * x
            total += 1
            if max(abs(da[i] - db[i]), abs(da[i + 1] - db[i + 1]), abs(da[i + 2] - db[i + 2])) > 24:
                diff += 1
    return diff / total if total else 0.0


# ---------------------------------------------------------------- the run

def main(argv):
    args, out = run_arguments(argv, __doc__, "chat")
    stack = Stack(args.build, out, SCENARIO, table_text=TABLE_SCRIPT, server_extra="PushPort=any\n")
    try:
        rc = run(stack, out)
    finally:
        stack.stop()
    return rc if stack.check_sanitizers(check) else 1


def find_window(stack, folder, display):
    pids = stack.client_pids(folder)
    if not pids:
        return None
    try:
        return Pointer(display=display, client_pid=pids[0])
    except play.ClickError:
        return None


def run(stack, out):
    look_folder = os.path.join(stack.root, "game-lookon")
    stack.lay_out()
    stack.lay_out(look_folder)
    stack.start_x()
    look_display = stack.new_display()
    stack.start_server(bot_delay_ms=300, turn_seconds=90, claim_seconds=4, push=True)
    stack.start_hall()
    log = serverlog.SeatLog(stack.seat_log)
    entered = log.wait(lambda l: l.get("dir") == "reply" and l.get("request") == 200110 and not l.get("looker"),
                       0, 90)
    if not check(entered is not None, "the player's client entered the table", log.last_line()):
        return 1
    seat = entered.get("seat", 0)
    # The looker-on: the same scenario, its hall naming the looker-on's user.
    look_scenario = os.path.join(out, "scenario-lookon.ini")
    with open(look_scenario, "w", encoding="utf-8") as f:
        f.write(SCENARIO + "\n[HALL]\nUser=%d\n" % LOOKER)
    stack.start_hall(name="hall-lookon", scenario=look_scenario, folder=look_folder, display=look_display)
    looking = log.wait(lambda l: l.get("dir") == "reply" and l.get("request") == 200110 and l.get("looker"), 0,
                       90)
    check(looking is not None, "the looker-on's client entered the table", log.last_line())

    layout = wait_until(lambda: places.last_layout(stack.client_log_text()), 30)
    pointer = wait_until(lambda: find_window(stack, stack.game, stack.display), 30, 0.5)
    look_pointer = wait_until(lambda: find_window(stack, look_folder, look_display), 30, 0.5)
    if not check(layout is not None and pointer is not None and look_pointer is not None,
                 "both game windows and the player's layout line"):
        return 1
    time.sleep(2)
    driver = stack.start_hand(pointer, log, seat, check, 120)
    if driver is None:
        return 1
    dealt = log.wait(serverlog.notice(seat, GN_ROUND_START), 0, 60)
    if not check(dealt is not None, "the hand is dealt", log.last_line()):
        return 1
    # The deal's animation ends and the own side shows the voice button.
    time.sleep(4)
    lay = places.last_layout(stack.client_log_text())
    player = Client(stack, stack.game, "player")
    looker = Client(stack, look_folder, "looker-on")
    shot_dir = out

    def shots(name):
        return (window_shot(stack.display, pointer.window, os.path.join(shot_dir, name + ".png")),
                window_shot(look_display, look_pointer.window, os.path.join(shot_dir, name + "-lookon.png")))
    before, look_before = shots("before")

    # (1) and (2): the voice button, the phrase row, the request.
    spots = places.all_places(lay)
    if not check("voice" in spots and "phrase%d" % PLAYER_PHRASE in spots and lay.vbox is not None,
                 "the layout line gives the voice button and the voice box (%s, %s)" % (lay.voice, lay.vbox)):
        return 1
    mark = log.mark()
    pointer.click(*spots["voice"], "the voice button")
    time.sleep(0.8)
    window_shot(stack.display, pointer.window, os.path.join(shot_dir, "voice-box.png"))
    pointer.click(*spots["phrase%d" % PLAYER_PHRASE], "phrase row %d" % PLAYER_PHRASE)
    sent = log.wait(serverlog.request(seat, GR_CHAT), mark, 5)
    want = gbk(PHRASES[PLAYER_PHRASE]).hex()
    check(sent is not None and sent.get("text") == want,
          "the click on row %d at %s sends the chat request with phrase %d" % (
              PLAYER_PHRASE, spots["phrase%d" % PLAYER_PHRASE], PLAYER_PHRASE),
          json_text(sent))
    name = "female_chat_%s.ogg" % PHRASES[PLAYER_PHRASE]
    for client in (player, looker):
        v = client.next_voice()
        check(v is not None and v[0] == name and v[1] != 0, "the %s's client plays %s" % (client.name, name),
              repr(v))
    own = player.next_bubble()
    look_own = looker.next_bubble()
    check(own is not None and own["bytes"] == len(gbk(PHRASES[PLAYER_PHRASE])) and own["pictures"] == 0,
          "the player's client shows the phrase in the player's bubble", repr(own))
    check(look_own is not None and own is not None and look_own["position"] == own["position"] and
          look_own["bytes"] == own["bytes"], "the looker-on's client shows it in the player's bubble too",
          repr(look_own))
    after, look_after = shots("player-phrase")
    # The box stays open after a phrase; the button closes it again.
    pointer.click(*spots["voice"], "the voice button, to close the box")
    if own is not None:
        share = changed(before, after, own["rect"])
        check(share > 0.3, "the player's bubble is drawn at %s (%.0f%% of it changed)" % (own["rect"], 100 * share))
    if look_own is not None:
        share = changed(look_before, look_after, look_own["rect"])
        check(share > 0.3, "the looker-on's window draws it at %s (%.0f%% changed)" % (look_own["rect"],
                                                                                     100 * share))

    # (3) the bot's phrase, its voice and the time to its bubble.
    mark = log.mark()
    answer = stack.push("table %d seat 1 says phrase %d" % (TABLE, BOT_PHRASE))
    check(answer == "ok", "the server takes the bot's phrase", answer)
    out_line = log.wait(lambda l: serverlog.notice(seat, GN_CHAT_LINE)(l) and l.get("sender") == BOT, mark, 5)
    name = "male_chat_%s.ogg" % PHRASES[BOT_PHRASE]
    for client in (player, looker):
        v = client.next_voice()
        check(v is not None and v[0] == name and v[1] != 0, "the %s's client plays the bot's %s" % (
            client.name, name), repr(v))
    bot = player.next_bubble()
    looker.next_bubble()
    check(bot is not None and own is not None and bot["position"] != own["position"] and
          bot["bytes"] == len(gbk(PHRASES[BOT_PHRASE])), "the bot's phrase in the bot's bubble", repr(bot))
    if bot is not None and out_line is not None:
        latency = bot["tick"] - out_line["tick"]
        # A figure, not a check: a loaded machine may miss the goal.
        print("chat: figure: the bot's phrase from the server to its bubble drawn: %d ms (goal under %d ms: %s; %s)" % (
            latency, LATENCY_GOAL_MS, "met" if latency < LATENCY_GOAL_MS else "missed", build_kind(stack.build)),
            flush=True)
        check(latency >= 0, "the bubble's tick follows the server's", "%d ms" % latency)
    said, _ = shots("bot-phrase")
    if bot is not None:
        share = changed(before, said, bot["rect"])
        check(share > 0.3, "the bot's bubble is drawn at %s (%.0f%% changed)" % (bot["rect"], 100 * share))

    # (4) emoticons, markup, a long line.
    cases = [
        ("emoticons", EMOTICONS, lambda b: b["pictures"] == 3, "three pictures"),
        ("markup", MARKUP, lambda b: b["bytes"] == len(gbk(MARKUP.split(">", 1)[1])) and b["pictures"] == 0,
         "the text after the style prefix, as it stands"),
        ("long", LONG, lambda b: b["bytes"] == 127, "127 of its 200 bytes laid out"),
        # Once more, last: its pictures must go with the bubble.
        ("last emoticons", EMOTICONS, lambda b: b["pictures"] == 3, "three pictures again"),
    ]
    last = bot
    said = {}
    for what, text, test, meaning in cases:
        answer = stack.push("table %d seat 1 says %s" % (TABLE, text))
        b = player.next_bubble()
        said[what] = b
        looker.next_bubble()
        check(answer == "ok" and b is not None and test(b) and bot is not None and b["position"] == bot["position"],
              "the %s line in the bot's bubble: %s" % (what, meaning), "%s %r" % (answer, b))
        time.sleep(0.6)
        shots("bot-" + what.replace(" ", "-"))
        last = b or last
        time.sleep(0.4)

    # (5) every bubble gone five seconds after its last line, the count as before.
    def all_gone():
        g = gones(player.text())
        at = {x["position"]: x for x in g}
        return at if own is not None and last is not None and own["position"] in at and \
            last["position"] in at and at[last["position"]]["tick"] > last["tick"] else None
    gone = wait_until(all_gone, BUBBLE_MS / 1000 + 5)
    if check(gone is not None, "every bubble is gone", player.text()[-400:]):
        for b in (own, last):
            held = gone[b["position"]]["tick"] - b["tick"]
            check(BUBBLE_MS - 20 <= held <= BUBBLE_MS + 500, "the bubble at position %d went after %d ms" % (
                b["position"], held))
        # The side panel's chat list keeps what an emoticon line adds there:
        # the first emoticon line shows how much (the view takes a line
        # before the side panel does); the last line, the same emoticons, must
        # leave exactly that behind once its bubble is gone.
        # A bubble's pictures are destroyed after the frame that hides it:
        # the count is read from the next line's bubble, another bot's plain
        # line a moment later.
        time.sleep(0.5)
        end, look_end = shots("gone")
        for b in (own, last):
            share = changed(before, end, b["rect"])
            check(share < 0.05, "the table shows again at %s (%.1f%% differs)" % (b["rect"], 100 * share))
        first, after = said.get("emoticons"), said.get("markup")
        stack.push("table %d seat 2 says ." % TABLE)
        probe = player.next_bubble()
        looker.next_bubble()
        if first and after and probe:
            kept = after["before"] - first["objects"]
            check(probe["before"] == last["before"] + kept,
                  "the object count is back to %d before the last line, plus the %d the side panel keeps "
                  "(now %d; %d before the first bubble)" % (last["before"], kept, probe["before"], own["before"]))
        else:
            check(False, "the object count is read", repr((first, after, probe)))
    look_gone = wait_until(lambda: len(gones(looker.text())) >= 2, 3)
    check(look_gone is not None, "the looker-on's bubbles are gone too")
    return 1 if check.failed else 0


def json_text(line):
    return "(no line)" if line is None else str(line)[:300]


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
