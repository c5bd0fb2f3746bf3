#!/usr/bin/env python3
"""Measures the game client at the table, under private X servers.

    measure.py [--build DIR] [--out DIR] [--starts N] [--trips N] [--think-ms MS]
               [--hands N] [--bot-ms MS] [--hand-timeout S] [--turn-seconds S] [--max-stalls N]
               [--script TABLE] [--music on|off|both] [--auto-hands N,N] [--bubbles on|off] [--skip STAGE ...]

Three stages, each with processes of its own that it stops by their ids:

- start: scripts/run.sh --xvfb --no-build, N times in one run folder (the
  first lays the hall's root out); the time from starting it to the
  client's "table entered: t=..." line (the server's answer to the entry
  applied, the player seated at the table shown), on the monotonic clock
  that time.monotonic() reads too. The table's first layout ("table shown:
  t=...", before the entry) and run.sh's own "at the table" figure (the
  server's log of its answer) are printed beside it.
- think: the table with slow bots (--think-ms); the driver discards the drawn
  tile --trips times. Each discard's round trip runs from the xdotool click
  to the client's "own discard shown: t=..." line (the thrown tile laid at
  the table); after each, the client's CPU time (utime + stime of
  /proc/<pid>/stat) over 5 s while the next bot thinks. With --music both
  (the default) the stage runs twice: the shipped settings (music on, goal
  2 % of a core), then with the music off (goal 1 %).
- hands: --hands hands with the server's random walls, played by play.py's
  driver (discard the drawn tile, pass every claim) but for --auto-hands
  (default 5 and 6), which auto-play plays, switched on by its button; a
  click on the table ends it after the last one's first discard. With
  --bubbles (default on) a bot says a chat line at each hand's start (its
  bubble over the table, its line in the chat list). The client's VmRSS
  after each hand's result, and its "hand start: objects=N table=M" lines:
  M (the tiles and top-level pictures drawn) equal at every hand's
  start.

Prints one line per figure: "ok" or "over" with the value and the goal.
Exit status: 0 when every figure was measured and within its goal, 1 when
one is over, 2 when one could not be measured. Run under `taskset -c 0,1`
for the figures on two cores (the processes it starts inherit the mask).
"""

import argparse
import glob
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import auto_run  # noqa: E402
import places  # noqa: E402
import play  # noqa: E402
import serverlog  # noqa: E402
from pointer import ClickError, Pointer, screenshot  # noqa: E402
from stack import ROOT, Stack, free_port, wait_until  # noqa: E402

GOAL_START_MS = 1500.0
GOAL_RSS_MB = 200.0
GOAL_IDLE_CPU = {"on": 2.0, "off": 1.0}  # % of one core, by the music
GOAL_TRIP_MS = 30.0
GOAL_RSS_GROWTH = 5.0  # % from after hand 2 to after the last
CPU_WINDOW = 5.0
# The window begins this long after the own discard: the claim offers and
# the next draw are handled first.
CPU_LEAD = 0.5

TABLE_SHOWN = re.compile(r"table shown: t=([0-9.]+) ms")
TABLE_ENTERED = re.compile(r"table entered: t=([0-9.]+) ms")
DISCARD_SHOWN = re.compile(r"own discard shown: tile=(-?\d+) t=([0-9.]+) ms")
HAND_OBJECTS = re.compile(r"hand start: objects=(\d+) table=(\d+)")
# A bot's chat lines, one at each hand's start (--bubbles).
BUBBLE_TEXTS = ("快点吧", "这手牌不错", "好牌", "等等我")


class Stopped(Exception):
    """The run was stopped from outside (SIGTERM): the stage ends, its
    figures so far are printed, what it started is stopped."""


def on_term(*_):
    # Once: a second signal (timeout forwards its own) must not cut the
    # stopping of what the run started short.
    signal.signal(signal.SIGTERM, signal.SIG_IGN)
    raise Stopped("stopped from outside")


class Figures:
    def __init__(self):
        self.over = 0
        self.missing = 0

    def line(self, what, value, goal, ok):
        """One figure: its value, its goal, and whether it holds."""
        if not ok:
            self.over += 1
        print("%-4s measure: %s: %s (goal %s)" % ("ok" if ok else "over", what, value, goal), flush=True)

    def miss(self, what, why):
        self.missing += 1
        print("FAIL measure: %s: not measured -- %s" % (what, why), flush=True)

    def note(self, text):
        print("     measure: " + text, flush=True)


