"""The driver's placement rules against the worked places the view's test
reads too, and the readers of the two logs on small fixtures."""

import json
import os
import tempfile
import unittest

from tools.e2e import handorder, places, serverlog
from tools.e2e.play import Driver, parse_args
from tools.e2e.pointer import Pointer

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.environ.get("MJ_TEST_DATA", os.path.join(HERE, "..", "..", "..", "game", "tests", "data"))
TABLE = os.path.join(DATA, "table_places.txt")
ORDERS = os.path.join(DATA, "hand_order.txt")


def read_cases():
    cases = []
    with open(TABLE, encoding="utf-8") as f:
        for raw in f:
            words = raw.split()
            if not words or words[0].startswith("#"):
                continue
            if words[0] == "case":
                cases.append({"case": " ".join(words[1:]), "layout": None, "hand": [], "button": [], "board": []})
            elif words[0] == "layout":
                cases[-1]["layout"] = raw.rstrip("\n").split(" ", 1)[1]
            elif words[0] == "hand":
                cases[-1]["hand"].append(tuple(int(w) for w in words[1:5]))
            elif words[0] == "board":
                cases[-1]["board"].append((words[1],) + tuple(int(w) for w in words[2:8]))
            elif words[0] == "button":
                cases[-1]["button"].append((words[1], int(words[2]), int(words[3])))
    return cases


class WorkedPlaces(unittest.TestCase):
    def test_every_case_of_the_table(self):
        cases = read_cases()
        self.assertGreaterEqual(len(cases), 4)
        for c in cases:
            with self.subTest(case=c["case"]):
                lay = places.parse_layout(c["layout"])
                self.assertTrue(c["hand"] and c["button"], "a case without places")
                for n, i, x, y in c["hand"]:
                    self.assertEqual(places.own_tile(lay, n, i), (x, y), "tile %d of %d" % (i, n))
                computed = places.all_places(lay)
                for name, x, y in c["button"]:
                    self.assertEqual(computed.get(name), (x, y), name)
                for form, w, h, left, top, x, y in c["board"]:
                    rect, tile = places.info_board(lay, form, (w, h))
                    self.assertEqual((rect[0], rect[1], tile), (left, top, (x, y)), "the board, " + form)
                self.assertEqual(len(c["board"]), 1, "a case without its board")
                # The line's own first button and decision pair agree with the rules.
                self.assertEqual(lay.bar, computed["pass"])
                self.assertEqual(lay.gang, computed["wildgang"])
                self.assertEqual(lay.nogang, computed["nowildgang"])

    def test_the_own_hand_worked_example(self):
        # Faces 58 x 86, a table 1000 wide from 0 on a 768-high screen.
        lay = places.parse_layout("table layout: rect=0,0,1000,700 screen=1366,768 class=1366 fw=58 fh=86 "
                                  "margins=15,3,3,7,65 bar=0,0 pitch=43 height=43 chi=1 gang=0,0 "
                                  "nogang=0,0 result=0,0 start=0,0")
        self.assertEqual(places.own_tile(lay, 14, 0), (883, 615))
        self.assertEqual(places.own_tile(lay, 14, 1), (813, 615))

    def test_lines_that_are_refused(self):
        good = ("table layout: rect=0,0,1000,700 screen=1366,768 class=1366 fw=58 fh=86 margins=15,3,3,7,65 "
                "bar=1,2 pitch=43 height=43 chi=1 gang=0,0 nogang=0,0 result=0,0 start=0,0")
        for text in ["", "layout", good.replace("rect=0,0,1000,700", "rect=0,0,1000"),
                     good.replace(" pitch=43", ""), good.replace("fw=58", "fw")]:
            with self.subTest(text=text):
                with self.assertRaises(ValueError):
                    places.parse_layout(text)

    def test_the_last_layout_of_a_log_counts(self):
        line = ("2026/12/16  08:00:00  table layout: rect=0,0,%d,700 screen=1366,768 class=1366 fw=58 fh=86 "
                "margins=15,3,3,7,65 bar=1,2 pitch=43 height=43 chi=1 gang=0,0 nogang=0,0 result=0,0 start=0,0")
        log = "\r\n".join(["other line", line % 1000, "more", line % 1200, "end"])
        self.assertEqual(places.last_layout(log).right, 1200)
        self.assertIsNone(places.last_layout("no layout here"))


