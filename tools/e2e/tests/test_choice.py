"""The driver's copy of the auto-play choice against the worked states the
view's own test reads too, and its reading of the game ini's weights."""

import os
import tempfile
import unittest

from tools.e2e import choice

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.environ.get("MJ_TEST_DATA", os.path.join(HERE, "..", "..", "..", "game", "tests", "data"))
STATES = os.path.join(DATA, "auto_choice.txt")


def read_states():
    states = []
    with open(STATES, encoding="utf-8") as f:
        for raw in f:
            words = raw.split()
            if not words or words[0].startswith("#"):
                continue
            if words[0] == "state":
                states.append({"what": raw.strip()[6:]})
                continue
            values = [int(w) for w in words[1:]]
            states[-1][words[0]] = values
    return states


class WorkedStates(unittest.TestCase):
    def test_every_state_of_the_file(self):
        states = read_states()
        self.assertGreaterEqual(len(states), 20)
        for st in states:
            with self.subTest(st["what"]):
                weights = choice.Weights(*st["weights"])
                place = choice.choose(st["row"], st["wild"][0], st["seen"], st["laid"], weights)
                self.assertEqual([place, st["row"][place]], st["choice"])

    def test_the_worked_example_scores(self):
        # 1-2-3 of the first suit, a pair of the second suit's 5, a lone 9 of
        # the third, each tile's kind seen once more.
        row = [0, 1, 2, 40, 49, 80]
        _, remain, suits = choice.lists(row, -1, [9, 10, 11, 58, 89], [])
        hand = row + [-1] * (choice.ROW_PLACES - len(row))
        self.assertEqual([choice.score_without(hand, remain, suits, p, choice.DEFAULT_WEIGHTS) for p in range(6)],
                         [159, 109, 159, 111, 111, 213])

    def test_what_counts_as_seen(self):
        # The own standing tiles (a wild one too), the seen and the own laid tiles.
        _, remain, suits = choice.lists([0, 40, 200], 40, [9, 18], [36, 37, 38])
        self.assertEqual(remain[1], 1)
        self.assertEqual(remain[15], 3)
        self.assertEqual(remain[11], 3)
        self.assertEqual(remain[0], 4, "no tile is never counted")
        self.assertEqual(suits, [0, 3, 0, 0, 0])


class IniWeights(unittest.TestCase):
    def test_the_ai_section(self):
        cases = [
            ("no file", None, choice.DEFAULT_WEIGHTS),
            ("another section only", "[GAMESET]\nweight_shape=9\n", choice.DEFAULT_WEIGHTS),
            ("every key", "[AI]\nweight_shape=3\nweight_Shun=7\nweight_Jiang=11\nweight_PnPn=13\nweight_use=17\n",
             (3, 7, 11, 13, 17)),
            ("names without case, the first key and section win",
             "[ai]\nWEIGHT_SHAPE = -4\nweight_shape=8\n[AI]\nweight_use=99\n", (-4, 50, 100, 200, 5)),
            ("not a number", "[AI]\r\nweight_Shun=abc\r\nweight_use=12abc\r\n", (1, 0, 100, 200, 12)),
            ("the int limits", "[AI]\nweight_shape=2147483647\nweight_Shun=-2147483648\n",
             (2 ** 31 - 1, -(2 ** 31), 100, 200, 5)),
        ]
        with tempfile.TemporaryDirectory() as d:
            for what, text, want in cases:
                with self.subTest(what):
                    path = os.path.join(d, "game.ini")
                    if text is None:
                        path = os.path.join(d, "missing.ini")
                    else:
                        with open(path, "w", newline="") as f:
                            f.write(text)
                    self.assertEqual(tuple(choice.weights_from_ini(path)), tuple(want))


if __name__ == "__main__":
    unittest.main()
