#!/usr/bin/env python3
"""The options panel and the information board end to end, under private X servers.

    options_run.py [--build DIR] [--out DIR]

The player at seat 0 deals the scripted hand of scenarios/table_win.table
(the bots pass, the player wins on its fourth turn) with the music and the
voices on, as the shipped game ini has them. Checked, one "ok" or "FAIL"
line each:

- the information board shows the riff tile in its big form at 1600 x 900
  (or the screen --screen names)
  (the board's size and the tile's place from the client's "info board:" line
  and the driver's own copy of the board's placement; screenshot probes);
- at the player's third turn the frame's settings button opens the panel
  (its place from the layout line's settings=; the panel's rows and buttons
  from places.py); the KeepSilence label checks its box and clears both sound
  boxes (probes comparing each box with the others); OK writes the game ini:
  the five values of the panel with the two volumes, in the order the
  settings are written, keys the file lacked after those it had; the client
  logs the music stopped (and no longer playing), and no voice is played for
  the rest of the hand nor for the next hand's discards (the client logs one
  "voice:" line per voice it plays; before OK the discards had theirs);
- with SDL's disk audio driver the mixed output is silent from 2 s after OK
  (the song's last notes die away), while before it the music was heard;
- a second opening, a change and Cancel leave the file byte for byte as it
  was, and a third opening shows the stored states again (closed with the
  close button, the file still the same);
- a second client run in an 800 x 600 screen shows the board's small form
  with the riff tile;
- no failure notice (201162) in the seat log, no missing picture or unread
  pack in the client's logs, every voice played on a channel (a missing
  sound file gets none) and the music playing.

Screenshots and logs stay in the output folder. Exit status 0 only when
every check held.
"""

import argparse
import array
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import places  # noqa: E402
import play  # noqa: E402
import serverlog  # noqa: E402
from chat_run import changed, find_window, window_shot  # noqa: E402
from stack import Checks, Stack, run_arguments, screen_size, wait_until  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
USER = 8001

SCENARIO = """; The options run: the player at seat 0 deals a scripted hand, three bots.
[ROOM]
Id=310
GameId=31
Name=银子房
GroupName=测试麻将
Options=0x4

[TABLE]
Number=1
Seats=player,bot,bot,bot
Script=run.table

[SEAT0]
Id=%d
Name=玩家
Sex=0
Silver=1000000

[SEAT1]
Id=900201
Name=南风妹
Sex=1
Silver=1000000

[SEAT2]
Id=900202
Name=西风哥
Sex=0
Silver=1000000

[SEAT3]
Id=900203
Name=北风姐
Sex=1
Silver=1000000
""" % USER

# The settings as the game writes them, in its order.
SAVE_ORDER = ["QuickCatch", "SoundEffect", "BKMusic", "SoundVolume", "BKVolume", "KeepSilence", "RejectKanPaiAsk"]
# What the KeepSilence label leaves once OK stores it (the volumes untouched).
SILENT = {"QuickCatch": "0", "SoundEffect": "0", "BKMusic": "0", "KeepSilence": "1", "RejectKanPaiAsk": "0"}
# The player's own turn at which the panel is used (counted from 0).
PANEL_TURN = 2
# Discards of the next hand watched for voices.
NEXT_HAND_DISCARDS = 6
# The mixer's output: 44100 frames a second of two 16-bit channels.
AUDIO_RATE = 44100 * 4
# The loudest sample still counted as silence.
SILENCE = 2

check = Checks("options")


# ---------------------------------------------------------------- the client's lines

_VOICE = re.compile(r"voice: (\S+) channel=(\d+)")
_MUSIC_ON = re.compile(r"music: started channel=(\d+) playing=(\d)")
_MUSIC_OFF = re.compile(r"music: stopped channel=(\d+) playing=(\d)")
_BOARD = re.compile(r"info board: form=(\w+) size=(\d+),(\d+) riff=(-?\d+)")


def game_ini(path):
    """The [GAMESET] keys of the game ini, in file order, as (key, value)."""
    pairs, inside = [], False
    with open(path, "rb") as f:
        for raw in f.read().decode("gbk", "replace").splitlines():
            s = raw.strip()
            if s.startswith("["):
                inside = s.upper() == "[GAMESET]"
                continue
            if inside and "=" in s and not s.startswith(";"):
                key, _, value = s.partition("=")
                pairs.append((key.strip(), value.strip()))
    return pairs


