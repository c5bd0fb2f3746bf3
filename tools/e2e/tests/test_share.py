"""The share run's reading of its recorder: the entries' time stamps, and the
click a figure is measured from when the button took more than one click."""

import os
import tempfile
import unittest
from contextlib import redirect_stdout
from io import StringIO

from tools.e2e.share_run import click_figure, recorded


class Recorder(unittest.TestCase):
    def test_entries(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "launched.txt")
            self.assertEqual(recorded(path), [])
            with open(path, "w", encoding="utf-8") as f:
                f.write("100.250000\thttp://127.0.0.1:1/p?a=1&b=%20\n\n101.5\thttp://127.0.0.1:1/q\n")
            self.assertEqual(recorded(path), [(100.25, "http://127.0.0.1:1/p?a=1&b=%20"),
                                              (101.5, "http://127.0.0.1:1/q")])

    def test_figure_from_the_last_click_before_the_entry(self):
        cases = [
            ("one click", [10.0], 10.072, 72),
            ("the click the button took, not the first", [10.0, 11.0], 11.05, 50),
            ("a click after the entry is not its start", [10.0, 11.0], 10.2, 200),
            ("no click before the entry", [11.0], 10.5, None),
        ]
        for what, clicks, entry, want in cases:
            with self.subTest(what):
                with redirect_stdout(StringIO()) as out:
                    ms = click_figure(clicks, entry)
                if want is None:
                    self.assertIsNone(ms)
                    self.assertEqual(out.getvalue(), "")
                else:
                    self.assertAlmostEqual(ms, want, places=3)
                    self.assertIn("goal under 300 ms: met", out.getvalue())


if __name__ == "__main__":
    unittest.main()
