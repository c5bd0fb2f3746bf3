#!/usr/bin/env python3
"""What the player hears at the table, under private X servers.

    sound_run.py [--build DIR] [--out DIR]

The player at seat 0 deals the scripted hand of scenarios/table_win.table
(the bots pass, the player wins on its fourth turn) twice, with SDL's disk
audio driver writing the mixed output to a file. The game ini of each run
is set before the client starts. Checked, one "ok" or "FAIL" line each:

- voices on (the shipped settings: effects and music on): for every discard of the seat log the
  client logged the thrower's tile voice, in the thrower's gender (the
  scenario's Sex= of that seat) and of the thrown tile's kind, in order;
  the winner's win voice, "SndWin" and the music started; the file grows
  at the mixer's rate (44100 frames a second of two 16-bit channels), its
  RMS is above a threshold in the window after each discard and after the
  win, while the music alone (before the start button) is heard below it,
  yet at a bed's level (RMS -36 dBFS or more); no sample of the whole mix
  reaches full scale;
- KeepSilence=1 (effects still on, music off): no tile, action or table
  sound is logged and the file is silent (peak within a step of zero) in
  the windows after the discards and the win.

Each window starts where the file stood when the seat log line appeared
(a thread notes the file's size as each line arrives): SDL's disk driver
writes in real time, so the size is the clock of the file.

Logs and the audio files stay in the output folder. Exit status 0 only when
every check held.
"""

import array
import math
import os
import re
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import handorder  # noqa: E402
import options_run  # noqa: E402
import play  # noqa: E402
import serverlog  # noqa: E402
from stack import Checks, Stack, run_arguments  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

# The mixer's output: 44100 frames a second of two 16-bit channels.
FRAME_BYTES = 4
RATE = 44100
BYTES_PER_SECOND = RATE * FRAME_BYTES
# A voice is about half a second; the window after each event.
WINDOW_SECONDS = 0.6
# The win's fanfare and voice.
WIN_WINDOW_SECONDS = 1.5
# Heard: the RMS of a window at least this (full scale 32767); the music
# alone stays under it.
LOUD_RMS = 1500
# Silent: no sample beyond this.
SILENCE = 2
# The music alone at the starting volume: at least this RMS (-36 dBFS), a bed
# under the voices rather than lost beneath them.
MUSIC_RMS = 520
# Full scale: a mix cut flat there.
FULL_SCALE = 32767

# Kinds whose voices were recorded by name, with one of two readings.
NAMED_KINDS = {1: "一万", 2: "二万", 5: "五万", 8: "八万", 11: "一条", 14: "四条", 17: "七条", 21: "一饼",
               23: "三饼", 24: "四饼", 26: "六饼", 29: "九饼", 36: "发财", 37: "白板"}
WIN_VOICES = ("Hu0", "Hu1", "Hu2")

_VOICE = re.compile(r"voice: (\S+) channel=(\d+)")
_SOUND = re.compile(r"sound: (\S+) channel=(\d+)")
_MUSIC_ON = re.compile(r"music: started channel=(\d+) playing=(\d)")

check = Checks("sound")


# ---------------------------------------------------------------- reading

def seat_sexes(scenario_text):
    """Seat number -> the Sex= of its [SEATn] section (0 when absent)."""
    sexes, seat = {}, None
    for raw in scenario_text.splitlines():
        s = raw.strip()
        m = re.match(r"\[SEAT(\d+)\]$", s, re.I)
        if m:
            seat = int(m.group(1))
            sexes.setdefault(seat, 0)
        elif s.startswith("["):
            seat = None
        elif seat is not None and s.lower().startswith("sex="):
            sexes[seat] = int(s.split("=", 1)[1].strip() or 0)
    return sexes


def tile_voices(kind, female):
    """The file names the client may play for a tile of this kind."""
    prefix = "female_" if female else "male_"
    if kind in NAMED_KINDS:
        return {"%s%s%d_%d.ogg" % (prefix, NAMED_KINDS[kind], d, kind) for d in (0, 1)}
    return {"%s%d.ogg" % (prefix, kind)}