def log_text(folder):
    """The client's log files in a program folder, oldest first."""
    texts = []
    for name in sorted(glob.glob(os.path.join(folder, "*.log")), key=os.path.getmtime):
        with open(name, "rb") as f:
            texts.append(f.read().decode("gbk", "replace"))
    return "\n".join(texts)


def read_text(path):
    with open(path, errors="replace") as f:
        return f.read()


def stat_ticks(text):
    """utime + stime of a /proc/<pid>/stat line, in clock ticks."""
    # The command name in parentheses may hold spaces and parentheses; the
    # fields after its last ")" are fixed: state is the third field.
    fields = text[text.rindex(")") + 2:].split()
    return int(fields[11]) + int(fields[12])


def cpu_ticks(pid):
    """utime + stime of a process (all its threads), in clock ticks."""
    with open("/proc/%d/stat" % pid) as f:
        return stat_ticks(f.read())


def thread_ticks(pid):
    """utime + stime of each thread by its name, summed over threads of one name."""
    ticks = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/stat" % (pid, tid)) as f:
                text = f.read()
        except FileNotFoundError:
            continue  # a thread that ended meanwhile
        name = text[text.index("(") + 1:text.rindex(")")]
        ticks[name] = ticks.get(name, 0) + stat_ticks(text)
    return ticks


def rss_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return None


def median_max(values, fmt):
    return "median %s, max %s of %d" % (fmt % statistics.median(values), fmt % max(values), len(values))


# ---------------------------------------------------------------- start to table


def measure_start(args, fig):
    times, laid_out, run_times = [], [], []
    # One run folder for all, as a player's run/ stays between runs: the
    # first run lays the hall's root out, the others find it.
    run_dir = os.path.join(args.out, "start")
    shutil.rmtree(run_dir, ignore_errors=True)
    os.makedirs(run_dir)
    env = dict(os.environ, MJ_RUN_DIR=run_dir, MJ_RUN_BUILD_DIR=args.build)
    game = os.path.join(run_dir, "hall-root", "game")
    for n in range(1, args.starts + 1):
        for old in glob.glob(os.path.join(game, "*.log")):
            os.remove(old)
        run_out = os.path.join(run_dir, "run-%d.out" % n)
        out = open(run_out, "wb")
        t0 = time.monotonic()
        p = subprocess.Popen([os.path.join(ROOT, "scripts", "run.sh"), "--xvfb", "--no-build", "--hands", "1"],
                             stdout=out, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, env=env)
        out.close()
        try:
            m = wait_until(lambda: p.poll() is None and TABLE_ENTERED.search(log_text(game)) or
                           (p.poll() is not None and "gone"), 60)
            if not m or m == "gone":
                fig.miss("start to table shown (run %d)" % n, "no \"table entered\" line in the client's log "
                         "(%s)" % run_out)
                continue
            times.append(float(m.group(1)) - t0 * 1000.0)
            shown = TABLE_SHOWN.search(log_text(game))
            if shown:
                laid_out.append(float(shown.group(1)) - t0 * 1000.0)
            # run.sh's own figure follows once the server's log shows the entry.
            said = wait_until(lambda: re.search(r"at the table (\d+) ms", read_text(run_out)), 20)
            if said:
                run_times.append(float(said.group(1)))
        finally:
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)  # run.sh stops what it started by their ids
                try:
                    p.wait(40)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait(10)
    if times:
        fig.line("start to table shown (scripts/run.sh --xvfb --no-build to the player seated at the table)",
                 median_max(times, "%.0f ms") + " (" + ", ".join("%.0f" % t for t in times) + ")",
                 "median under %.0f ms" % GOAL_START_MS, statistics.median(times) < GOAL_START_MS)
    if laid_out:
        fig.note("the table's first layout (before the entry): " + ", ".join("%.0f ms" % t for t in laid_out))
    if run_times:
        fig.note("run.sh's own \"at the table\" (the server's answer to the entry): " +
                 ", ".join("%.0f ms" % t for t in run_times))


# ---------------------------------------------------------------- the table


def scenario_text(web_port):
    with open(os.path.join(ROOT, "tools", "scenarios", "table.ini"), encoding="utf-8") as f:
        return f.read().replace("@WEB@", "127.0.0.1:%d" % web_port)


