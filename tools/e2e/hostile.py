#!/usr/bin/env python3
"""A hostile game server against the running game client, under Xvfb.

    hostile.py --build DIR --client PAVU --out DIR [--count N] [--seed N]
               [--budget S] [--no-hand]

Starts a private X server, the web stand-in, the stand-in game server (with
its push port and per-seat log) and the hall, which starts the client given
(the sanitizer build's program, whose table check runs after every
notification) at the table of the scenario "table". Before the first hand the
push port sends the client the notifications mjstorm writes: half well
formed, half malformed. Then it checks, one "ok" or "FAIL" line each:
  - the client took every batch and still runs, with no sanitizer report and
    no failed table check in its log;
  - the server's seat log holds the failure notice (201162) exactly once for
    each refused notification and none for the well-formed ones;
  - no relayed message about a chair from a user not seated there was
    applied: the client's log drops each of them with its line;
  - then the storm on the chat and this game's own paths (--chat N of each:
    relayed player lines of random bytes, lone lead bytes, runs of '#',
    codes, markup, phrases and near-phrases; welfare activities and share
    texts of random lengths and contents), with the same reports checked, a
    voice ("chat voice:") for each phrase a seated player said and no other
    voice, and no bubble picture ("chat bubble picture:") but the emoticon
    codes;
  - afterwards the client still plays: one hand with play.py (--no-hand: the
    client answers a table state instead).
Everything it started is stopped by its process id. The logs, the storm and
a screenshot stay in --out.
"""

import argparse
import collections
import glob
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

import places  # noqa: E402
import serverlog  # noqa: E402
from pointer import ClickError, Pointer  # noqa: E402
from chat_run import PHRASES  # noqa: E402
from stack import push_line  # noqa: E402

SCENARIO = "table"
OWN_CHAIR = 0
ROOM = 310
# The scenario's seats: the player, then the three bots.
USERS = [8001, 900201, 900202, 900203]
BATCH_WAIT = 60.0
# How long the continue button may take to send the ready itself.
CONTINUE_SETTLE = 1.5
# The phrases the client says (chat_run's table) and its emoticon codes: the only voices and
# pictures a peer's line may bring.
EMOTICONS = (
    "嗯哈 白眼 坏笑 抽烟 呲牙 大哭 调皮 发怒 飞吻 流汗 惊吓 囧囧 耍酷 犯困 鼻血 拍砖 爱钱 好色 好衰 呕吐 微笑 委屈 "
    "疑问 头晕 再见 安静 鄙视 害羞 魂魄 加油 抠鼻 佩服 睡觉 捂耳 邪恶 不行 好的 爱心 安慰 抱歉 闭嘴 便便 财神 打牌 "
    "大兵 呆住 电话 凋谢 恭喜 鼓掌 胡牌 饥饿 惊愕 礼物 没钱 玫瑰 敲打 庆祝 弱小 生病 生气 胜利 时间 太阳 偷笑 投降 "
    "握手 无聊 无奈 羡慕 心碎 摇头 有钱 月亮 炸弹 咒骂 猪头").split()
VOICE_FILES = {"%s_chat_%s.ogg" % (g, p) for g in ("male", "female") for p in PHRASES}
PICTURES = {"vtf" + code for code in EMOTICONS}

failures = 0


def check(ok, what, detail=""):
    global failures
    if ok:
        print("ok   hostile: " + what, flush=True)
    else:
        failures += 1
        print("FAIL hostile: %s%s" % (what, " -- " + detail if detail else ""), flush=True)
    return ok


def note(text):
    print("note hostile: " + text, flush=True)


def wait_for(seconds, test, step=0.1):
    deadline = time.monotonic() + seconds
    while True:
        if test():
            return True
        if time.monotonic() >= deadline:
            return False
        time.sleep(step)


