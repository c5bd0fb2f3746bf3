"""Starts the stand-ins and the game program under a private X server.

The same steps as scripts/run.sh --xvfb, for a run that drives the client
itself: a hall root with a program folder of its own under the run's folder,
an Xvfb display it picks itself, the stand-in game server with its seat log,
the stand-in hall that starts the client. Every process is started with an
argument list (no shell) and stopped by its own id.
"""

import argparse
import glob
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# A report of the sanitizer build's programs, or its table check's fault, in a process's output.
SANITIZER_REPORT = re.compile(r"(Address|Leak|UndefinedBehavior)Sanitizer|runtime error:|table check failed")

def screen_size():
    """The X screen of a run: MJ_E2E_SCREEN (W x H, as "1024x768"), else 1600 x 900."""
    return os.environ.get("MJ_E2E_SCREEN") or "1600x900"


def run_arguments(argv, doc, name, more=None):
    """The --build, --out and --screen arguments of a game run (more(parser)
    adds its own); the arguments and the run's output folder, both absolute.
    --screen (default screen_size()) is the size of every X server the run starts."""
    p = argparse.ArgumentParser(description=doc.splitlines()[0])
    p.add_argument("--build", default=os.path.join(ROOT, "build"))
    p.add_argument("--out", default=None)
    p.add_argument("--screen", default=screen_size(), help="the X screen, W x H (as 1024x768)")
    if more is not None:
        more(p)
    args = p.parse_args(argv)
    if not re.fullmatch(r"\d+x\d+", args.screen):
        p.error("--screen: W x H, as 1024x768")
    os.environ["MJ_E2E_SCREEN"] = args.screen
    args.build = os.path.abspath(args.build)
    return args, os.path.abspath(args.out or os.path.join(args.build, "e2e-artifacts", name))


def sanitizer_env(out, env=None):
    """The environment of a process of a run: a sanitizer build's program
    stops at its first report and writes it to <out>/asan.<pid> or
    <out>/ubsan.<pid>; options the caller set are kept. The leak check at
    exit takes whole stacks, so that lsan.supp can name the calls of ours
    whose library state stays for the process's life."""
    env = dict(os.environ if env is None else env)
    env.setdefault("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0:log_path=" +
                   os.path.join(out, "asan"))
    env.setdefault("LSAN_OPTIONS", "print_suppressions=0:suppressions=" +
                   os.path.join(ROOT, "tools", "e2e", "lsan.supp"))
    env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1:log_path=" + os.path.join(out, "ubsan"))
    return env


def sanitized_build(build):
    """Whether the build folder is the sanitizer build (its table check on)."""
    try:
        with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8", errors="replace") as f:
            return "MJ_SANITIZE:BOOL=ON" in f.read()
    except FileNotFoundError:
        return False


def build_kind(build):
    """"sanitizer build" or "regular build", for a figure line: the goals are
    the regular build's, which the sanitizer build's slowness may miss."""
    return "sanitizer build" if sanitized_build(build) else "regular build"


def sanitizer_reports(out, logs=()):
    """The report files in <out>, and the lines of the processes' outputs
    (<out>/*.out, *.log) and of the given log texts that name a sanitizer
    report or a failed table check."""
    found = []
    for name in sorted(glob.glob(os.path.join(out, "asan*")) + glob.glob(os.path.join(out, "ubsan*"))):
        with open(name, "rb") as f:
            lines = [l for l in f.read().decode("utf-8", "replace").splitlines() if SANITIZER_REPORT.search(l)]
        found.append("%s: %s" % (os.path.basename(name), lines[0].strip()[:200] if lines else "(a report)"))
    texts = []
    for name in sorted(glob.glob(os.path.join(out, "*.out")) + glob.glob(os.path.join(out, "*.log"))):
        with open(name, "rb") as f:
            texts.append(f.read().decode("utf-8", "replace"))
    for text in texts + list(logs):
        found += [l.strip()[:200] for l in text.splitlines() if SANITIZER_REPORT.search(l)]
    return found


def check_sanitizers(check, build, out, logs=()):
    """One check line: no sanitizer report and no failed table check in the
    run's outputs (on the regular build the check finds none by design)."""
    found = sanitizer_reports(out, logs)
    return check(not found, "no sanitizer report and no failed table check (%s build)" % (
        "sanitizer" if sanitized_build(build) else "regular"), "; ".join(found[:3]))


def free_port():
    """A loopback port nothing listens on now."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def push_line(port, line, timeout=30):
    """One line to a server's push port; returns its answer line."""
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
        s.sendall((line + "\n").encode("utf-8"))
        answer = b""
        while not answer.endswith(b"\n"):
            chunk = s.recv(256)
            if not chunk:
                break
            answer += chunk
    return answer.decode("utf-8", "replace").strip()