def start_table(args, name, bot_delay_ms, turn_seconds):
    """The stand-ins and the client at the default table; (stack, client pid, driver)."""
    web = free_port()
    text, table = scenario_text(web), None
    if args.script and name == "hands":
        # A table script of the run's own (tools/e2e/scenarios): the table
        # names it, the server reads it beside the scenario.
        with open(args.script, encoding="utf-8") as f:
            table = f.read()
        text = re.sub(r"(?m)^\[TABLE\]$", "[TABLE]\nScript=run.table", text, count=1)
    push = "PushPort=any\n" if getattr(args, "bubbles", False) else ""
    stack = Stack(args.build, os.path.join(args.out, name), text, table_text=table, server_extra=push)
    signal.signal(signal.SIGTERM, on_term)  # in place of the stack's own: the figures so far are printed
    try:
        return set_up_table(args, stack, web, bot_delay_ms, turn_seconds)
    except BaseException:
        stack.stop()
        raise


def set_up_table(args, stack, web, bot_delay_ms, turn_seconds):
    stack.lay_out()
    if getattr(args, "music_now", args.music) == "off":
        ini = os.path.join(stack.game, "pavu.ini")
        with open(ini, "rb") as f:
            text = f.read()
        with open(ini, "wb") as f:
            f.write(re.sub(rb"(?m)^BKMusic=1", b"BKMusic=0", text))
    stack.start_x()
    stack.start("web", [os.path.join(ROOT, "tools", "web", "serve.sh"), str(web),
                        os.path.join(ROOT, "tools", "web", "pages")])
    stack.start_server(bot_delay_ms=bot_delay_ms, turn_seconds=turn_seconds, claim_seconds=4,
                       push=getattr(args, "bubbles", False))
    stack.start_hall()
    pids = wait_until(stack.client_pids, 30)
    if not pids:
        raise RuntimeError("the hall started no client")
    if not wait_until(lambda: places.last_layout(stack.client_log_text()), 30):
        raise RuntimeError("no layout line in the client's log")
    pointer = wait_until(lambda: try_pointer(stack.display, pids[0]), 20)
    if not pointer:
        raise RuntimeError("no game window")
    ns = argparse.Namespace(hands=args.hands, server_log=stack.seat_log, client_log=stack.game,
                            display=stack.display, seat=None, client_pid=pids[0], timeout=args.hand_timeout,
                            shots=None, win=False, next_deal=False)
    log = serverlog.SeatLog(stack.seat_log)
    if not serverlog.wait_for_file(stack.seat_log, 30.0):
        raise RuntimeError("no seat log")
    return stack, pids[0], play.Driver(ns, pointer, log)


def try_pointer(display, pid):
    try:
        return Pointer(display=display, client_pid=pid)
    except ClickError:
        return None


def discard_timed(driver, stack):
    """Clicks the drawn tile; the round trip in ms, or None when the click
    laid a tile out, met a wild tile's decision, or the hand ended."""
    lay = driver.current_layout()
    x, y = places.own_tile(lay, play.FULL_ROW, 0)
    seen = len(DISCARD_SHOWN.findall(stack.client_log_text()))
    mark = driver.log.mark()
    for attempt in range(8):
        driver.pointer._run(["mousemove", "--window", str(driver.pointer.window), str(int(x)), str(int(y))])
        time.sleep(0.1)
        t0 = time.monotonic()
        driver.pointer._run(["click", "1"])
        deadline = t0 + 1.0
        while time.monotonic() < deadline:
            shown = DISCARD_SHOWN.findall(stack.client_log_text())
            if len(shown) > seen:
                return float(shown[seen][1]) - t0 * 1000.0
            driver.log.poll()
            if driver.log.find(serverlog.request(driver.seat, serverlog.GR_FLOWER), mark):
                driver.after_flower(mark)
                return None
            if driver.log.find(lambda l: l.get("seat") == driver.seat and l.get("dir") == "in" and
                               l.get("code") == serverlog.GR_TABLE_MESSAGE and
                               l.get("kind") == play.TM_WILD_PENDING, mark):
                driver.decide_wild(lay, mark)
                return None
            if driver.log.find(lambda l: l.get("event") == "result", mark):
                return None
            time.sleep(0.005)
        # The deal's animation still holds the tiles: the click again.
    raise play.DriveError("the drawn tile at (%d, %d) took no click in 8 s" % (x, y))


