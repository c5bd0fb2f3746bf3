#!/usr/bin/env python3
"""Auto-play in whole hands, under a private Xvfb display.

    auto_run.py --out DIR [--build DIR] [--hands N] [--scenario NAME] [--timeout S]

Starts the X server, the web stand-in, the stand-in game server (its bots
quick) and the hall, which opens the game window at a table of the scenario
(default: table); the scenario's [AI] section, when it has one, goes into
the game's ini first. For each of N hands the driver presses start or
continue, then the auto-play button once the hand runs, and watches the
seat log: every discard and every laid-out tile the client sends must be the
tile the driver's own copy of the choice (choice.py) gives for the table as
the server held it, with the game ini's weights; every claim offered must be
passed; the seat sends no claim. After the last hand's first auto-play turn
a click on the table ends auto-play: the seat's next turn waits for the
player (or the clock). Each step prints one "ok" or "FAIL" line; the exit
status is 1 on any failure. Every process it starts is stopped by its id.
The choice lines of the client's log give the choice's duration.
"""

import argparse
import glob
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import choice  # noqa: E402
import handorder  # noqa: E402
import places  # noqa: E402
import serverlog  # noqa: E402
from play import Driver, DriveError, read_client_log  # noqa: E402
from pointer import ClickError, Pointer  # noqa: E402
from stack import build_kind, check_sanitizers, sanitizer_env  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
GR_FLOWER = 229060
GR_TABLE_MESSAGE = 229510
GN_TABLE_MESSAGE = 229500
TM_AUTO_ON = 19840329
TM_WILD_DECISION = 19840341
# The seat's claims: peng, gang, chi, their takes, the gang kinds, hu.
CLAIMS = {229010, 229015, 229020, 229025, 229030, 229045, 229047, 229049, 229080, 229460}
# Another seat's peng, chi or gang: it closes the claim window of the discard.
OTHER_CLAIMS = {229170, 229175, 229180}
CHOICE_GOAL_US = 50
CHOICE_LINE = re.compile(r"auto-play choice: place=(-?\d+) tile=(-?\d+) us=(\d+)")


class RunError(Exception):
    pass


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def ini_section(path, name):
    """The lines of a section of an ini file (without its header), or []."""
    lines, inside = [], False
    with open(path, "rb") as f:
        for raw in f.read().decode("gbk", "replace").splitlines():
            s = raw.strip()
            if s.startswith("["):
                inside = s.lower() == "[%s]" % name.lower()
                continue
            if inside and s and not s.startswith(";"):
                lines.append(s)
    return lines


