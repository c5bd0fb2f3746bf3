"""The sound run's readings: the voice names a discard may play, the
discards of a seat log, the game ini's settings and the audio's levels."""

import array
import os
import sys
import tempfile
import unittest

from tools.e2e import sound_run
from tools.e2e import serverlog


class TileVoices(unittest.TestCase):
    def test_names_by_kind_and_gender(self):
        cases = [
            (1, True, {"female_一万0_1.ogg", "female_一万1_1.ogg"}),
            (3, False, {"male_3.ogg"}),
            (25, True, {"female_25.ogg"}),
            (36, False, {"male_发财0_36.ogg", "male_发财1_36.ogg"}),
            (37, True, {"female_白板0_37.ogg", "female_白板1_37.ogg"}),
            (31, False, {"male_31.ogg"}),
        ]
        for kind, female, want in cases:
            with self.subTest(kind=kind, female=female):
                self.assertEqual(sound_run.tile_voices(kind, female), want)


class SeatSexes(unittest.TestCase):
    def test_sections_and_defaults(self):
        text = "[ROOM]\nSex=1\n[SEAT0]\nName=a\n[seat1]\nSex=1\n[SEAT2]\nSex = 0\n[TABLE]\nSex=1\n"
        self.assertEqual(sound_run.seat_sexes(text), {0: 0, 1: 1, 2: 0})


class Discards(unittest.TestCase):
    def test_own_requests_and_announced_discards(self):
        lines = [
            {"seat": 0, "dir": "in", "code": serverlog.GR_DISCARD, "chair": 0, "tile": 130},
            # The echo of the seat's own discard is not a second discard.
            {"seat": 0, "dir": "out", "code": serverlog.GN_DISCARD, "chair": 0, "tile": 130},
            {"seat": 0, "dir": "out", "code": serverlog.GN_DISCARD, "chair": 1, "tile": 7},
            # Another seat's log, a looker-on's and other messages do not count.
            {"seat": 1, "dir": "out", "code": serverlog.GN_DISCARD, "chair": 2, "tile": 8},
            {"seat": 0, "dir": "out", "code": serverlog.GN_DISCARD, "chair": 2, "tile": 9, "looker": True},
            {"seat": 0, "dir": "out", "code": serverlog.GN_DRAW, "chair": 0, "tile": 10},
            {"event": "result"},
            {"seat": 0, "dir": "out", "code": serverlog.GN_DISCARD, "chair": 3, "tile": 11},
        ]
        self.assertEqual(sound_run.discards(lines, 0), [(0, 0, 130), (2, 1, 7), (7, 3, 11)])


class GameSet(unittest.TestCase):
    def run_case(self, before, values):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "pavu.ini")
            with open(path, "wb") as f:
                f.write(before.encode("gbk"))
            sound_run.set_gameset(path, values)
            with open(path, "rb") as f:
                return f.read().decode("gbk")

    def test_keys_set_in_place(self):
        cases = [
            ("replaced in place, others kept",
             "; 注释\r\n[GAMESET]\r\nSoundEffect=1\r\nBKMusic=1\r\n[SKIN]\r\nPath=x\r\n",
             {"BKMusic": "0"},
             "; 注释\r\n[GAMESET]\r\nSoundEffect=1\r\nBKMusic=0\r\n[SKIN]\r\nPath=x\r\n"),
            ("missing key at the section's end, not after the next section",
             "[GAMESET]\r\nSoundEffect=1\r\n[SKIN]\r\nPath=x\r\n",
             {"KeepSilence": "1"},
             "[GAMESET]\r\nSoundEffect=1\r\nKeepSilence=1\r\n[SKIN]\r\nPath=x\r\n"),
            ("missing section added",
             "[SKIN]\r\nPath=x\r\n",
             {"KeepSilence": "1"},
             "[SKIN]\r\nPath=x\r\n[GAMESET]\r\nKeepSilence=1\r\n"),
            ("a key of another section left alone",
             "[SKIN]\r\nKeepSilence=0\r\n[GAMESET]\r\n",
             {"KeepSilence": "1"},
             "[SKIN]\r\nKeepSilence=0\r\n[GAMESET]\r\nKeepSilence=1\r\n"),
        ]
        for what, before, values, want in cases:
            with self.subTest(what):
                self.assertEqual(self.run_case(before, values), want)


class Levels(unittest.TestCase):
    def test_window_levels(self):
        rate = sound_run.BYTES_PER_SECOND
        # A quarter second of silence, a quarter of a square wave of 1000, silence.
        frames = rate // 4 // sound_run.FRAME_BYTES
        samples = array.array("h", [0] * (2 * frames) + [1000, -1000] * frames + [0] * (2 * frames))
        if sys.byteorder != "little":
            samples.byteswap()
        data = samples.tobytes()
        cases = [
            ("silence", 0, 0.25, (0.0, 0)),
            ("the tone", rate // 4, 0.25, (1000.0, 1000)),
            ("half of it", rate // 8, 0.25, (1000 / 2 ** 0.5, 1000)),
            # An offset inside a frame starts at the frame.
            ("unaligned", rate // 4 + 3, 0.25, (1000.0, 1000)),
            ("past the end", 10 * rate, 1.0, (0.0, 0)),
        ]
        for what, start, seconds, (rms, peak) in cases:
            with self.subTest(what):
                got = sound_run.window_levels(data, start, seconds)
                self.assertAlmostEqual(got[0], rms, delta=1.0)
                self.assertEqual(got[1], peak)


if __name__ == "__main__":
    unittest.main()