def measure_think(args, fig, music):
    trips, cpus = [], []
    by_thread = {}
    stack = None
    args.music_now = music
    goal = GOAL_IDLE_CPU[music]
    try:
        stack, pid, driver = start_table(args, "think" if music == "on" else "think-music-off", args.think_ms, 60)
        driver.seat = driver.find_seat(30)
        driver.press_start()
        since = driver.hand_start(0, 30)
        hz = os.sysconf("SC_CLK_TCK")
        while len(trips) < args.trips:
            # Three bots, each may lay flowers out before its discard, each step at the think time.
            wait = args.think_ms / 1000.0 * 15 + 30
            deadline = time.monotonic() + wait
            while True:
                driver.log.poll()
                what, line = driver.pending(since)
                if what in ("discard", "result"):
                    break
                if what == "pass":
                    driver.pass_claim(line)
                if time.monotonic() > deadline:
                    raise play.DriveError("no own turn within %.0f s" % wait)
                time.sleep(0.02)
            if what == "result":
                fig.note("the hand ended after %d round trips" % len(trips))
                break
            trip = discard_timed(driver, stack)
            if trip is None:
                continue
            trips.append(trip)
            # The next bot thinks now: the client's CPU over the window.
            time.sleep(CPU_LEAD)
            mark = driver.log.mark()
            a, ta, t_a = cpu_ticks(pid), thread_ticks(pid), time.monotonic()
            time.sleep(CPU_WINDOW)
            b, tb, t_b = cpu_ticks(pid), thread_ticks(pid), time.monotonic()
            driver.log.poll()
            mine = [l for l in driver.log.lines[mark:] if l.get("seat") == driver.seat and l.get("dir") == "out"
                    and l.get("code") == serverlog.GN_DRAW and l.get("chair") == driver.seat]
            if mine:
                fig.note("a CPU window held the player's own draw; not counted")
                continue
            cpus.append((b - a) / hz / (t_b - t_a) * 100.0)
            for name, t in tb.items():
                by_thread.setdefault(name, []).append((t - ta.get(name, 0)) / hz / (t_b - t_a) * 100.0)
    except (RuntimeError, play.DriveError, ClickError, Stopped) as e:
        fig.note("the think run stopped: %s" % e)
        args.stopped = isinstance(e, Stopped)
    finally:
        if stack:
            stack.stop()
    if trips:
        fig.line("discard round trip (click to the thrown tile laid at the table; music %s)" % music,
                 median_max(trips, "%.1f ms"),
                 "under %.0f ms" % GOAL_TRIP_MS, max(trips) < GOAL_TRIP_MS)
    else:
        fig.miss("discard round trip (music %s)" % music, "no discard measured")
    if cpus:
        fig.line("idle CPU while a bot thinks (%.0f s windows, bots at %d ms, music %s)" %
                 (CPU_WINDOW, args.think_ms, music), median_max(cpus, "%.2f %%"),
                 "under %.0f %% of a core" % goal, max(cpus) < goal)
        # Which thread spends it (the sound thread mixes the background music).
        fig.note("idle CPU by thread (median): " + ", ".join(
            "%s %.2f %%" % (name, statistics.median(v)) for name, v in sorted(by_thread.items())
            if statistics.median(v) > 0))
    else:
        fig.miss("idle CPU while a bot thinks (music %s)" % music, "no window measured")


def play_through(args, fig, stack, driver, n, since, stalls):
    """Plays hand n to its result. A click the client does not answer (a
    fault of the client) is noted, with a screenshot, and the hand goes on:
    the server's turn clock plays that turn, the driver the next."""
    while True:
        try:
            return driver.play_hand(n, since)
        except play.DriveError as e:
            stalls.append(n)
            shot = os.path.join(stack.out, "stall-%d.png" % len(stalls))
            try:
                screenshot(shot, stack.display)
            except ClickError:
                shot = "no screenshot"
            fig.note("hand %d: the client did not answer a click (%s; %s)" % (n, str(e)[:160], shot))
            if len(stalls) > args.max_stalls:
                raise


def bubble(stack, driver, since, n):
    """A bot's chat line at the hand's start: its bubble over the table and a line in the chat list."""
    start = driver.log.lines[since]
    seat = (driver.seat + 1 + n % 3) % 4
    answer = stack.push("table %d seat %d says %s" % (start.get("table", 1), seat, BUBBLE_TEXTS[n % len(BUBBLE_TEXTS)]))
    if not answer.startswith("ok"):
        raise RuntimeError("the server took no chat line: %s" % answer)