class HandOrder(unittest.TestCase):
    def test_the_worked_orders(self):
        seen = {"sort": 0, "draw": 0}
        with open(ORDERS, encoding="utf-8") as f:
            for raw in f:
                if not raw.strip() or raw.startswith("#"):
                    continue
                fields = [p.strip() for p in raw.split("|")]
                off, wild, riff = (int(w) for w in fields[1].split())
                tiles = [int(w) for w in fields[2].split()]
                with self.subTest(line=raw.strip()):
                    if fields[0] == "sort":
                        want = [int(w) for w in fields[3].split()]
                        self.assertEqual(handorder.sort_range(tiles, wild, riff, off != 0), want)
                    else:
                        want = [int(w) for w in fields[4].split()]
                        self.assertEqual(handorder.insert_drawn(tiles, int(fields[3]), wild, riff, off != 0), want)
                    seen[fields[0]] += 1
        self.assertGreaterEqual(seen["sort"], 5)
        self.assertGreaterEqual(seen["draw"], 6)


def write_lines(path, lines, mode="a"):
    with open(path, mode) as f:
        for l in lines:
            f.write(l if isinstance(l, str) else json.dumps(l))
            f.write("\n")


class SeatLogReader(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.dir.name, "seats.jsonl")

    def tearDown(self):
        self.dir.cleanup()

    def test_follows_a_growing_file_and_a_line_cut_short(self):
        log = serverlog.SeatLog(self.path)
        self.assertEqual(log.poll(), [])
        write_lines(self.path, [{"seat": 1, "dir": "in", "code": 229000, "hand": [1, 2]}])
        with open(self.path, "a") as f:
            f.write('{"seat": 1, "dir": "out"')
        self.assertEqual(len(log.poll()), 1)
        with open(self.path, "a") as f:
            f.write(', "code": 222170, "hand": [3]}\n{broken\n')
        new = log.poll()
        self.assertEqual(new[0]["code"], 222170)
        self.assertIn("unparsed", new[1])
        self.assertEqual(log.seat_hand(1), [3])
        self.assertEqual(log.seat_hand(2), [])

    def test_waits_only_after_the_mark_and_names_the_last_line(self):
        log = serverlog.SeatLog(self.path)
        write_lines(self.path, [{"seat": 0, "dir": "in", "code": 222080},
                                {"seat": 0, "looker": 1, "dir": "in", "code": 229005}])
        mark = log.mark()
        self.assertIsNone(log.wait(serverlog.request(0, 222080), mark, timeout=0.05))
        self.assertIsNone(log.wait(serverlog.request(0, 229005), 0, timeout=0.05))
        self.assertIsNotNone(log.wait(serverlog.request(0, 222080), 0, timeout=0.05))
        self.assertIn("229005", log.last_line())


class WhatTheSeatMustDo(unittest.TestCase):
    """The driver's reading of the seat log, seat 2 playing."""

    def pending_after(self, lines):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "seats.jsonl")
            write_lines(path, lines, "w")
            args = parse_args(["--server-log", path, "--client-log", d, "--seat", "2"])
            driver = Driver(args, Pointer(dry_run=True), serverlog.SeatLog(path))
            driver.log.poll()
            return driver.pending(0)[0]

    def test_table_of_logs(self):
        start = lambda banker: {"event": "start", "banker": banker}  # noqa: E731
        draw = {"seat": 2, "dir": "reply", "code": 10, "request": 229000, "tile": 5}
        discard = {"seat": 2, "dir": "in", "code": 222080}
        offer = {"seat": 2, "dir": "out", "code": 222170, "chair": 1, "bits2": 1}
        cases = [
            ("the banker deals with 14", [start(2)], "discard"),
            ("another seat deals", [start(1)], None),
            ("a draw", [start(1), draw], "discard"),
            ("a draw already discarded", [start(1), draw, discard], None),
            ("a looker-on's draw", [start(1), dict(draw, looker=1)], None),
            ("a claim offered", [start(1), offer], "pass"),
            ("a discard of another seat without an offer", [start(1), dict(offer, bits2=0)], None),
            ("a claim answered", [start(1), offer, {"seat": 2, "dir": "in", "code": 229005}], None),
            ("a claim lapsed", [start(1), offer, {"seat": 2, "dir": "out", "code": 229160, "chair": 3}], None),
            ("the own discard offers nothing", [start(2), discard, dict(offer, chair=2)], None),
            ("the result", [start(2), {"event": "result", "hand": 1}], "result"),
        ]
        for what, lines, want in cases:
            with self.subTest(what):
                self.assertEqual(self.pending_after(lines), want)


