"""Where the look-on run clicks the player's view-hand box: the box's line and
the frame's corner line that follows it."""

import unittest

from tools.e2e.lookon_run import box_buttons

BOX = "20:46:45  view-hand box: asker=8101 ok=-45,32 cancel=45,32"
CORNER = "20:46:45  corner box: to=1474,835 size=243,130"
OTHER_BOX = "20:47:01  view-hand box: asker=8102 ok=-40,30 cancel=40,30"
OTHER_CORNER = "20:47:01  corner box: to=1474,700 size=230,120"


class BoxButtons(unittest.TestCase):
    def test_table_of_logs(self):
        cases = [
            ("the box, then where it comes to rest", [BOX, CORNER],
             {"asker": 8101, "ok": (1429, 867), "cancel": (1519, 867)}),
            ("a corner line of another box before it does not count", [CORNER, BOX], None),
            ("the box without its corner line yet", [BOX], None),
            ("the last box counts", [BOX, CORNER, OTHER_BOX, OTHER_CORNER],
             {"asker": 8102, "ok": (1434, 730), "cancel": (1514, 730)}),
            ("a second corner line (another notice) leaves the box's places", [BOX, CORNER, OTHER_CORNER],
             {"asker": 8101, "ok": (1429, 867), "cancel": (1519, 867)}),
        ]
        for what, lines, want in cases:
            with self.subTest(what):
                self.assertEqual(box_buttons("\n".join(lines)), want)


if __name__ == "__main__":
    unittest.main()