def riff_of(wild):
    """The riff tile of a hand: the tile before the wild tile's kind (never the red dragon)."""
    if wild < 0:
        return -1
    first = {0: 0, 1: 36, 2: 72}.get(wild // 36, 108) if wild < 108 else 108
    if wild < 108:
        v = wild % 9
        prev = first + (v - 1) % 9
    else:
        v = (wild - 108) % 7
        prev = 108 + (v - 1) % 7
        if prev == 112:
            prev = 111
    return prev


class Stack:
    """The processes of one run, each stopped by its id at the end."""

    def __init__(self, out):
        self.out = out
        self.procs = []

    def start(self, name, argv, env=None, **kw):
        log = open(os.path.join(self.out, name + ".log"), "wb")
        p = subprocess.Popen(argv, stdout=log, stderr=subprocess.STDOUT, env=env, start_new_session=True, **kw)
        self.procs.append((name, p))
        return p

    def stop(self):
        for name, p in reversed(self.procs):
            if p.poll() is None:
                try:
                    os.killpg(p.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        deadline = time.monotonic() + 5
        for name, p in reversed(self.procs):
            try:
                p.wait(max(0.1, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                try:
                    os.killpg(p.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                p.wait()


class AutoRun:
    def __init__(self, args):
        self.args = args
        self.out = os.path.abspath(args.out)
        self.build = os.path.abspath(args.build)
        self.failures = 0
        self.stack = Stack(self.out)
        self.figures = []

    def check(self, ok, what):
        print(("ok: " if ok else "FAIL: ") + what, flush=True)
        if not ok:
            self.failures += 1
        return ok

    # ---- the stand-ins

    def lay_out(self):
        os.makedirs(self.out, exist_ok=True)
        self.hall_root = os.path.join(self.out, "hall-root")
        prog = os.path.join(self.build, "game")
        if os.path.isdir(os.path.join(self.build, "hallroot")):
            shutil.copytree(os.path.join(self.build, "hallroot"), self.hall_root, symlinks=True, dirs_exist_ok=True)
        game = os.path.join(self.hall_root, "game")
        os.makedirs(game, exist_ok=True)
        os.makedirs(os.path.join(self.hall_root, "system"), exist_ok=True)
        shutil.copy2(os.path.join(prog, "pavu"), os.path.join(game, "pavu"))
        for f in ("netlink.ini", "pavu.ini"):
            shutil.copy2(os.path.join(prog, f), os.path.join(game, f))
        for f in ("skins", "resources"):
            if os.path.exists(os.path.join(prog, f)):
                os.symlink(os.path.join(prog, f), os.path.join(game, f))
        self.game_dir = game
        self.game_ini = os.path.join(game, "pavu.ini")
        # A room of tools/scenarios, or a fixture of the runs (fixtures/).
        scenario = os.path.join(ROOT, "tools", "scenarios", self.args.scenario + ".ini")
        if not os.path.exists(scenario):
            scenario = os.path.join(ROOT, "tools", "scenarios", "fixtures", self.args.scenario + ".ini")
        ai = ini_section(scenario, "AI")
        if ai:
            with open(self.game_ini, "ab") as f:
                f.write(("\r\n[AI]\r\n" + "\r\n".join(ai) + "\r\n").encode("gbk"))
        self.weights = choice.weights_from_ini(self.game_ini)
        self.check(True, "weights of the game ini: %s" % (tuple(self.weights),))
        return scenario

    def start(self):
        scenario = self.lay_out()
        env = sanitizer_env(self.out)
        env["MJ_SYSTEM_DIR"] = os.path.join(self.hall_root, "system")
        env["SDL_AUDIODRIVER"] = "dummy"
        env["SDL_VIDEODRIVER"] = "x11"
        env.pop("WAYLAND_DISPLAY", None)
        # The X server names its display itself.
        r, w = os.pipe()
        self.stack.start("xvfb", ["Xvfb", "-displayfd", str(w), "-screen", "0", "1600x900x24", "-nolisten", "tcp",
                                  "-br"], pass_fds=(w,))
        os.close(w)
        with os.fdopen(r) as f:
            number = f.readline().strip()
        if not number.isdigit():
            raise RunError("the X server named no display")
        self.display = ":" + number
        env["DISPLAY"] = self.display
        web = free_port()
        self.stack.start("web", [os.path.join(ROOT, "tools", "web", "serve.sh"), str(web),
                                 os.path.join(ROOT, "tools", "web", "pages")], env=env)
        with open(scenario, "rb") as f:
            text = f.read().replace(b"@WEB@", ("127.0.0.1:%d" % web).encode())
        self.scenario = os.path.join(self.out, "scenario.ini")
        with open(self.scenario, "wb") as f:
            f.write(text)
        # The table scripts a scenario names lie beside it.
        for t in glob.glob(os.path.join(os.path.dirname(scenario), "*.table")):
            shutil.copy2(t, self.out)
        self.seat_log = os.path.join(self.out, "seat.jsonl")
        link = ini_section(os.path.join(self.game_dir, "netlink.ini"), "LINK")
        server_ini = os.path.join(self.out, "server.ini")
        with open(server_ini, "wb") as f:
            f.write(("[LINK]\n" + "\n".join(link) +
                     "\n\n[SERVER]\nPort=0\nTables=4\nRoomId=1\nBots=3\nBotDelayMs=%d\nTurnSeconds=15\n"
                     "ClaimSeconds=4\nSeed=0\nVersionMajor=2\nVersionMinor=1\nScenario=%s\nSeatLog=%s\n" %
                     (self.args.bot_delay, self.scenario, self.seat_log)).encode("gbk"))
        # A copy of its own, so that the server's log (beside its program) is this run's alone.
        server = os.path.join(self.out, "mjserver")
        shutil.copy2(os.path.join(self.build, "tools", "server", "mjserver"), server)
        self.stack.start("server", [server, server_ini], env=env)
        port = self.wait_for(lambda: self.grep("server.log", r"listening on 127\.0\.0\.1:(\d+)"), 20, "the server")
        self.stack.start("hall", [os.path.join(self.build, "tools", "hall", "mjhall"), "--scenario", self.scenario,
                                  "--client", os.path.join(self.game_dir, "pavu"), "--settings",
                                  os.path.join(self.game_dir, "netlink.ini"), "--root", self.hall_root,
                                  "--server", "127.0.0.1:%s" % port, "--log", os.path.join(self.out, "hall.jsonl")],
                         env=env)

    def grep(self, name, pattern):
        try:
            with open(os.path.join(self.out, name), "rb") as f:
                m = re.search(pattern, f.read().decode("utf-8", "replace"))
        except FileNotFoundError:
            return None
        return m.group(1) if m else None

    def wait_for(self, probe, seconds, what):
        deadline = time.monotonic() + seconds
        while True:
            v = probe()
            if v:
                return v
            if time.monotonic() >= deadline:
                raise RunError("%s did not come up within %d s" % (what, seconds))
            time.sleep(0.05)

    # ---- the choice on each turn

    def row_of(self, hand, drawn, wild):
        """The own row as the window shows it: the drawn tile at place 0, the others sorted."""
        rest = list(hand)
        if drawn is not None and drawn in rest:
            rest.remove(drawn)
        else:
            # The banker's first turn: its last dealt tile stands apart.
            drawn = rest.pop()
        return [drawn] + handorder.sort_range(rest, wild, riff_of(wild))

    def expected(self, line, drawn, wild):
        seat = self.seat
        seen, own_laid = [], []
        for s in range(4):
            seen += line.get("river%d" % s, [])
            if s == seat:
                own_laid = line.get("laid%d" % s, [])
            else:
                seen += line.get("laid%d" % s, [])
        row = self.row_of(line["hand"], drawn, wild)
        place = choice.choose(row, wild, seen, own_laid, self.weights)
        scores, hand = choice.scores(row, wild, seen, own_laid, self.weights)
        return row, place, scores

    def watch_hand(self, driver, log, number, since, wild, end_after_first):
        """Checks the seat's requests from the hand's start to its result."""
        seat = self.seat
        i = since
        drawn = None
        auto_on = False
        deadline = time.monotonic() + self.args.timeout
        turns = passes = 0
        offers = 0
        # A wild tile the seat decided to lay out: its flower is the decision's, not a choice.
        decided = None
        # An offer not passed yet; one that a bot's claim closes before the
        # next tick of the clock needs no pass, nor one a bot's win on that
        # discard closes with the hand.
        open_offer = False
        while True:
            log.poll()
            while i < len(log.lines):
                l = log.lines[i]
                i += 1
                if l.get("event") == "result":
                    if open_offer:
                        offers -= 1
                    return turns, passes, offers
                mine = l.get("seat") == seat and not l.get("looker")
                if not mine:
                    continue
                if l.get("dir") == "out" and l.get("code") == GN_TABLE_MESSAGE and l.get("kind") == TM_AUTO_ON:
                    auto_on = True
                if l.get("dir") == "reply" and "tile" in l:
                    drawn = l["tile"]
                if l.get("dir") == "out" and l.get("code") == serverlog.GN_DISCARD and l.get("chair") != seat \
                        and l.get("bits%d" % seat, 0) and auto_on:
                    offers += 1
                    open_offer = True
                if l.get("dir") == "out" and l.get("code") in OTHER_CLAIMS and l.get("chair") != seat and open_offer:
                    offers -= 1
                    open_offer = False
                if l.get("dir") != "in":
                    continue
                code = l.get("code")
                if code == GR_TABLE_MESSAGE and l.get("kind") == TM_WILD_DECISION and l.get("chair") == seat and \
                        l.get("decision") == 1:
                    decided = l.get("tile")
                if code == serverlog.GR_PASS and auto_on:
                    passes += 1
                    open_offer = False
                if code in CLAIMS and auto_on:
                    self.check(False, "hand %d: the seat sent claim %d during auto-play: %s" %
                               (number, code, json.dumps(l)))
                if code == GR_FLOWER and auto_on and decided is not None and l.get("tile") == decided:
                    decided = None
                    self.check(True, "hand %d: the waiting wild tile %d laid out as decided" % (number, l["tile"]))
                elif code in (serverlog.GR_DISCARD, GR_FLOWER) and auto_on and len(l.get("hand", [])) % 3 != 2:
                    # Not the auto-play choice: the seat holds no drawn tile.
                    turns += 1
                    self.check(False, "hand %d turn %d: tile %d sent with %d tiles in the hand (no drawn tile)" %
                               (number, turns, l.get("tile", -1), len(l.get("hand", []))))
                elif code in (serverlog.GR_DISCARD, GR_FLOWER) and auto_on:
                    row, place, scores = self.expected(l, drawn, wild)
                    want = row[place] if 0 <= place < len(row) else -1
                    got = l.get("tile", -1)
                    turns += 1
                    same = got == want or (choice.kind(got) == choice.kind(want) and choice.kind(got) != 0)
                    if not same and drawn is None and got in row:
                        # The banker's first turn: which dealt tile stands at the drawn place is
                        # the client's, so a tile of the same best score is the choice too.
                        same = scores[row.index(got)] == scores[place]
                    self.check(same, "hand %d turn %d: %s of tile %d (kind %d); the choice: place %d, tile %d "
                               "(kind %d) of row %s, scores %s" %
                               (number, turns, "discard" if code == serverlog.GR_DISCARD else "flower", got,
                                choice.kind(got), place, want, choice.kind(want), row, scores[:len(row)]))
                    drawn = None
                    if end_after_first and turns == 1:
                        return turns, passes, offers
            if time.monotonic() >= deadline:
                raise RunError("hand %d did not end within %d s; last server line: %s" %
                               (number, self.args.timeout, log.last_line()))
            time.sleep(0.02)

    def switch_on(self, driver, log):
        """Clicks the auto-play button until the server relays the seat's auto-play message."""
        mark = log.mark()
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            lay = driver.current_layout()
            if lay.auto is None:
                raise RunError("the layout line names no auto-play button")
            driver.pointer.click(lay.auto[0], lay.auto[1], "the auto-play button")
            line = log.wait(lambda l: l.get("seat") == self.seat and l.get("dir") == "out" and
                            l.get("code") == GN_TABLE_MESSAGE and l.get("kind") == TM_AUTO_ON, mark, 2.0)
            if line is not None:
                return True
        return False

    def drive(self):
        log = serverlog.SeatLog(self.seat_log)
        if not serverlog.wait_for_file(self.seat_log, 30):
            raise RunError("no seat log")
        args = argparse.Namespace(seat=None, timeout=self.args.timeout, client_log=self.game_dir,
                                  server_log=self.seat_log, hands=self.args.hands, shots=self.out,
                                  display=self.display)
        pointer = self.wait_window()
        driver = Driver(args, pointer, log)
        self.seat = driver.find_seat(60)
        driver.seat = self.seat
        driver.current_layout(60)
        log.poll()
        starts = [k for k, l in enumerate(log.lines) if l.get("event") == "start"]
        if not starts:
            driver.press_start()
        since = starts[-1] if starts else driver.hand_start(0, 60)
        for n in range(1, self.args.hands + 1):
            wild = log.lines[since].get("wild", -1)
            # The deal is shown before the button takes a click.
            time.sleep(3.0)
            self.check(self.switch_on(driver, log), "hand %d: auto-play switched on with one click" % n)
            if n == 1:
                time.sleep(0.5)
                driver.shot("auto-on.png")
            last = n == self.args.hands
            played = self.server_turns()
            turns, passes, offers = self.watch_hand(driver, log, n, since, wild, last)
            # A turn auto-play left alone is played by the server's clock.
            self.check(self.server_turns() == played, "hand %d: the server's clock played none of the seat's "
                       "%d auto-play turns (%d times)" % (n, turns, self.server_turns() - played))
            if last:
                self.end_by_click(driver, log)
            self.check(passes >= offers, "hand %d: %d auto-play turns, %d offers, %d passes" %
                       (n, turns, offers, passes))
            if last:
                break
            end = log.lines.index(log.wait(lambda l: l.get("event") == "result", since, self.args.timeout), since)
            time.sleep(1.5)
            driver.shot("hand-%d.png" % n)
            driver.press_continue()
            since = driver.hand_start(end + 1, 60)
        return 0

    def end_by_click(self, driver, log):
        """A click on the table ends auto-play: the seat's next turn is no auto-play choice."""
        lay = driver.current_layout()
        cx, cy = lay.left + places._half(lay.width), lay.top + places._half(lay.height) - 120
        mark = log.mark()
        driver.pointer.click(cx, cy, "the table")
        off = log.wait(lambda l: l.get("seat") == self.seat and l.get("dir") == "out" and
                       l.get("code") == GN_TABLE_MESSAGE and l.get("kind") == TM_AUTO_ON + 1, mark, 5.0)
        self.check(off is not None, "a click on the table ends auto-play (the server relays the seat's message)")
        before = len(self.choice_lines())
        # The seat's turn after the click: the one it holds now (its hand one
        # tile over a multiple of three: the click can come right after a
        # draw), else the next draw reply; then no choice within 4 s. Waiting
        # for a later draw would meet the turn after the clock ran out, which
        # the client plays by switching auto-play on again.
        now = log.last(lambda l: l.get("seat") == self.seat and not l.get("looker") and "hand" in l)
        if now is None or len(now["hand"]) % 3 != 2:
            after = log.lines.index(off) + 1 if off is not None else mark
            drew = log.wait(lambda l: l.get("seat") == self.seat and l.get("dir") == "reply" and "tile" in l and
                            not l.get("looker"), after, 60)
            if drew is None:
                self.check(True, "the hand ended before the seat's next turn")
                return
        time.sleep(4.0)
        self.check(len(self.choice_lines()) == before, "after the click the seat's turn waits for the player")

    def server_turns(self):
        """How often the server's clock has played the seat's turn so far."""
        text = ""
        for name in glob.glob(os.path.join(self.out, "GameServer*.log")):
            with open(name, "rb") as f:
                text += f.read().decode("gbk", "replace")
        return len(re.findall(r"table \d+: seat %d did not act in time" % self.seat, text))

    def wait_window(self):
        """The pointer at the game window, once it shows (a search may meet a window going away)."""
        deadline = time.monotonic() + 60
        while True:
            try:
                return Pointer(display=self.display)
            except (ClickError, subprocess.SubprocessError) as e:
                if time.monotonic() >= deadline:
                    raise RunError("no game window within 60 s: %s" % e)
            time.sleep(0.5)

    def choice_lines(self):
        return CHOICE_LINE.findall(read_client_log(self.game_dir))

    def report(self):
        lines = self.choice_lines()
        us = sorted(int(u) for _, _, u in lines)
        if us:
            # A figure, not a check: the goal is the regular build's, which a
            # loaded machine or the sanitizer build's slowness may miss.
            self.check(True, "auto-play choices in the client's log: %d; duration median %d us, max %d us "
                       "(goal under %d us: %s; %s)" % (len(us), us[len(us) // 2], us[-1], CHOICE_GOAL_US,
                                                      "met" if us[-1] < CHOICE_GOAL_US else "missed",
                                                      build_kind(self.build)))
            with open(os.path.join(self.out, "choice-us.txt"), "w") as f:
                f.write("\n".join(str(u) for u in us) + "\n")
        else:
            self.check(False, "no auto-play choice line in the client's log")

    def run(self):
        try:
            try:
                self.start()
                self.drive()
            except (RunError, DriveError, ClickError) as e:
                self.check(False, str(e))
            if hasattr(self, "game_dir"):
                self.report()
        finally:
            self.stack.stop()
            # The client the hall started runs a copy of the program in the out folder.
            for exe in glob.glob("/proc/[0-9]*/exe"):
                try:
                    target = os.readlink(exe)
                except OSError:
                    continue
                if target.startswith(self.out + os.sep):
                    pid = int(exe.split("/")[2])
                    try:
                        os.kill(pid, signal.SIGKILL)
                    except ProcessLookupError:
                        pass
        if hasattr(self, "game_dir"):
            check_sanitizers(lambda ok, what, detail="": self.check(ok, what + ("" if ok else " -- " + detail)),
                             self.build, self.out, [read_client_log(self.game_dir)])
        return 1 if self.failures else 0


def parse_args(argv):
    p = argparse.ArgumentParser(description="Auto-play in whole hands under Xvfb.")
    p.add_argument("--out", required=True, help="a folder for the run's logs and screenshots")
    p.add_argument("--build", default=os.path.join(ROOT, "build"), help="the build folder (default build/)")
    p.add_argument("--hands", type=int, default=4)
    p.add_argument("--scenario", default="table",
                   help="a scenario name of tools/scenarios or its fixtures/ (default table)")
    p.add_argument("--timeout", type=int, default=240, help="seconds a hand may last")
    p.add_argument("--bot-delay", type=int, default=700, help="milliseconds a bot takes to act (as the main command)")
    args = p.parse_args(argv)
    if not re.fullmatch(r"[A-Za-z0-9_-]+", args.scenario):
        p.error("--scenario takes a name of tools/scenarios")
    return args


def on_term(signum, frame):
    # A bound from outside (timeout, the run's script) still stops every process.
    raise RunError("stopped by signal %d" % signum)


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, on_term)
    sys.exit(AutoRun(parse_args(sys.argv[1:])).run())