def expected_save(before, values):
    """The [GAMESET] a save leaves: the keys the file had keep their places,
    the others follow in the order the game writes them."""
    current = dict(before)
    current.update(values)
    had = [k for k, _ in before]
    order = had + [k for k in SAVE_ORDER if k not in had]
    return [(k, current[k]) for k in order]


def tile_kind(tile):
    """Suit and value of a tile id (four copies of each kind)."""
    return (tile // 36, tile % 9) if tile < 108 else (3, (tile - 108) % 7)


# ---------------------------------------------------------------- probes

def pixel(shot, x, y):
    w, h, data = shot
    if not (0 <= x < w and 0 <= y < h):
        return None
    i = 3 * (y * w + x)
    return data[i], data[i + 1], data[i + 2]


def box_region(shot, centre, size):
    """The pixels of a w x h box centred at centre, row by row."""
    w, h = size
    left, top = centre[0] - w // 2, centre[1] - h // 2
    return [pixel(shot, x, y) for y in range(top, top + h) for x in range(left, left + w)]


def differ(a, b):
    """The share of the pixels of two regions that differ clearly."""
    n = sum(1 for p, q in zip(a, b) if p is None or q is None or max(abs(p[i] - q[i]) for i in range(3)) > 24)
    return n / max(len(a), 1)


def bright_share(shot, rect):
    left, top, right, bottom = rect
    pix = [pixel(shot, x, y) for y in range(top, bottom) for x in range(left, right)]
    pix = [p for p in pix if p is not None]
    return sum(1 for p in pix if min(p) >= 150) / max(len(pix), 1)


# ---------------------------------------------------------------- playing

def play_until(driver, since, stop, timeout=90, enough=lambda: False):
    """Plays the seat's turns from the hand's start line since; returns
    "result" at the hand's end, "paused" at an own turn for which
    stop(turns taken) holds (the drawn tile still in the hand), or "enough"
    as soon as enough() holds."""
    deadline = time.monotonic() + timeout
    turns, acted = 0, False
    while time.monotonic() < deadline:
        driver.log.poll()
        what, line = driver.pending(since)
        if what == "result":
            return "result"
        if enough():
            return "enough"
        if what == "discard":
            if stop(turns):
                return "paused"
            settle = 0.0 if acted else play.DEAL_SECONDS
            acted = True
            if int(line.get("flags", 0)) & play.HU_FLAG:
                driver.win_drawn(settle)
            else:
                driver.discard_drawn(driver.log.mark(), settle)
            turns += 1
        elif what == "pass":
            driver.pass_claim(line)
        else:
            time.sleep(0.02)
    return None


def make_driver(stack, pointer, log, seat):
    ns = argparse.Namespace(hands=1, server_log=stack.seat_log, client_log=stack.game, display=stack.display,
                            seat=seat, client_pid=None, timeout=90, shots=None, win=True, next_deal=False)
    return play.Driver(ns, pointer, log)


def start_table(stack, screen, extra_env=None, prepare=None):
    """Lays out and starts everything, enters, deals; returns (pointer, log, driver, seat) or None.
    prepare() runs once the program folder is laid out, before the client starts."""
    stack.lay_out()
    if prepare is not None:
        prepare()
    stack.start_x(screen)
    stack.start_server(bot_delay_ms=300, turn_seconds=120, claim_seconds=4)
    stack.start_hall(extra_env=extra_env)
    log = serverlog.SeatLog(stack.seat_log)
    entered = log.wait(lambda l: l.get("dir") == "reply" and l.get("request") == 200110 and not l.get("looker"),
                       0, 90)
    if not check(entered is not None, "%s: the client entered the table" % screen, log.last_line()):
        return None
    seat = entered.get("seat", 0)
    pointer = wait_until(lambda: find_window(stack, stack.game, stack.display), 30, 0.5)
    layout = wait_until(lambda: places.last_layout(stack.client_log_text()), 30)
    if not check(pointer is not None and layout is not None, "%s: the game window and its layout line" % screen):
        return None
    time.sleep(1.5)
    if stack.start_hand(pointer, log, seat, check, 90) is None:
        return None
    dealt = log.wait(serverlog.notice(seat, serverlog.GN_ROUND_START), 0, 60)
    if not check(dealt is not None, "%s: the hand is dealt" % screen, log.last_line()):
        return None
    return pointer, log, make_driver(stack, pointer, log, seat), seat


def check_board(stack, pointer, log, form, shot_name):
    """The information board of the dealt hand in the given form, probed."""
    text = stack.client_log_text()
    boards = [m for m in _BOARD.finditer(text) if int(m.group(4)) >= 0]
    start = log.find(lambda l: l.get("event") == "start")
    if not check(bool(boards), "the client lays out the board with a riff tile", text[-300:]):
        return
    m = boards[-1]
    size = (int(m.group(2)), int(m.group(3)))
    riff = int(m.group(4))
    check(m.group(1) == form, "the board takes its %s form (%s, %dx%d)" % (form, m.group(1), size[0], size[1]))
    if start is not None and "wild" in start:
        import auto_run
        want = auto_run.riff_of(start["wild"])
        check(tile_kind(riff) == tile_kind(want), "the board's tile %d is the hand's riff kind (%d)" % (riff, want))
    lay = places.last_layout(stack.client_log_text())
    rect, tile = places.info_board(lay, form, size)
    shot = window_shot(stack.display, pointer.window, os.path.join(stack.out, shot_name))
    tw, th = places.INFO_TILE_SIZE
    tile_rect = (tile[0] - tw // 2 + 3, tile[1] - th // 2 + 3, tile[0] + tw // 2 - 3, tile[1] + th // 2 - 3)
    # The board's own colour inside its gold rim, near both lower corners;
    # the table beyond its right edge.
    left, top, right, bottom = rect
    inside = pixel(shot, left + 7, bottom - 6)
    edge = pixel(shot, right - 7, bottom - 6)
    outside = pixel(shot, right + 4, bottom - 6)
    share = bright_share(shot, tile_rect)
    check(share > 0.5, "%s: a tile face at %s on the board (%.0f%% light pixels)" % (shot_name, tile, 100 * share))
    same = inside is not None and edge is not None and max(abs(a - b) for a, b in zip(inside, edge)) <= 24
    apart = inside is not None and outside is not None and max(abs(a - b) for a, b in zip(inside, outside)) > 24
    check(same and apart, "%s: the board spans %s (inside %s, at its right edge %s, beyond it %s)" % (
        shot_name, rect, inside, edge, outside))


# ---------------------------------------------------------------- the run

def main(argv):
    args, out = run_arguments(argv, __doc__, "options")
    with open(os.path.join(HERE, "scenarios", "table_win.table"), encoding="utf-8") as f:
        # The turn clock long enough for the panel's steps at the player's turn.
        table = f.read() + "clock turn 120\n"
    stack = Stack(args.build, os.path.join(out, "big"), SCENARIO, table_text=table)
    try:
        big = run_big(stack)
    finally:
        stack.stop()
    stack.check_sanitizers(check)
    stack = Stack(args.build, os.path.join(out, "small"), SCENARIO, table_text=table)
    try:
        run_small(stack)
    finally:
        stack.stop()
    stack.check_sanitizers(check)
    print("options: %d check(s) failed" % check.failed if check.failed else "options: every check held", flush=True)
    return 1 if check.failed or not big else 0


def run_small(stack):
    started = start_table(stack, "800x600")
    if started is None:
        return
    pointer, log, _, _ = started
    time.sleep(4)
    check_board(stack, pointer, log, "small", "board-small.png")
    check_logs(stack, log)


def voice_lines(text):
    return [(m.group(1), int(m.group(2))) for m in _VOICE.finditer(text)]


def check_logs(stack, log):
    log.poll()
    failed = [l for l in log.lines if l.get("code") == serverlog.GR_NOTIFY_FAILED or
              l.get("request") == serverlog.GR_NOTIFY_FAILED]
    check(not failed, "no failure notice (201162) in the seat log", str(failed[:1]))
    text = stack.client_log_text()
    missing = [l for l in text.splitlines() if "does not exists!" in l or "cannot be read" in l]
    check(not missing, "no missing picture or unread pack in the client's logs", "; ".join(missing[:3]))


def run_big(stack):
    audio = os.path.join(stack.out, "audio.raw")
    started = start_table(stack, screen_size(), {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": audio})
    if started is None:
        return False
    pointer, log, driver, seat = started
    time.sleep(4)
    check_board(stack, pointer, log, "big", "board-big.png")
    since = log.find(lambda l: l.get("event") == "start")
    since = log.lines.index(since) if since is not None else 0

    # Hand 1 with the sound on, up to the player's third turn.
    try:
        state = play_until(driver, since, lambda turns: turns >= PANEL_TURN)
    except (play.DriveError, play.ClickError) as e:
        check(False, "the hand plays up to the player's turn %d" % (PANEL_TURN + 1), str(e))
        return False
    if not check(state == "paused", "the hand plays up to the player's turn %d" % (PANEL_TURN + 1), str(state)):
        return False
    time.sleep(1.0)
    text = stack.client_log_text()
    before_voices = voice_lines(text)
    music_on = _MUSIC_ON.findall(text)
    # A song (the shipped music is one) plays on channel 0, the song player's.
    check(music_on and all(p == "1" for _, p in music_on), "the music plays (%s)" % music_on)
    check(len(before_voices) >= 4 and all(c != 0 for _, c in before_voices),
          "the discards so far were voiced, each on a channel (%d voices: %s)" % (
              len(before_voices), ", ".join(n for n, _ in before_voices[:3])))

    lay = places.last_layout(text)
    spots = places.options_places(lay)
    settings = places.settings_button(lay)
    if not check(spots and settings is not None and lay.check is not None,
                 "the layout line gives the panel's sizes and the settings button (%s)" % (lay.settings,)):
        return False
    ini = os.path.join(stack.game, "pavu.ini")
    shipped = game_ini(ini)
    cx = lay.left + lay.width // 2
    cy = lay.top + lay.height // 2
    bw, bh = lay.options
    board = (cx - bw // 2, cy - bh // 2, cx + bw // 2, cy + bh // 2)
    box = lay.check

    def shot(name):
        return window_shot(stack.display, pointer.window, os.path.join(stack.out, name + ".png"))

    def boxes(s):
        return {n: box_region(s, spots["box" + n], box) for n in places.OPTION_ROWS}

    def closed_shot(name, timeout=5.0):
        """The screen once the panel is gone (or the last one taken): on a
        loaded machine or the sanitizer build the panel may take a while."""
        deadline = time.monotonic() + timeout
        while True:
            s = shot(name)
            if changed(table, s, board) < 0.05 or time.monotonic() >= deadline:
                return s
            time.sleep(0.3)

    table = shot("table")
    pointer.click(*settings, "the settings button")
    time.sleep(0.8)
    opened = shot("options-open")
    share = changed(table, opened, board)
    check(share > 0.5, "the settings button at %s opens the panel over %s (%.0f%% changed)" % (
        settings, board, 100 * share))
    b = boxes(opened)
    # The shipped settings: music and effects on, the others off.
    check(differ(b["music"], b["effect"]) < 0.1 and differ(b["quick"], b["silence"]) < 0.1 and
          differ(b["quick"], b["reject"]) < 0.1 and differ(b["music"], b["quick"]) > 0.1,
          "the boxes show music and effects checked, the others not")
    pointer.click(*spots["labelsilence"], "the KeepSilence label")
    time.sleep(0.6)
    silent = shot("options-silence")
    a = boxes(silent)
    check(differ(a["music"], b["quick"]) < 0.1 and differ(a["effect"], b["quick"]) < 0.1,
          "the KeepSilence label clears both sound boxes (at %s, %s)" % (spots["boxmusic"], spots["boxeffect"]))
    check(differ(a["silence"], b["music"]) < 0.1 and differ(a["silence"], b["silence"]) > 0.1,
          "and checks its own box (at %s)" % (spots["boxsilence"],))
    audio_mark = os.path.getsize(audio) if os.path.exists(audio) else 0
    # Counts, not offsets: the client's logs are read as one text, several files.
    text = stack.client_log_text()
    voices_at_ok = len(voice_lines(text))
    stops_at_ok = len(_MUSIC_OFF.findall(text))
    pointer.click(*spots["ok"], "the OK button")
    want = expected_save(shipped, SILENT)
    # Each key is a write of its own: the file is read once it holds them all.
    saved = wait_until(lambda: game_ini(ini) == want, 10)
    closed = closed_shot("options-ok")
    check(changed(table, closed, board) < 0.05, "OK closes the panel")
    now = game_ini(ini)
    check(saved and now == want, "OK writes the game ini: %s" % " ".join("%s=%s" % kv for kv in now),
          "expected " + " ".join("%s=%s" % kv for kv in want))
    stopped = wait_until(lambda: _MUSIC_OFF.findall(stack.client_log_text())[stops_at_ok:], 3)
    check(bool(stopped) and music_on and stopped[-1][0] == music_on[-1][0] and stopped[-1][1] == "0",
          "the music stops on its channel and plays no more (%s)" % (stopped,))
    with open(ini, "rb") as f:
        stored = f.read()

    # A second opening: a change, then Cancel.
    pointer.click(*settings, "the settings button, again")
    time.sleep(0.8)
    pointer.click(*spots["labelquick"], "the QuickCatch label")
    time.sleep(0.5)
    changed_shot = shot("options-changed")
    c = boxes(changed_shot)
    check(differ(c["quick"], a["silence"]) < 0.1, "the QuickCatch label checks its box")
    pointer.click(*spots["cancel"], "the Cancel button")
    time.sleep(0.8)
    with open(ini, "rb") as f:
        check(f.read() == stored, "Cancel leaves the game ini byte for byte as it was")
    # A third: the stored states again; the close button cancels too.
    pointer.click(*settings, "the settings button, a third time")
    time.sleep(0.8)
    again = boxes(shot("options-again"))
    check(all(differ(again[n], a[n]) < 0.1 for n in places.OPTION_ROWS),
          "the panel shows the stored states again after Cancel")
    pointer.click(*spots["close"], "the close button")
    time.sleep(0.8)
    check(changed(table, closed_shot("options-closed"), board) < 0.05, "the close button closes the panel")
    with open(ini, "rb") as f:
        check(f.read() == stored, "the close button leaves the game ini as it was")

    # The rest of the hand and the next hand's first discards: no voice.
    nxt = None

    def discards():
        log.poll()
        return 0 if nxt is None else sum(
            1 for l in log.lines[nxt:] if serverlog.notice(seat, serverlog.GN_DISCARD)(l))
    try:
        state = play_until(driver, since, lambda turns: False)
        check(state == "result", "the hand plays to its end", str(state))
        end = len(log.lines)
        time.sleep(1.5)
        driver.press_continue()
        nxt = driver.hand_start(end, 60)
        play_until(driver, nxt, lambda turns: False, 60, lambda: discards() >= NEXT_HAND_DISCARDS)
    except (play.DriveError, play.ClickError) as e:
        check(False, "the next hand is played", str(e))
    count = discards()
    shot("next-hand")
    after = voice_lines(stack.client_log_text())[voices_at_ok:]
    check(count >= NEXT_HAND_DISCARDS and not after,
          "no voice after OK: %d discards of the next hand watched, %d voice(s) played" % (count, len(after)),
          str(after[:3]))
    time.sleep(1.0)
    check_audio(audio, audio_mark)
    check_logs(stack, log)
    return True


def check_audio(path, mark):
    """The disk audio: sound before OK, silence from a moment after it."""
    if not os.path.exists(path):
        check(False, "the disk audio file %s is written" % path)
        return
    with open(path, "rb") as f:
        data = f.read()
    # The OK button's own click sound, and the song's last notes dying away
    # (their release and the synthesizer's reverb take about 1.5 s).
    slack = 2 * AUDIO_RATE
    samples = array.array("h")
    samples.frombytes(data[:len(data) // 2 * 2])
    if sys.byteorder != "little":
        samples.byteswap()
    before = samples[:mark // 2]
    after = samples[(mark + slack) // 2:]
    loud = max((abs(v) for v in before), default=0)
    check(loud > 1000, "the disk audio holds sound before OK (peak %d)" % loud)
    # Once the music stops the output rests within a step or two of zero.
    peak = max((abs(v) for v in after), default=0)
    check(len(after) > AUDIO_RATE // 2 and peak <= SILENCE, "the disk audio is silent after OK (%.1f s, peak %d)" % (
        len(after) * 2 / AUDIO_RATE, peak))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
