"""The measurer's readers: the client's timing lines as the client's own
format strings write them, and the CPU time of a /proc stat line."""

import os
import re
import time
import unittest

from tools.e2e import measure

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..")


def client_format(source, prefix):
    """The printf format of the client's log line that begins with prefix."""
    with open(os.path.join(ROOT, source), encoding="utf-8") as f:
        text = f.read()
    m = re.search(r'WriteLog\("(%s[^"]*)"' % re.escape(prefix), text)
    if m is None:
        raise AssertionError("no WriteLog(\"%s...\") in %s" % (prefix, source))
    return m.group(1)


class ClientLines(unittest.TestCase):
    def test_each_line_the_client_writes_is_read_back(self):
        # (source, prefix, values for its format, the pattern, the groups read back)
        cases = [
            ("game/GameView.cpp", "table shown:", (123456.7,), measure.TABLE_SHOWN, ("123456.7",)),
            ("framework/app/AppStartup.cpp", "table entered:", (7.0,), measure.TABLE_ENTERED, ("7.0",)),
            ("game/MyMainGameDiscard.cpp", "own discard shown:", (35, 98765.4), measure.DISCARD_SHOWN,
             ("35", "98765.4")),
            ("game/MyMainGameVoices.cpp", "hand start:", (1873, 410), measure.HAND_OBJECTS, ("1873", "410")),
        ]
        for source, prefix, values, pattern, groups in cases:
            with self.subTest(prefix):
                line = "2026/12/16  16:00:00  " + client_format(source, prefix) % values
                m = pattern.search(line)
                self.assertIsNotNone(m, line)
                self.assertEqual(m.groups(), groups)


class StatTicks(unittest.TestCase):
    def test_utime_and_stime_after_the_command_name(self):
        tail = "S 1 2 3 0 -1 4194560 100 0 0 0 %d %d 7 8 20 0 4 0 500 1000 200"
        cases = [
            ("pavu", 120, 30),
            ("a b) c", 5, 6),  # a name holding a space and a parenthesis
        ]
        for name, utime, stime in cases:
            with self.subTest(name):
                text = "4242 (%s) " % name + tail % (utime, stime)
                self.assertEqual(measure.stat_ticks(text), utime + stime)

    def test_own_process_counts_the_time_it_burns(self):
        hz = os.sysconf("SC_CLK_TCK")
        before = measure.cpu_ticks(os.getpid())
        start = time.process_time()
        while time.process_time() - start < 0.2:
            pass
        # 0.2 s of CPU: about 0.2 * hz ticks, less a tick of rounding each end.
        self.assertGreaterEqual(measure.cpu_ticks(os.getpid()) - before, int(0.2 * hz) - 2)


if __name__ == "__main__":
    unittest.main()
