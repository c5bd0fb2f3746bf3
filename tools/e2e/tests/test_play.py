"""The own board's multiplier as the driver reads it from the client's log."""

import unittest

from tools.e2e.play import own_multiplier

OWN = "20:46:45  board multiplier: chair=2 value=32"
LATER = "20:47:01  board multiplier: chair=2 value=128"
OTHER = "20:47:02  board multiplier: chair=1 value=4"


class OwnMultiplier(unittest.TestCase):
    def test_table_of_logs(self):
        cases = [
            ("no line yet: no multiplier", [], 1),
            ("the last line counts", [OWN, LATER], 128),
            ("another chair's line does not count", [OWN, OTHER], 32),
            ("another chair's line alone", [OTHER], 1),
            ("a chair whose number begins the same does not count", ["board multiplier: chair=21 value=8"], 1),
        ]
        for what, lines, want in cases:
            with self.subTest(what):
                self.assertEqual(own_multiplier("\n".join(lines), 2), want)


if __name__ == "__main__":
    unittest.main()