def discards(lines, seat):
    """(index, thrower, tile) of every discard the seat's log shows: its own
    requests and the other seats' discards announced to it."""
    found = []
    for i, l in enumerate(lines):
        if l.get("seat") != seat or l.get("looker"):
            continue
        if l.get("dir") == "in" and l.get("code") == serverlog.GR_DISCARD:
            found.append((i, seat, l.get("tile")))
        elif l.get("dir") == "out" and l.get("code") == serverlog.GN_DISCARD and l.get("chair") != seat:
            found.append((i, l.get("chair"), l.get("tile")))
    return found


def set_gameset(path, values):
    """Sets [GAMESET] keys of the game ini in place (new keys at the
    section's end, the section added when missing); other lines untouched."""
    with open(path, "rb") as f:
        lines = f.read().decode("gbk").splitlines()
    left = dict(values)
    out, inside, end = [], False, None
    for line in lines:
        s = line.strip()
        if s.startswith("["):
            if inside:
                end = len(out)
            inside = s.upper() == "[GAMESET]"
            out.append(line)
            if inside:
                end = len(out)
            continue
        if inside and "=" in s and not s.startswith(";"):
            key = s.split("=", 1)[0].strip()
            if key in left:
                out.append("%s=%s" % (key, left.pop(key)))
                continue
        out.append(line)
        if inside:
            end = len(out)
    if end is None:
        out.append("[GAMESET]")
        end = len(out)
    out[end:end] = ["%s=%s" % kv for kv in left.items()]
    with open(path, "wb") as f:
        f.write(("\r\n".join(out) + "\r\n").encode("gbk"))


def window_levels(data, start, seconds):
    """(RMS, peak) of the S16 samples in seconds of audio from byte offset start."""
    start -= start % FRAME_BYTES
    end = min(len(data), start + int(seconds * BYTES_PER_SECOND))
    samples = array.array("h")
    samples.frombytes(data[start:end - (end - start) % 2])
    if sys.byteorder != "little":
        samples.byteswap()
    if not samples:
        return 0.0, 0
    return math.sqrt(sum(v * v for v in samples) / len(samples)), max(abs(v) for v in samples)


# ---------------------------------------------------------------- the file's clock

class FileClock(threading.Thread):
    """Notes the audio file's size as each seat log line arrives."""

    def __init__(self, seat_log, audio):
        super().__init__(daemon=True)
        self.log = serverlog.SeatLog(seat_log)
        self.audio = audio
        self.sizes = []  # the file's size when line i appeared
        self.rate = []  # (monotonic time, size) now and then
        self.done = threading.Event()

    def size(self):
        try:
            return os.path.getsize(self.audio)
        except OSError:
            return 0

    def run(self):
        while not self.done.is_set():
            new = self.log.poll()
            size = self.size()
            self.sizes.extend([size] * len(new))
            if not self.rate or time.monotonic() - self.rate[-1][0] >= 1.0:
                self.rate.append((time.monotonic(), size))
            time.sleep(0.01)

    def stop(self):
        self.done.set()
        self.join(5)

    def bytes_per_second(self):
        moving = [(t, s) for t, s in self.rate if s > 0]
        if len(moving) < 2 or moving[-1][0] <= moving[0][0]:
            return 0.0
        return (moving[-1][1] - moving[0][1]) / (moving[-1][0] - moving[0][0])


# ---------------------------------------------------------------- a run