def auto_hand(args, fig, driver, n, since, click_off):
    """Hand n with auto-play switched on by its button; click_off: a click on
    the table ends it after the seat's first auto-play discard and the driver
    plays the rest. The log's length after the result, as play_hand gives it."""
    mine = lambda l: l.get("seat") == driver.seat and not l.get("looker")  # noqa: E731
    time.sleep(3.0)  # the deal is shown before the button takes a click
    mark = driver.log.mark()
    deadline = time.monotonic() + 20
    while True:
        lay = driver.current_layout()
        if lay.auto is None:
            raise play.DriveError("the layout line names no auto-play button")
        driver.pointer.click(lay.auto[0], lay.auto[1], "the auto-play button")
        if driver.log.wait(lambda l: mine(l) and l.get("dir") == "out" and l.get("code") == auto_run.GN_TABLE_MESSAGE
                           and l.get("kind") == auto_run.TM_AUTO_ON, mark, 2.0):
            break
        if time.monotonic() > deadline:
            raise play.DriveError("hand %d: the auto-play button took no click in 20 s" % n)
    fig.note("hand %d: auto-play on" % n)
    is_result = lambda l: l.get("event") == "result"  # noqa: E731
    if click_off:
        own_discard = lambda l: mine(l) and l.get("dir") == "in" and l.get("code") == serverlog.GR_DISCARD  # noqa: E731
        first = driver.log.wait(lambda l: is_result(l) or own_discard(l), mark, args.hand_timeout)
        if first is not None and not is_result(first):
            lay = driver.current_layout()
            off = driver.log.mark()
            driver.pointer.click(lay.left + places._half(lay.width), lay.top + places._half(lay.height) - 120,
                                 "the table")
            ended = driver.log.wait(lambda l: mine(l) and l.get("dir") == "out" and
                                    l.get("code") == auto_run.GN_TABLE_MESSAGE and
                                    l.get("kind") == auto_run.TM_AUTO_ON + 1, off, 5.0)
            fig.note("hand %d: a click on the table %s auto-play" % (n, "ended" if ended else "did NOT end"))
            return driver.play_hand(n, since)
    if driver.log.wait(is_result, since, args.hand_timeout) is None:
        raise play.DriveError("hand %d: no result within %d s of auto-play" % (n, args.hand_timeout))
    return len(driver.log.lines)


def measure_hands(args, fig):
    rss = {}
    stack = None
    played = 0
    stalls = []
    try:
        stack, pid, driver = start_table(args, "hands", args.bot_ms, args.turn_seconds)
        driver.seat = driver.find_seat(30)
        driver.current_layout(30)
        driver.press_start()
        since = driver.hand_start(0, 30)
        for n in range(1, args.hands + 1):
            if args.bubbles:
                bubble(stack, driver, since, n)
            if n in args.auto_hands:
                end = auto_hand(args, fig, driver, n, since, n == max(args.auto_hands))
            else:
                end = play_through(args, fig, stack, driver, n, since, stalls)
            played = n
            # The result window stands a moment after the notification.
            time.sleep(1.0)
            value = rss_mb(pid)
            if value is None:
                raise RuntimeError("the client ended")
            rss[n] = value
            fig.note("hand %d: VmRSS %.1f MB" % (n, rss[n]))
            if n < args.hands:
                driver.press_continue()
                since = driver.hand_start(end, 30)
    except (RuntimeError, play.DriveError, ClickError, Stopped) as e:
        fig.note("the hands run stopped after %d hand(s): %s" % (played, e))
        args.stopped = isinstance(e, Stopped)
    finally:
        counts = HAND_OBJECTS.findall(stack.client_log_text()) if stack else []
        objects = [int(shown) for _, shown in counts]
        if stack:
            stack.stop()
    last = max(rss) if rss else 0
    if last:
        fig.line("resident memory after hand %d" % last, "%.1f MB" % rss[last], "under %.0f MB" % GOAL_RSS_MB,
                 rss[last] < GOAL_RSS_MB)
    else:
        fig.miss("resident memory", "no hand ended")
    if 2 in rss and last > 2:
        growth = (rss[last] - rss[2]) / rss[2] * 100.0
        fig.line("resident memory after hand %d against hand 2" % last,
                 "%+.1f %% (%.1f -> %.1f MB)" % (growth, rss[2], rss[last]),
                 "within %.0f %%" % GOAL_RSS_GROWTH, abs(growth) <= GOAL_RSS_GROWTH)
    else:
        fig.miss("resident memory growth", "fewer than 3 hands ended")
    if objects:
        # Every live object, beside: it also counts the chat list's icons
        # (up to its line limit) and the pictures made on first use.
        fig.note("all live objects at each hand start: %s" % ", ".join(n for n, _ in counts))
        fig.line("table objects at each hand start (%d hands)" % len(objects), ", ".join(map(str, objects)),
                 "all equal", len(set(objects)) == 1)
    else:
        fig.miss("object count at hand start", "no \"hand start: objects= table=\" line in the client's log")
    if stalls:
        fig.note("clicks the client did not answer: %d, in hand(s) %s" %
                 (len(stalls), ", ".join(map(str, sorted(set(stalls))))))
    if played < args.hands:
        fig.miss("hands played", "%d of %d" % (played, args.hands))