LAYOUT_1600 = ("table layout: rect=0,0,1300,870 screen=1600,900 class=1600 fw=64 fh=94 "
               "margins=15,3,3,9,65 bar=820,705 pitch=60 height=43 chi=1 gang=700,632 nogang=545,632 "
               "result=640,450 start=650,731")


class ScriptedClient(Pointer):
    """A dry-run pointer whose clicks answer in the seat log as the client
    and the server would: each click takes the next entry of the script (a
    list of lines, or None for a click that does nothing)."""

    def __init__(self, path, script):
        super().__init__(dry_run=True)
        self.path = path
        self.script = list(script)

    def click(self, x, y, what):
        super().click(x, y, what)
        lines = self.script.pop(0) if self.script else None
        if lines:
            write_lines(self.path, lines)


class TheTurnsOfASeat(unittest.TestCase):
    """The driver's clicks for the seat's turns, seat 2 playing, against a
    scripted client."""

    def setUp(self):
        import tools.e2e.play as play
        self.play = play
        self.saved = (play.CLICK_TIMEOUT, play.FLOWER_SETTLE, play.CONTINUE_SETTLE, play.DEAL_SECONDS)
        play.CLICK_TIMEOUT, play.FLOWER_SETTLE = 0.5, 0.0
        self.dir = tempfile.TemporaryDirectory()
        self.seat_log = os.path.join(self.dir.name, "seats.jsonl")
        with open(os.path.join(self.dir.name, "client.log"), "w") as f:
            f.write(LAYOUT_1600 + "\n")
        write_lines(self.seat_log, [{"event": "start", "banker": 1}], "w")

    def drew(self, tile):
        write_lines(self.seat_log, [{"seat": 2, "dir": "reply", "code": 10, "request": 229000, "tile": tile}])

    def tearDown(self):
        (self.play.CLICK_TIMEOUT, self.play.FLOWER_SETTLE, self.play.CONTINUE_SETTLE,
         self.play.DEAL_SECONDS) = self.saved
        self.dir.cleanup()

    def driver(self, script):
        args = parse_args(["--server-log", self.seat_log, "--client-log", self.dir.name, "--seat", "2"])
        pointer = ScriptedClient(self.seat_log, script)
        return self.play.Driver(args, pointer, serverlog.SeatLog(self.seat_log)), pointer

    def test_a_laid_out_tile_then_its_replacement_discarded(self):
        flower = [{"seat": 2, "dir": "in", "code": 229060, "tile": 112},
                  {"seat": 2, "dir": "reply", "code": 10, "request": 229060, "tile": 40}]
        discard = [{"seat": 2, "dir": "in", "code": 222080, "tile": 40}]
        self.drew(112)
        driver, pointer = self.driver([flower, discard])
        drawn = places.own_tile(places.parse_layout(LAYOUT_1600), 14, 0)
        self.assertEqual(driver.discard_drawn(0), "flower")
        self.assertEqual(driver.pending(0)[0], "discard")
        self.assertEqual(driver.discard_drawn(driver.log.mark()), "discard")
        self.assertEqual(driver.pending(0)[0], None)
        self.assertEqual(pointer.clicks, [("the drawn tile",) + drawn] * 2)

    def test_a_completing_draw_is_won_only_when_asked(self):
        lay = places.parse_layout(LAYOUT_1600)
        win = [{"seat": 2, "dir": "in", "code": 229080, "tile": 44}]
        discard = [{"seat": 2, "dir": "in", "code": 222080, "tile": 44},
                   {"event": "result", "hand": 1}]
        for what, options, script, first in [
            ("with --win, the hu button", ["--win"], [win + [{"event": "result", "hand": 1}]],
             ("the hu button",) + places.claim_buttons(lay)["hu"]),
            ("without, the drawn tile", [], [discard], ("the drawn tile",) + places.own_tile(lay, 14, 0)),
        ]:
            with self.subTest(what):
                write_lines(self.seat_log, [{"event": "start", "banker": 1},
                                            {"seat": 2, "dir": "reply", "code": 10, "request": 229000,
                                             "tile": 44, "flags": 8}], "w")
                args = parse_args(["--server-log", self.seat_log, "--client-log", self.dir.name, "--seat", "2"] +
                                  options)
                pointer = ScriptedClient(self.seat_log, script)
                driver = self.play.Driver(args, pointer, serverlog.SeatLog(self.seat_log))
                self.play.DEAL_SECONDS = 0.0
                driver.play_hand(1, 0)
                self.assertEqual(pointer.clicks[0], first)

    def test_a_wild_tile_asks_then_goes(self):
        ask = [{"seat": 2, "dir": "in", "code": 229510, "kind": 19840340, "tile": 40}]
        decided = [{"seat": 2, "dir": "in", "code": 229510, "kind": 19840341, "decision": 0},
                   {"seat": 2, "dir": "in", "code": 222080, "tile": 40}]
        self.drew(40)
        driver, pointer = self.driver([ask, decided])
        self.assertEqual(driver.discard_drawn(0), "discard")
        nogang = places.decision_buttons(places.parse_layout(LAYOUT_1600))["nogang"]
        self.assertEqual(pointer.clicks[1], ("the discard-it decision button",) + nogang)

    def test_the_server_discards_for_a_seat_whose_clock_ran_out(self):
        out = [{"seat": 2, "dir": "out", "code": 222170, "chair": 2, "tile": 112}]
        self.drew(112)
        driver, _ = self.driver([out])
        self.assertEqual(driver.discard_drawn(0), "discard")
        self.assertEqual(driver.pending(0)[0], None)

    def test_continue_then_start_sends_the_ready(self):
        self.play.CONTINUE_SETTLE = 0.05
        ready = [{"seat": 2, "dir": "in", "code": 201160, "chair": 2}]
        lay = places.parse_layout(LAYOUT_1600)
        for what, script, clicks in [
            ("continue shows the start button", [None, ready],
             [("the continue button",) + places.continue_button(lay),
              ("the start button after the result",) + lay.start]),
            ("continue sends the ready itself", [ready], [("the continue button",) + places.continue_button(lay)]),
        ]:
            with self.subTest(what):
                write_lines(self.seat_log, [{"event": "start", "banker": 1}], "w")
                driver, pointer = self.driver(script)
                driver.press_continue()
                self.assertEqual(pointer.clicks, clicks)

    def test_a_pass_the_client_never_offered_lapses_without_failure(self):
        offer = {"seat": 2, "dir": "out", "code": 222170, "chair": 1, "bits2": 36, "tile": 9}
        write_lines(self.seat_log, [offer])
        lapse = [{"seat": 2, "dir": "out", "code": 229165}]
        driver, pointer = self.driver([lapse])
        driver.log.poll()
        what, line = driver.pending(0)
        self.assertEqual(what, "pass")
        self.assertFalse(driver.pass_claim(line))
        self.assertEqual(driver.pending(0)[0], None)
        self.assertEqual(pointer.clicks[0][0], "the pass button")

    def test_a_pass_click_that_nothing_answers_fails(self):
        offer = {"seat": 2, "dir": "out", "code": 222170, "chair": 1, "bits2": 36, "tile": 9}
        write_lines(self.seat_log, [offer])
        driver, _ = self.driver([])
        driver.log.poll()
        with self.assertRaises(self.play.DriveError) as e:
            driver.pass_claim(driver.pending(0)[1])
        self.assertIn("229005", str(e.exception))


class FailureNamesTheClick(unittest.TestCase):
    def test_a_click_without_its_request(self):
        with tempfile.TemporaryDirectory() as d:
            seat_log = os.path.join(d, "seats.jsonl")
            client_log = os.path.join(d, "client.log")
            write_lines(seat_log, [{"seat": 2, "dir": "out", "code": 211040}])
            args = parse_args(["--server-log", seat_log, "--client-log", client_log, "--seat", "2"])
            pointer = Pointer(dry_run=True)
            driver = Driver(args, pointer, serverlog.SeatLog(seat_log))
            import tools.e2e.play as play
            saved = play.CLICK_TIMEOUT
            play.CLICK_TIMEOUT = 0.1
            try:
                with self.assertRaises(play.DriveError) as e:
                    driver.click_expecting(10, 20, "the pass button", 229005, 0)
            finally:
                play.CLICK_TIMEOUT = saved
            text = str(e.exception)
            for part in ["the pass button", "229005", "211040"]:
                self.assertIn(part, text)
            self.assertEqual(pointer.clicks, [("the pass button", 10, 20)])


if __name__ == "__main__":
    unittest.main()
