"""The return run's picture comparison: changed pixels inside the table's
rectangle, the masked clock left out, and the cells that hold them."""

import unittest

from tools.e2e.return_run import diff_boxes, rebuilt_counts, same_outside


def picture(width, height, changed=()):
    data = bytearray(b"\x10\x60\x20" * (width * height))
    for x, y, rgb in changed:
        data[3 * (y * width + x):3 * (y * width + x) + 3] = bytes(rgb)
    return width, height, bytes(data)


class DiffBoxes(unittest.TestCase):
    def test_table_of_pictures(self):
        base = picture(64, 48)
        cases = [
            ("the same picture", [], (0, 0, 64, 48), (), (0, [])),
            ("a pixel changed inside the table", [(20, 5, (200, 200, 200))], (0, 0, 64, 48), (),
             (1, [(16, 0, 32, 16)])),
            ("a change within the tolerance is no change", [(20, 5, (0x10 + 24, 0x60, 0x20))],
             (0, 0, 64, 48), (), (0, [])),
            ("a pixel under the mask is left out", [(20, 5, (200, 200, 200))], (0, 0, 64, 48),
             ((16, 0, 24, 8),), (0, [])),
            ("a pixel right of the mask still counts", [(24, 5, (200, 200, 200))], (0, 0, 64, 48),
             ((16, 0, 24, 8),), (1, [(16, 0, 32, 16)])),
            ("outside the table's rectangle", [(60, 40, (200, 200, 200))], (0, 0, 32, 32), (), (0, [])),
        ]
        for what, changed, rect, masks, want in cases:
            with self.subTest(what):
                self.assertEqual(diff_boxes(base, picture(64, 48, changed), rect, masks), want)


class SameOutside(unittest.TestCase):
    """A settled screen repeats byte for byte; any change outside the mask,
    even one within the comparison's tolerance, means it still moves."""

    def test_table_of_pictures(self):
        base = picture(64, 48)
        mask = (16, 0, 24, 8)
        cases = [
            ("the same picture", [], True),
            ("a change of one unit inside the table", [(20, 20, (0x11, 0x60, 0x20))], False),
            ("a change under the mask", [(20, 5, (200, 200, 200))], True),
            ("a change on the mask's rows, right of it", [(24, 5, (200, 200, 200))], False),
            ("a change on the mask's rows, left of it", [(15, 5, (200, 200, 200))], False),
            ("a change outside the table's rectangle", [(60, 40, (200, 200, 200))], True),
        ]
        for what, changed, want in cases:
            with self.subTest(what):
                self.assertEqual(same_outside(base, picture(64, 48, changed), (0, 0, 32, 32), mask), want)


class RebuiltCounts(unittest.TestCase):
    def test_lines_in_order(self):
        text = ("20:01:02  table rebuilt: sprites in use=136 shown=136\n"
                "20:01:03  hand start: objects=900\n"
                "20:01:09  table rebuilt: sprites in use=136 shown=137\n")
        self.assertEqual(rebuilt_counts(text), [(136, 136), (136, 137)])


if __name__ == "__main__":
    unittest.main()