def main(argv=None):
    p = argparse.ArgumentParser(description="Measures the game client at the table.")
    p.add_argument("--build", default=os.path.join(ROOT, "build"))
    p.add_argument("--out", default=None, help="folder for the runs (default: <build>/e2e-artifacts/measure)")
    p.add_argument("--starts", type=int, default=3, help="start-up runs (default 3)")
    p.add_argument("--trips", type=int, default=5, help="timed discards (default 5)")
    p.add_argument("--think-ms", type=int, default=7000, help="the bots' think time of the think stage")
    p.add_argument("--hands", type=int, default=20, help="hands of the hands stage (default 20)")
    p.add_argument("--bot-ms", type=int, default=150, help="the bots' think time of the hands stage")
    p.add_argument("--hand-timeout", type=int, default=180)
    p.add_argument("--turn-seconds", type=int, default=15,
                   help="the server's turn clock in the hands stage (default 15); a turn the client leaves "
                   "unanswered is played by it")
    p.add_argument("--script", default=None,
                   help="a table script for the hands stage (default none: the server's random walls)")
    p.add_argument("--music", choices=("on", "off", "both"), default="both",
                   help="the background music at the table: on (as the shipped settings have it), off, or both "
                   "(default: the think stage with it on and then off; the other stages with it on)")
    p.add_argument("--max-stalls", type=int, default=400,
                   help="clicks the client may leave unanswered before the hands stage stops (default 400)")
    p.add_argument("--auto-hands", default="5,6",
                   help="hands of the hands stage played by auto-play (default 5,6; the last ends it by a click "
                   "on the table after its first discard); empty for none")
    p.add_argument("--bubbles", choices=("on", "off"), default="on",
                   help="a bot's chat line at each hand's start of the hands stage (default on)")
    p.add_argument("--skip", nargs="*", default=[], choices=("start", "think", "hands"))
    args = p.parse_args(argv)
    # A run stopped from outside still stops what it started (the finally
    # blocks) and prints the figures it has.
    signal.signal(signal.SIGTERM, on_term)
    args.stopped = False
    args.auto_hands = {int(h) for h in args.auto_hands.split(",") if h.strip()}
    args.bubbles = args.bubbles == "on"
    args.build = os.path.abspath(args.build)
    args.out = os.path.abspath(args.out or os.path.join(args.build, "e2e-artifacts", "measure"))
    os.makedirs(args.out, exist_ok=True)
    os.environ.setdefault("SDL_AUDIODRIVER", "dummy")
    fig = Figures()
    cores = sorted(os.sched_getaffinity(0))
    fig.note("music %s; on %d core(s) (%s); load average %s" % (
        args.music, len(cores), ",".join(map(str, cores)), " ".join("%.1f" % v for v in os.getloadavg())))
    try:
        if "start" not in args.skip:
            measure_start(args, fig)
        if "think" not in args.skip and not args.stopped:
            for music in ("on", "off") if args.music == "both" else (args.music,):
                if not args.stopped:
                    measure_think(args, fig, music)
        if "hands" not in args.skip and not args.stopped:
            args.music_now = "off" if args.music == "off" else "on"
            measure_hands(args, fig)
    except Stopped:
        args.stopped = True
    if args.stopped:
        fig.miss("the run", "stopped from outside")
    return 2 if fig.missing else (1 if fig.over else 0)


if __name__ == "__main__":
    sys.exit(main())