class Checks:
    """One "ok" or "FAIL" line per check, under the run's name; failed counts the FAILs."""

    def __init__(self, name):
        self.name = name
        self.failed = 0

    def __call__(self, ok, what, detail=""):
        if ok:
            print("ok   %s: %s" % (self.name, what), flush=True)
        else:
            self.failed += 1
            print("FAIL %s: %s%s" % (self.name, what, " -- " + detail if detail else ""), flush=True)
        return ok


def wait_until(test, timeout, step=0.05):
    deadline = time.monotonic() + timeout
    while True:
        value = test()
        if value:
            return value
        if time.monotonic() >= deadline:
            return None
        time.sleep(step)


class Stack:
    def __init__(self, build, out, scenario_text, table_text=None, server_extra="", web_ini=""):
        self.build = build
        self.out = out
        self.procs = []  # (name, Popen)
        self.display = None
        self.root = os.path.join(out, "root")
        self.game = os.path.join(self.root, "game")
        self.seat_log = os.path.join(out, "seat.jsonl")
        # Each run starts from an empty folder: its logs are appended to.
        shutil.rmtree(out, ignore_errors=True)
        os.makedirs(out)
        self.scenario = os.path.join(out, "scenario.ini")
        with open(self.scenario, "w", encoding="utf-8") as f:
            f.write(scenario_text)
        if table_text is not None:
            with open(os.path.join(out, "run.table"), "w", encoding="utf-8") as f:
                f.write(table_text)
        self.server_extra = server_extra
        # A run stopped from outside still stops what it started.
        signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
        self.web_ini = web_ini
        self.folders = [self.game]

    # ------------------------------------------------------------ processes

    def start(self, name, argv, env=None, stdin=None):
        log = open(os.path.join(self.out, name + ".out"), "wb")
        p = subprocess.Popen(argv, stdout=log, stderr=subprocess.STDOUT, stdin=stdin or subprocess.DEVNULL,
                             env=sanitizer_env(self.out, env), start_new_session=True)
        log.close()
        self.procs.append((name, p))
        return p

    def stop(self):
        """Stops the clients the hall started, then what this run started, by id."""
        for pid in self.client_pids():
            self._stop_pid(pid)
        for name, p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait(5)
        for pid in self.client_pids():
            self._stop_pid(pid, hard=True)

    @staticmethod
    def _stop_pid(pid, hard=False):
        try:
            os.kill(pid, signal.SIGKILL if hard else signal.SIGTERM)
        except ProcessLookupError:
            return
        wait_until(lambda: not os.path.exists("/proc/%d" % pid), 5)

    def client_pids(self, folder=None):
        """The clients running from the program folders laid out (or from one of them)."""
        folders = [folder] if folder else self.folders
        exes = {os.path.realpath(os.path.join(f, "pavu")) for f in folders}
        pids = []
        for d in os.listdir("/proc"):
            if not d.isdigit():
                continue
            try:
                if os.path.realpath("/proc/%s/exe" % d) in exes:
                    pids.append(int(d))
            except OSError:
                pass
        return pids

    # ------------------------------------------------------------ set-up

    def lay_out(self, folder=None):
        """Lays out a program folder: the player's by default, or another
        (a looker-on's client runs from a folder of its own, with its own log)."""
        game = folder or self.game
        if game not in self.folders:
            self.folders.append(game)
        prog = os.path.join(self.build, "game")
        hallroot = os.path.join(self.build, "hallroot")
        if os.path.isdir(hallroot) and folder is None:
            shutil.copytree(hallroot, self.root, symlinks=True, dirs_exist_ok=True)
        os.makedirs(game, exist_ok=True)
        os.makedirs(os.path.join(self.root, "system"), exist_ok=True)
        shutil.copy2(os.path.join(prog, "pavu"), os.path.join(game, "pavu"))
        shutil.copy2(os.path.join(prog, "netlink.ini"), os.path.join(game, "netlink.ini"))
        shutil.copy2(os.path.join(prog, "pavu.ini"), os.path.join(game, "pavu.ini"))
        if self.web_ini:
            # The run's [WEB] keys (web_ini: "Key=Value" lines) replace the
            # shipped ones of the link settings; the other keys stay.
            ini = os.path.join(game, "netlink.ini")
            with open(ini, "rb") as f:
                lines = f.read().decode("gbk").splitlines()
            keys = {l.split("=", 1)[0].strip().lower() for l in self.web_ini.splitlines() if "=" in l}
            out, section = [], ""
            for line in lines:
                if line.startswith("["):
                    section = line.strip().upper()
                if section == "[WEB]" and "=" in line and line.split("=", 1)[0].strip().lower() in keys:
                    continue
                out.append(line)
                if line.strip().upper() == "[WEB]":
                    out.extend(l for l in self.web_ini.splitlines() if "=" in l)
            with open(ini, "wb") as f:
                f.write(("\r\n".join(out) + "\r\n").encode("gbk"))
        for name in ("skins", "resources"):
            src = os.path.join(prog, name)
            dst = os.path.join(game, name)
            if os.path.exists(src) and not os.path.lexists(dst):
                os.symlink(src, dst)

    def start_x(self, screen=None):
        self.display = self.new_display(screen)

    def new_display(self, screen=None):
        """Starts one more private X server (its screen W x H, by default the
        run's); returns its display name."""
        screen = screen or screen_size()
        r, w = os.pipe()
        p = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", screen + "x24", "-nolisten", "tcp",
                              "-br"], pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             start_new_session=True)
        os.close(w)
        self.procs.append(("xvfb", p))
        number = b""
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline and not number.endswith(b"\n"):
            chunk = os.read(r, 16)
            if not chunk:
                break
            number += chunk
        os.close(r)
        if not number.strip():
            raise RuntimeError("the X server did not start")
        return ":" + number.decode().strip()

    def start_server(self, bot_delay_ms=300, turn_seconds=15, claim_seconds=4, push=False):
        link = []
        with open(os.path.join(self.build, "game", "netlink.ini"), encoding="utf-8", errors="replace") as f:
            inside = False
            for line in f:
                if line.startswith("["):
                    inside = line.strip() == "[LINK]"
                if inside:
                    link.append(line.rstrip("\r\n"))
        text = "\n".join(link) + "\n\n[SERVER]\nPort=0\nTables=4\nRoomId=1\nBots=3\nBotDelayMs=%d\n" \
            "TurnSeconds=%d\nClaimSeconds=%d\nSeed=0\nVersionMajor=2\nVersionMinor=1\nScenario=%s\nSeatLog=%s\n%s" % (
                bot_delay_ms, turn_seconds, claim_seconds, self.scenario, self.seat_log, self.server_extra)
        ini = os.path.join(self.out, "server.ini")
        with open(ini, "w", encoding="utf-8") as f:
            f.write(text)
        self.start("server", [os.path.join(self.build, "tools", "server", "mjserver"), ini])

        def port():
            try:
                with open(os.path.join(self.out, "server.out"), errors="replace") as f:
                    m = re.search(r"listening on 127\.0\.0\.1:(\d+)", f.read())
                return int(m.group(1)) if m else None
            except FileNotFoundError:
                return None
        self.server_port = wait_until(port, 20)
        if not self.server_port:
            raise RuntimeError("the server did not start")
        if push:
            # "PushPort=any" in server_extra: the port the server names.
            def push_port():
                with open(os.path.join(self.out, "server.out"), errors="replace") as f:
                    m = re.search(r"push port on 127\.0\.0\.1:(\d+)", f.read())
                return int(m.group(1)) if m else None
            self.push_port = wait_until(push_port, 20)
            if not self.push_port:
                raise RuntimeError("the server named no push port")

    def push(self, line):
        """One line to the server's push port; returns its answer line."""
        return push_line(self.push_port, line)

    def start_hand(self, pointer, log, seat, check, timeout, shots=None):
        """The driver of the player's seat, with the start button pressed; None
        (and a FAIL line) when the button is not taken."""
        import play
        ns = argparse.Namespace(hands=1, server_log=self.seat_log, client_log=self.game, display=self.display,
                                seat=seat, client_pid=None, timeout=timeout, shots=shots)
        driver = play.Driver(ns, pointer, log)
        try:
            driver.press_start()
        except (play.DriveError, play.ClickError) as e:
            check(False, "the start button is taken", str(e))
            return None
        return driver

    def start_hall(self, extra_env=None, name="hall", scenario=None, folder=None, display=None):
        """A hall starting the client of a program folder (the player's by default)."""
        game = folder or self.game
        env = dict(os.environ, MJ_SYSTEM_DIR=os.path.join(self.root, "system"), DISPLAY=display or self.display,
                   SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy")
        env.pop("WAYLAND_DISPLAY", None)
        env.update(extra_env or {})
        self.start(name, [os.path.join(self.build, "tools", "hall", "mjhall"), "--scenario",
                          scenario or self.scenario, "--client", os.path.join(game, "pavu"), "--settings",
                          os.path.join(game, "netlink.ini"), "--root", self.root, "--server",
                          "127.0.0.1:%d" % self.server_port, "--log", os.path.join(self.out, name + ".jsonl")],
                   env=env)

    def check_sanitizers(self, check):
        """After stop(): no sanitizer report in the run's outputs and no failed
        table check in any client's log."""
        return check_sanitizers(check, self.build, self.out,
                                [self.client_log_text(f) for f in self.folders if os.path.isdir(f)])

    def client_log_text(self, folder=None):
        game = folder or self.game
        texts = []
        for name in sorted(os.listdir(game)):
            if name.endswith(".log"):
                with open(os.path.join(game, name), "rb") as f:
                    texts.append(f.read().decode("gbk", "replace"))
        return "\n".join(texts)