def read(path, encoding="utf-8"):
    try:
        with open(path, "rb") as f:
            return f.read().decode(encoding, "replace")
    except FileNotFoundError:
        return ""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Run:
    def __init__(self, args):
        self.args = args
        self.out = os.path.abspath(args.out)
        self.procs = []  # (name, Popen), in start order
        self.display = None
        self.push_port = 0
        self.prog = os.path.join(self.out, "prog")

    # ------------------------------------------------------------ processes
    def start(self, name, argv, env=None, **kw):
        log = open(os.path.join(self.out, name + ".out"), "wb")
        p = subprocess.Popen(argv, stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                             env=env, **kw)
        self.procs.append((name, p))
        return p

    def client_pids(self):
        """The clients this run's hall started: processes running its program copy."""
        pids = []
        me = os.path.join(self.prog, "pavu")
        for d in glob.glob("/proc/[0-9]*"):
            try:
                if os.path.samefile(os.path.join(d, "exe"), me):
                    pids.append(int(os.path.basename(d)))
            except OSError:
                continue
        return pids

    @staticmethod
    def stop_pid(pid, seconds=10.0):
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            return
        if not wait_for(seconds, lambda: not os.path.exists("/proc/%d" % pid) or
                        read("/proc/%d/stat" % pid).split(" ")[2:3] == ["Z"]):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass

    def stop_all(self):
        for name, p in reversed(self.procs):
            if name == "hall":
                self.stop_popen(p)
        for pid in self.client_pids():
            self.stop_pid(pid)
        for name, p in reversed(self.procs):
            if name != "hall":
                self.stop_popen(p)
        self.procs = []

    @staticmethod
    def stop_popen(p):
        if p.poll() is not None:
            return
        p.terminate()
        try:
            p.wait(10)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait(5)

    # ------------------------------------------------------------ start
    def lay_out(self):
        build = self.args.build
        program = os.path.join(build, "game")
        shutil.rmtree(self.out, ignore_errors=True)
        os.makedirs(self.prog)
        os.makedirs(os.path.join(self.out, "system"))
        shutil.copy2(self.args.client, os.path.join(self.prog, "pavu"))
        for f in ("netlink.ini", "pavu.ini"):
            shutil.copy2(os.path.join(program, f), os.path.join(self.prog, f))
        for f in ("skins", "resources"):
            if os.path.exists(os.path.join(program, f)):
                os.symlink(os.path.join(program, f), os.path.join(self.prog, f))
        root = os.path.join(self.out, "root")
        if os.path.isdir(os.path.join(build, "hallroot")):
            shutil.copytree(os.path.join(build, "hallroot"), root, symlinks=True)
        else:
            os.makedirs(root)

    def start_x(self):
        r, w = os.pipe()
        self.start("xvfb", ["Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                   pass_fds=(w,))
        os.close(w)
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(r, 16)
            if not chunk:
                break
            number += chunk
        os.close(r)
        if not number.strip():
            return False
        self.display = ":" + number.decode().strip()
        return True

    def start_web(self):
        for _ in range(3):
            port = free_port()
            p = self.start("web", [os.path.join(ROOT, "tools/web/serve.sh"), str(port),
                                   os.path.join(ROOT, "tools/web/pages")])

            def listens():
                if p.poll() is not None:
                    return True
                with socket.socket() as s:
                    return s.connect_ex(("127.0.0.1", port)) == 0

            if wait_for(20, listens) and p.poll() is None:
                return port
        return 0

    def start_server(self, web_port):
        scenario = read(os.path.join(ROOT, "tools/scenarios", SCENARIO + ".ini"))
        with open(os.path.join(self.out, "scenario.ini"), "w", encoding="utf-8") as f:
            f.write(scenario.replace("@WEB@", "127.0.0.1:%d" % web_port))
        link = read(os.path.join(self.prog, "netlink.ini"))
        section = re.search(r"^\[LINK\].*?(?=^\[|\Z)", link, re.M | re.S)
        ini = (section.group(0) if section else "") + (
            "\n[SERVER]\nPort=0\nPushPort=any\nTables=4\nRoomId=1\nBots=3\nBotDelayMs=300\n"
            "TurnSeconds=15\nClaimSeconds=4\nSeed=0\nVersionMajor=2\nVersionMinor=1\n"
            "Scenario=%s\nSeatLog=%s\n" % (os.path.join(self.out, "scenario.ini"), self.seat_log()))
        with open(os.path.join(self.out, "server.ini"), "w", encoding="utf-8") as f:
            f.write(ini)
        self.start("server", [os.path.join(self.args.build, "tools/server/mjserver"),
                              os.path.join(self.out, "server.ini")])
        ports = {}

        def named():
            text = read(os.path.join(self.out, "server.out"))
            for key, pattern in (("game", r"listening on 127\.0\.0\.1:(\d+)"),
                                 ("push", r"push port on 127\.0\.0\.1:(\d+)")):
                m = re.search(pattern, text)
                if m:
                    ports[key] = int(m.group(1))
            return len(ports) == 2
        if not wait_for(20, named):
            return 0
        self.push_port = ports["push"]
        return ports["game"]

    def start_hall(self, port):
        env = dict(os.environ)
        env.update({
            "DISPLAY": self.display, "SDL_VIDEODRIVER": "x11", "SDL_AUDIODRIVER": "dummy",
            "MJ_SYSTEM_DIR": os.path.join(self.out, "system"),
            # A sanitizer report goes to a file of its own, and the client stops at the first.
            "ASAN_OPTIONS": "detect_leaks=1:abort_on_error=1:log_path=" + os.path.join(self.out, "asan"),
            "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1:log_path=" + os.path.join(self.out, "ubsan"),
        })
        env.pop("WAYLAND_DISPLAY", None)
        self.start("hall", [os.path.join(self.args.build, "tools/hall/mjhall"),
                            "--scenario", os.path.join(self.out, "scenario.ini"),
                            "--client", os.path.join(self.prog, "pavu"),
                            "--settings", os.path.join(self.prog, "netlink.ini"),
                            "--root", os.path.join(self.out, "root"),
                            "--server", "127.0.0.1:%d" % port,
                            "--log", os.path.join(self.out, "hall.jsonl")], env=env)

    # ------------------------------------------------------------ talking
    def seat_log(self):
        return os.path.join(self.out, "seat.jsonl")

    def push(self, line):
        return push_line(self.push_port, line, 60)

    def client_log(self):
        """The client's log lines (GBK), all of its log files beside the program."""
        return "".join(read(p, "gbk") for p in sorted(glob.glob(os.path.join(self.prog, "*.log"))))

    def client_log_marks(self):
        """Where each of the client's log files ends now."""
        return {p: os.path.getsize(p) for p in glob.glob(os.path.join(self.prog, "*.log"))}

    def client_log_since(self, marks):
        """What the client logged after the marks were taken."""
        text = ""
        for p in sorted(glob.glob(os.path.join(self.prog, "*.log"))):
            with open(p, "rb") as f:
                f.seek(marks.get(p, 0))
                text += f.read().decode("gbk", "replace")
        return text

    def sanitizer_reports(self):
        return sorted(glob.glob(os.path.join(self.out, "asan*")) + glob.glob(os.path.join(self.out, "ubsan*")))

    def screenshot(self, name):
        xwd = os.path.join(self.out, name + ".xwd")
        r = subprocess.run(["xwd", "-root", "-silent", "-display", self.display, "-out", xwd],
                           capture_output=True, timeout=30)
        if r.returncode == 0:
            subprocess.run(["convert", "xwd:" + xwd, os.path.join(self.out, name + ".png")],
                           capture_output=True, timeout=60)
            os.remove(xwd)
        return os.path.exists(os.path.join(self.out, name + ".png"))


def failed_reports(log):
    """"<code>/<length>" of each failure notice (201162) the client sent."""
    return ["%s/%s" % (l.get("failed"), l.get("length")) for l in log.lines
            if l.get("dir") == "in" and l.get("code") == serverlog.GR_NOTIFY_FAILED]


def difference(expected, seen):
    e, s = collections.Counter(expected), collections.Counter(seen)
    missing = list((e - s).elements())[:20]
    extra = list((s - e).elements())[:20]
    return "not reported: %s; reported, not refused: %s" % (" ".join(missing), " ".join(extra))


def storm(run, log, client_pid):
    folder = os.path.join(run.out, "storm")
    os.makedirs(folder)
    chat = [str(run.args.chat)] if run.args.chat > 0 else []
    r = subprocess.run([os.path.join(run.args.build, "tools/storm/mjstorm"), folder, str(run.args.seed),
                        str(run.args.count), str(ROOM), str(OWN_CHAIR)] + [str(u) for u in USERS] + chat,
                       capture_output=True, text=True)
    if not check(r.returncode == 0, "mjstorm wrote the storm", r.stderr.strip()):
        return None
    counts = dict(line.split() for line in read(os.path.join(folder, "storm.txt")).splitlines())
    note("%s notifications (seed %d): %s taken, %s refused, %s relayed from the wrong user" % (
        counts["items"], run.args.seed, counts["taken"], counts["refused"], counts["wrong_sender"]))
    refused = push_batches(run, log, client_pid, os.path.join(folder, "batch-*.txt"), [], counts["items"])
    if refused is None:
        return None
    return refused, int(counts["wrong_sender"])


def chat_storm(run, log, client_pid, refused):
    """The storm on the chat and the game's own paths, after the first: the
    refused ones of both, and the phrases the client must say."""
    folder = os.path.join(run.out, "storm")
    counts = dict(line.split() for line in read(os.path.join(folder, "chat.txt")).splitlines())
    note("%s chat lines, welfare activities and share texts (%d of each): %s taken, %s refused, %s phrases "
         "said by seated players" % (counts["items"], run.args.chat, counts["taken"], counts["refused"],
                                     counts["voices"]))
    both = push_batches(run, log, client_pid, os.path.join(folder, "chat-*.txt"), refused, counts["items"])
    if both is None:
        return None
    return both, int(counts["voices"])


def push_batches(run, log, client_pid, pattern, refused, items):
    """Pushes the batches, each taken once its last (refused) one is reported;
    the refused ones so far, None on a failure."""
    refused = list(refused)
    t0 = time.monotonic()
    for batch in sorted(glob.glob(pattern)):
        if time.monotonic() - t0 > run.args.budget:
            check(False, "the client takes the storm within %d s" % run.args.budget, os.path.basename(batch))
            return None
        refused += read(batch[:-4] + ".refused").split()
        answer = run.push("script " + batch)
        if answer != "ok":
            check(False, "the server sends " + os.path.basename(batch), answer)
            return None

        def taken():
            log.poll()
            return len(failed_reports(log)) >= len(refused) or not os.path.exists("/proc/%d" % client_pid)
        if not wait_for(BATCH_WAIT, taken) or not os.path.exists("/proc/%d" % client_pid):
            check(False, "the client takes " + os.path.basename(batch),
                  "%d of %d refused ones reported; client %s; %s" % (
                      len(failed_reports(log)), len(refused),
                      "running" if os.path.exists("/proc/%d" % client_pid) else "gone",
                      difference(refused, failed_reports(log))))
            return None
    print("figure hostile: %s notifications taken in %.1f s" % (items, time.monotonic() - t0), flush=True)
    check(True, "the client took the %s notifications" % items)
    return refused


def main(argv=None):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--build", required=True, help="the build folder of the server, the hall and mjstorm")
    p.add_argument("--client", required=True, help="the game program to run (the sanitizer build's)")
    p.add_argument("--out", required=True, help="the artefact folder (emptied first)")
    p.add_argument("--count", type=int, default=10000)
    p.add_argument("--seed", type=int, default=20261216)
    p.add_argument("--chat", type=int, default=2000,
                   help="chat lines, welfare activities and share texts, each, after the storm (0: none)")
    p.add_argument("--budget", type=int, default=180, help="seconds each storm may take")
    p.add_argument("--no-hand", action="store_true", help="check the client answers without playing a hand")
    args = p.parse_args(argv)
    args.build = os.path.abspath(args.build)
    args.client = os.path.abspath(args.client)
    # A time-out's TERM still stops what the run started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(124))
    run = Run(args)
    t0 = time.monotonic()
    try:
        return play(run)
    finally:
        run.stop_all()
        print("figure hostile: the run took %.0f s" % (time.monotonic() - t0), flush=True)
        print("note hostile: artefacts in " + run.out, flush=True)


def play(run):
    run.lay_out()
    if not check(run.start_x(), "the X server starts"):
        return 1
    web = run.start_web()
    if not check(web != 0, "the web stand-in starts"):
        return 1
    port = run.start_server(web)
    if not check(port != 0, "the server starts with its push port", read(os.path.join(run.out, "server.out"))):
        return 1
    run.start_hall(port)
    log = serverlog.SeatLog(run.seat_log())

    def entered():
        log.poll()
        return any(l.get("dir") == "reply" and l.get("request") == 200110 and l.get("looker") == 0
                   and str(l.get("code", "")).startswith("2102") for l in log.lines)
    if not check(wait_for(90, entered), "the client enters the table", read(os.path.join(run.out, "hall.jsonl"))[-400:]):
        return 1
    pids = run.client_pids()
    if not check(len(pids) == 1, "one client runs", str(pids)):
        return 1
    client = pids[0]
    time.sleep(2)
    run.screenshot("before")
    result = storm(run, log, client)
    if result is None:
        check(not run.sanitizer_reports(), "no sanitizer report", " ".join(run.sanitizer_reports()))
        return 1
    refused, wrong_sender = result
    voices = 0
    chat_from = run.client_log_marks()
    if run.args.chat > 0:
        result = chat_storm(run, log, client, refused)
        if result is None:
            check(not run.sanitizer_reports(), "no sanitizer report", " ".join(run.sanitizer_reports()))
            return 1
        refused, voices = result
    time.sleep(1.5)  # a late or a second report would show by now
    log.poll()
    seen = failed_reports(log)
    check(collections.Counter(seen) == collections.Counter(refused),
          "each refused notification was reported (201162) once, and no well-formed one",
          "%d reports for %d refused; %s" % (len(seen), len(refused), difference(refused, seen)))
    text = run.client_log()
    dropped = len(re.findall(r"refused: not seated there|dropped: sender \d+ is not at chair", text))
    check(dropped == wrong_sender, "each relay about a chair from a user not seated there was dropped, not applied",
          "%d dropped for %d sent" % (dropped, wrong_sender))
    check("table check failed" not in text, "no failed table check",
          "".join(l for l in text.splitlines(True) if "table check failed" in l)[:400])
    if run.args.chat > 0:
        chat_text = run.client_log_since(chat_from)
        said = re.findall(r"(chat voice|voice): (\S+) channel=", chat_text)
        check(all(name in VOICE_FILES for _, name in said), "no voice but the phrases' during the chat storm",
              " ".join(sorted({name for _, name in said if name not in VOICE_FILES}))[:400])
        spoken = sum(1 for kind, _ in said if kind == "chat voice")
        check(spoken == voices, "a voice for each phrase a seated player said",
              "%d voices for %d phrases" % (spoken, voices))
        shown = re.findall(r"chat bubble picture: position=\d+ image=(\S+)", chat_text)
        check(bool(shown) and all(image in PICTURES for image in shown),
              "no bubble picture but the emoticon codes'",
              "%d pictures; others: %s" % (len(shown), " ".join(sorted(set(shown) - PICTURES))[:400]))
        print("figure hostile: %d voices and %d bubble pictures in the chat storm" % (len(said), len(shown)),
              flush=True)
    check(os.path.exists("/proc/%d" % client), "the client still runs")
    check(not run.sanitizer_reports(), "no sanitizer report", " ".join(run.sanitizer_reports()))
    run.screenshot("after-storm")
    mark = len(log.lines)
    if run.args.no_hand:
        # A table state the client takes draws no failure notice; a refused
        # one sent after it must still be reported: the client answers.
        bad = "push %d 211160 00" % USERS[OWN_CHAIR]
        run.push(bad)

        def answered():
            log.poll()
            return len(failed_reports(log)) > len(seen)
        check(wait_for(30, answered), "the client still answers after the storm")
    else:
        # The storm left a hand's result on the table: the player continues
        # from its window and starts (ready, 201160), and play.py plays the
        # next hand.
        check(run.push("script " + os.path.join(run.out, "storm", "final.txt")) == "ok",
              "the server sends a hand's result")
        time.sleep(2.0)
        run.screenshot("result")
        lay = places.last_layout(run.client_log())
        x, y = places.continue_button(lay) if lay is not None else (0, 0)

        def ready():
            log.poll()
            return any(l.get("dir") == "in" and l.get("code") == serverlog.GR_START for l in log.lines[mark:])
        # Continue closes the window and shows the start button, which sends
        # the ready (as play.py continues).
        try:
            pointer = Pointer(display=run.display, client_pid=client)
            pointer.click(x, y, "the continue button")
            if not wait_for(CONTINUE_SETTLE, ready):
                lay = places.last_layout(run.client_log())
                x, y = lay.start if lay is not None else (0, 0)
                pointer.click(x, y, "the start button")
        except ClickError as e:
            check(False, "the continue and the start button are clicked", str(e))
        check(wait_for(40, ready), "the client continues from the result window (201160)",
              "continue, then start at (%d, %d)" % (x, y))
        env = dict(os.environ, DISPLAY=run.display)
        with open(os.path.join(run.out, "play.out"), "wb") as out:
            r = subprocess.run([sys.executable, os.path.join(HERE, "play.py"), "--hands", "1", "--display",
                                run.display, "--server-log", run.seat_log(), "--client-log", run.prog,
                                "--shots", run.out, "--timeout", "180", "--client-pid", str(client)],
                               stdout=out, stderr=subprocess.STDOUT, env=env, timeout=400)
        log.poll()
        ended = any(l.get("event") == "result" for l in log.lines[mark:])
        check(r.returncode == 0 and ended, "a normal hand plays after the storm",
              "play.py status %d; %s" % (r.returncode, read(os.path.join(run.out, "play.out"))[-300:]))
    log.poll()
    check(len(failed_reports(log)) == len(seen) + (1 if run.args.no_hand else 0),
          "no failure notice after the storm but the one asked for")
    check(not run.sanitizer_reports(), "no sanitizer report at the end", " ".join(run.sanitizer_reports()))
    return 0 if failures == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