def play_hand(stack, settings, name):
    """Starts the table with the game ini's settings, plays the scripted hand
    to its end; returns (log, seat, clock, audio path) or None."""
    audio = os.path.join(stack.out, "audio.raw")
    ini = os.path.join(stack.game, "pavu.ini")
    clock = FileClock(stack.seat_log, audio)
    clock.start()
    try:
        started = options_run.start_table(stack, "1600x900", {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": audio},
                                          prepare=lambda: set_gameset(ini, settings))
        if started is None:
            return None
        _, log, driver, seat = started
        since = log.find(lambda l: l.get("event") == "start")
        since = log.lines.index(since) if since is not None else 0
        try:
            state = options_run.play_until(driver, since, lambda turns: False)
        except (play.DriveError, play.ClickError) as e:
            state = str(e)
        if not check(state == "result", "%s: the hand plays to the player's win" % name, str(state)):
            return None
        # The fanfare and the win voice play out.
        time.sleep(WIN_WINDOW_SECONDS + 0.5)
        log.poll()
        return log, seat, clock, audio
    finally:
        clock.stop()


def read_audio(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return b""


def event_windows(log, seat, clock):
    """(what, byte offset) of each discard and of the win."""
    spots = [("discard %d of seat %s (tile %s)" % (n, who, tile), clock.sizes[i], who, tile)
             for n, (i, who, tile) in enumerate(discards(log.lines, seat)) if i < len(clock.sizes)]
    win = next((i for i, l in enumerate(log.lines) if l.get("event") == "result"), None)
    return spots, (clock.sizes[win] if win is not None and win < len(clock.sizes) else None)


def run_voiced(stack, sexes):
    settings = {"SoundEffect": "1", "BKMusic": "1", "SoundVolume": "80", "BKVolume": "50", "KeepSilence": "0"}
    played = play_hand(stack, settings, "voices on")
    if played is None:
        return
    log, seat, clock, audio = played
    text = stack.client_log_text()
    voices = [n for n, _ in _VOICE.findall(text)]
    thrown = discards(log.lines, seat)
    tiles = [v for v in voices if not any(v.endswith(a + ".ogg") for a in WIN_VOICES)]
    wrong = []
    for k, (_, who, tile) in enumerate(thrown):
        want = tile_voices(handorder.tile_kind(tile), sexes.get(who, 0) != 0)
        if k >= len(tiles) or tiles[k] not in want:
            wrong.append("discard %d (seat %s, tile %s): %s, not one of %s" % (
                k, who, tile, tiles[k] if k < len(tiles) else "none", sorted(want)))
    check(thrown and not wrong and len(tiles) == len(thrown),
          "voices on: each of the %d discards has the thrower's gendered tile voice, in order (%s)" % (
              len(thrown), ", ".join(tiles[:4])), "; ".join(wrong[:3]) or "%d tile voices" % len(tiles))
    result = log.find(lambda l: l.get("event") == "result")
    winner = (result or {}).get("winners", [seat])[0]
    want_win = {("female_" if sexes.get(winner, 0) else "male_") + a + ".ogg" for a in WIN_VOICES}
    check(any(v in want_win for v in voices), "voices on: the winner's win voice (one of %s)" % sorted(want_win),
          str(voices[-3:]) + " " + str(result)[:120])
    silent = [(n, c) for n, c in _VOICE.findall(text) if c == "0"]
    check(not silent, "voices on: every voice played on a channel", str(silent[:3]))
    sounds = _SOUND.findall(text)
    check(any(n == "SndWin" and c != "0" for n, c in sounds), "voices on: SndWin played (%d table sounds: %s)" % (
        len(sounds), ", ".join(sorted({n for n, _ in sounds}))))
    music = _MUSIC_ON.findall(text)
    check(bool(music), "voices on: the music started (%s)" % music)

    data = read_audio(audio)
    rate = clock.bytes_per_second()
    check(abs(rate - BYTES_PER_SECOND) < 0.1 * BYTES_PER_SECOND,
          "voices on: the disk audio grows at the mixer's rate (%.0f bytes/s, %d bytes)" % (rate, len(data)))
    spots, win = event_windows(log, seat, clock)
    quiet = [(what, window_levels(data, at, WINDOW_SECONDS)[0]) for what, at, _, _ in spots]
    low = [(w, r) for w, r in quiet if r < LOUD_RMS]
    check(spots and not low, "voices on: RMS above %d after each discard (lowest %.0f)" % (
        LOUD_RMS, min((r for _, r in quiet), default=0)), "; ".join("%s: %.0f" % q for q in low[:3]))
    win_rms = window_levels(data, win, WIN_WINDOW_SECONDS)[0] if win is not None else 0.0
    check(win_rms >= LOUD_RMS, "voices on: RMS after the win %.0f" % win_rms)
    # The music alone, from its first notes until shortly before the start
    # button is pressed (the pointer's way to it may sound), is heard but
    # stays under the threshold: a loud window after a discard is the
    # table's own sound.
    pressed = next((i for i, l in enumerate(log.lines) if serverlog.request(seat, serverlog.GR_START)(l)), None)
    begin = next((i for i in range(0, len(data) - 1, 2) if data[i] or data[i + 1]), len(data))
    end = clock.sizes[pressed] - BYTES_PER_SECOND // 2 if pressed is not None and pressed < len(clock.sizes) else 0
    levels = [window_levels(data, at, 0.25) for at in range(begin, end - BYTES_PER_SECOND // 4, BYTES_PER_SECOND // 8)]
    top = max((r for r, _ in levels), default=0.0)
    check(levels and top < LOUD_RMS * 0.75 and max(p for _, p in levels) > 100,
          "voices on: the music alone (%.1f s before the table) is heard under the threshold (RMS up to %.0f)" % (
              (end - begin) / BYTES_PER_SECOND, top))
    music = window_levels(data, begin, (end - begin) / BYTES_PER_SECOND)[0] if end > begin else 0.0
    check(music >= MUSIC_RMS, "voices on: the music alone plays at RMS %.0f (%.1f dBFS), at least %d" % (
        music, 20 * math.log10(max(music, 1) / 32768.0), MUSIC_RMS))
    samples = array.array("h")
    samples.frombytes(data[:len(data) - len(data) % 2])
    if sys.byteorder != "little":
        samples.byteswap()
    cut = sum(1 for v in samples if v >= FULL_SCALE or v <= -FULL_SCALE)
    check(samples and cut == 0, "voices on: the mix stays below full scale (%d samples at it in %.1f s, peak %d)" % (
        cut, len(samples) / 2.0 / RATE, max((abs(v) for v in samples), default=0)))


def run_silent(stack):
    settings = {"SoundEffect": "1", "BKMusic": "0", "SoundVolume": "80", "BKVolume": "50", "KeepSilence": "1"}
    played = play_hand(stack, settings, "KeepSilence")
    if played is None:
        return
    log, seat, clock, audio = played
    text = stack.client_log_text()
    voices = _VOICE.findall(text)
    sounds = _SOUND.findall(text)
    thrown = discards(log.lines, seat)
    check(thrown and not voices and not sounds,
          "KeepSilence: %d discards and the win, no voice and no table sound logged" % len(thrown),
          str((voices + sounds)[:3]))
    data = read_audio(audio)
    spots, win = event_windows(log, seat, clock)
    check(len(data) > BYTES_PER_SECOND, "KeepSilence: the disk audio is written (%d bytes)" % len(data))
    windows = [(what, at, WINDOW_SECONDS) for what, at, _, _ in spots]
    if win is not None:
        windows.append(("the win", win, WIN_WINDOW_SECONDS))
    loud = [(what, window_levels(data, at, s)[1]) for what, at, s in windows]
    peak = max((p for _, p in loud), default=0)
    check(spots and win is not None and peak <= SILENCE,
          "KeepSilence: silent after each of %d discards and after the win (peak %d)" % (len(spots), peak),
          "; ".join("%s: %d" % w for w in loud if w[1] > SILENCE)[:300])


def main(argv):
    args, out = run_arguments(argv, __doc__, "sound")
    with open(os.path.join(HERE, "scenarios", "table_win.table"), encoding="utf-8") as f:
        table = f.read()
    sexes = seat_sexes(options_run.SCENARIO)
    for name, run in (("voiced", lambda s: run_voiced(s, sexes)), ("silent", run_silent)):
        stack = Stack(args.build, os.path.join(out, name), options_run.SCENARIO, table_text=table)
        try:
            run(stack)
        finally:
            stack.stop()
        stack.check_sanitizers(check)
    print("sound: %d check(s) failed" % check.failed if check.failed else "sound: every check held", flush=True)
    return 1 if check.failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
