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

    def test_the_table_beside_the_laid_sets(self):
        # 30 left of the row; halfway to the table's edge where the row begins
        # nearer (the 1024 x 768 screen's layout line, its row at 27).
        small = places.parse_layout(
            "table layout: rect=1,25,765,764 screen=1024,768 class=800 fw=50 fh=72 margins=15,3,3,7,65 "
            "bar=419,621 pitch=60 height=43 chi=1 gang=433,591 nogang=278,591 result=640,450 start=382,647")
        wide = places.parse_layout(
            "table layout: rect=0,0,1000,700 screen=1366,768 class=1366 fw=58 fh=86 margins=15,3,3,7,65 "
            "bar=0,0 pitch=43 height=43 chi=1 gang=0,0 nogang=0,0 result=0,0 start=0,0")
        cases = [("a 1024 x 768 screen", small, 27, (14, 709)), ("a wide table", wide, 88, (58, 642))]
        for what, lay, start, want in cases:
            with self.subTest(what):
                self.assertEqual(places.meld_row_start(lay), start)
                self.assertEqual(places.table_background_probe(lay), want)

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
        for what, lapse, after in [
            ("the claims are over", [{"seat": 2, "dir": "out", "code": 229165}], None),
            # Another seat won on the discard before the click came.
            ("the hand ended", [{"seat": 2, "dir": "out", "code": 211080, "winner": 3, "from": 1},
                                {"event": "result", "hand": 1}], "result"),
        ]:
            with self.subTest(what):
                write_lines(self.seat_log, [{"event": "start", "banker": 1}, offer], "w")
                driver, pointer = self.driver([lapse])
                driver.log.poll()
                pending, line = driver.pending(0)
                self.assertEqual(pending, "pass")
                self.assertFalse(driver.pass_claim(line))
                self.assertEqual(driver.pending(0)[0], after)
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


class ClaimsByPlan(unittest.TestCase):
    """Claims a plan names, seat 2 playing against a scripted client; the
    meld's screenshot and probe are recorded instead of taken."""

    setUp = TheTurnsOfASeat.setUp
    tearDown = TheTurnsOfASeat.tearDown

    def driver(self, plan, script):
        args = parse_args(["--server-log", self.seat_log, "--client-log", self.dir.name, "--seat", "2",
                           "--claims", plan])
        pointer = ScriptedClient(self.seat_log, script)
        driver = self.play.Driver(args, pointer, serverlog.SeatLog(self.seat_log))
        self.melds = []
        driver.after_meld = lambda step, **kw: self.melds.append(step["action"])
        return driver, pointer

    def offer(self, tile):
        line = {"seat": 2, "dir": "out", "code": 222170, "chair": 1, "bits2": 1, "tile": tile}
        write_lines(self.seat_log, [line])
        return line

    def test_a_peng_then_the_named_discard(self):
        # Standing after the peng: 7z, 8s, 3m (ids 114, 79, 2), from place 0.
        take = [{"seat": 2, "dir": "in", "code": 229010, "tile": 80},
                {"seat": 2, "dir": "in", "code": 229025, "tile": 80},
                {"seat": 2, "dir": "reply", "code": 10, "request": 229025, "hand": [2, 114, 79]}]
        driver, pointer = self.driver("peng 9s 3m", [take, [{"seat": 2, "dir": "in", "code": 222080, "tile": 2}]])
        lay = places.parse_layout(LAYOUT_1600)
        driver.claim(driver.next_step("peng", 80), self.offer(80))
        self.assertEqual(self.melds, ["peng"])
        self.assertEqual([c[1:] for c in pointer.clicks],
                         [places.claim_buttons(lay)["peng"], places.own_tile(lay, 14, 2)])
        self.assertEqual(driver.plan, [])

    def test_a_chi_picks_the_named_pair_of_two(self):
        # Standing: 7p, 6p, 4p, 9m (ids 42, 41, 39, 8) from place 1; 5p (40)
        # makes a run with 4p 6p and with 6p 7p: the plan names 6p 7p.
        script = [[{"seat": 2, "dir": "in", "code": 229020, "tile": 40, "hand": [8, 39, 41, 42]}], None,
                  [{"seat": 2, "dir": "in", "code": 229030, "tile": 40, "own0": 41, "own1": 42},
                   {"seat": 2, "dir": "reply", "code": 10, "request": 229030, "hand": [8, 39]}]]
        driver, pointer = self.driver("chi 5p 6p 7p", script)
        lay = places.parse_layout(LAYOUT_1600)
        driver.claim(driver.next_step("chi", 40), self.offer(40))
        self.assertEqual([c[1:] for c in pointer.clicks],
                         [places.claim_buttons(lay)["chi"], places.own_tile(lay, 14, 2),
                          places.own_tile(lay, 14, 1)])
        self.assertEqual(self.melds, ["chi"])

    def test_a_chi_take_naming_other_tiles_fails(self):
        script = [[{"seat": 2, "dir": "in", "code": 229020, "tile": 40, "hand": [8, 39, 41, 42]}], None,
                  [{"seat": 2, "dir": "in", "code": 229030, "tile": 40, "own0": 39, "own1": 41}]]
        driver, _ = self.driver("chi 5p 6p 7p", script)
        with self.assertRaisesRegex(self.play.DriveError, "take names kinds"):
            driver.claim(driver.next_step("chi", 40), self.offer(40))

    def test_gangs_by_the_bar_and_their_form(self):
        # 8s is 79: a gang on the discard (form 1, then 229045); 9s 80 drawn
        # to a peng (form 2, then 229049). A request of the other form fails.
        def gang(form, take, tile):
            return [[{"seat": 2, "dir": "in", "code": 229015, "tile": tile, "form": form},
                     {"seat": 2, "dir": "in", "code": take, "tile": tile},
                     {"seat": 2, "dir": "reply", "code": 10, "request": take, "tile": 5}]]
        lay = places.parse_layout(LAYOUT_1600)
        cases = [("on a discard", "gang 8s", 79, gang(1, 229045, 79), None),
                 ("added", "added 9s", 80, gang(2, 229049, 80), None),
                 ("on a discard, sent as added", "gang 8s", 79, gang(2, 229049, 79), "wrong form"),
                 ("added, sent on a discard", "added 9s", 80, gang(1, 229045, 80), "wrong form")]
        for what, plan, tile, script, error in cases:
            with self.subTest(what):
                driver, pointer = self.driver(plan, script)
                driver.probe_shot = lambda name: None
                step = driver.next_step(plan.split()[0], tile)
                act = ((lambda: driver.claim(step, self.offer(tile))) if plan.startswith("gang") else
                       (lambda: driver.added_gang({"tile": tile}, 0)))
                if error:
                    with self.assertRaisesRegex(self.play.DriveError, error):
                        act()
                else:
                    act()
                    self.assertEqual(self.melds, [plan.split()[0]])
                self.assertEqual(pointer.clicks[0][1:], places.claim_buttons(lay)["gang"])

    def test_offers_the_plan_does_not_name_are_passed(self):
        driver, _ = self.driver("peng 9s, pass 7z", [])
        self.assertIsNone(driver.next_step(("peng", "pass"), 114))  # a 7z while the peng comes first
        self.assertIsNone(driver.next_step("chi", 80))
        self.assertIsNotNone(driver.next_step("peng", 80))

    def test_plans_refused(self):
        for plan in ("hu 9s", "peng 0s", "peng 8z", "chi 5p 6p", "gang", "added 9s 3m"):
            with self.subTest(plan), self.assertRaises(ValueError):
                self.play.parse_plan(plan)


class MeldPlaces(unittest.TestCase):
    lay = places.parse_layout(LAYOUT_1600)

    def test_the_second_set_of_a_turned_tile_first(self):
        # Row start (1300 - 14 * 64 - 12) / 2 = 196, a set 50 + 2 * 36 long:
        # tile 2 of set 1 at start + step + 50 + 36 + fw / 2.
        self.assertEqual(places.meld_row_start(self.lay), 196)
        self.assertEqual(places.meld_tile(self.lay, 1, 2, 0, 36, 50)[0], 196 + 122 + 50 + 36 + 18)
        # Tiles 3 and 4 lie raised by 13 over tiles 1 and 0.
        self.assertEqual(places.meld_tile(self.lay, 0, 3, 0, 36, 50),
                         (places.meld_tile(self.lay, 0, 1, 0, 36, 50)[0],
                          places.meld_tile(self.lay, 0, 1, 0, 36, 50)[1] - 13))

    def test_each_probe_lies_inside_its_tile_for_either_shape(self):
        start = places.meld_row_start(self.lay) + 2 * 122
        spans = {0: [(0, 50), (50, 86), (86, 122)], 1: [(0, 36), (36, 72), (72, 108)]}
        for shape, tiles in spans.items():
            for k, (x, _) in enumerate(places.meld_probes(self.lay, 2)):
                with self.subTest(shape=shape, tile=k):
                    lo, hi = tiles[k]
                    self.assertTrue(start + lo < x < start + hi, (x, start + lo, start + hi))


class ClaimsTableLog(unittest.TestCase):
    """The check of the claims table's seat log on small logs."""

    def requests(self):
        line = lambda code, tile, **kw: dict({"seat": 0, "looker": 0, "dir": "in", "code": code,  # noqa: E731
                                              "tile": tile}, **kw)
        # 9s is 80, 5p 40 (with 6p 41 and 7p 42, or 4p 39), 8s 79, 7z 114, 3z 110.
        return [line(229005, 110), line(229010, 80), line(229025, 80), line(229020, 40),
                line(229030, 40, own0=41, own1=42), line(229015, 79, form=1), line(229045, 79),
                line(229015, 80, form=2), line(229049, 80), line(229005, 114), line(229005, 114)]

    def test_the_order_of_the_claims(self):
        from tools.e2e import claims_check
        good = self.requests()
        swapped = list(good)
        swapped[1], swapped[3] = swapped[3], swapped[1]
        other_pair = [dict(l, own0=39, own1=41) if l["code"] == 229030 else l for l in good]
        no_pass = [l for l in good if l["tile"] != 114]
        extra_peng = good + [dict(good[1], tile=114)]
        looker = [dict(l, looker=1) for l in good]
        cases = [("the plan's order", good, True), ("chi before peng", swapped, False),
                 ("the other pair", other_pair, False), ("no pass", no_pass, False),
                 ("a claim more", extra_peng, False), ("a looker-on's requests", looker, False)]
        for what, lines, want in cases:
            with self.subTest(what):
                self.assertEqual(claims_check.requests(lines), want)

    def test_the_laid_sets_of_the_last_request(self):
        from tools.e2e import claims_check
        laid = [80, 89, 98, 107, 40, 41, 42, 79, 88, 97, 106]  # 9s x4, 5p 6p 7p, 8s x4
        at = lambda tiles: {"seat": 0, "looker": 0, "dir": "in", "code": 222080, "laid0": tiles}  # noqa: E731
        cases = [("all four sets", [at(laid[:3]), at(laid)], True),
                 ("only the first sets", [at(laid), at(laid[:7])], False),
                 ("no request", [], False)]
        for what, lines, want in cases:
            with self.subTest(what):
                self.assertEqual(claims_check.melds(lines), want)


class MovesByPlan(unittest.TestCase):
    """This game's own moves a plan names, seat 2 playing against a scripted
    client; seats 0 and 2 are in the log. Screenshots are recorded instead of
    taken."""

    setUp = TheTurnsOfASeat.setUp
    tearDown = TheTurnsOfASeat.tearDown
    drew = TheTurnsOfASeat.drew

    def driver(self, plan, script):
        args = parse_args(["--server-log", self.seat_log, "--client-log", self.dir.name, "--seat", "2",
                           "--moves", plan])
        pointer = ScriptedClient(self.seat_log, script)
        driver = self.play.Driver(args, pointer, serverlog.SeatLog(self.seat_log))
        self.shots = []
        driver.move_shot = lambda action: self.shots.append(action)
        write_lines(self.seat_log, [{"seat": 0, "dir": "out", "code": 211040}])
        return driver, pointer

    @staticmethod
    def relay(decision, seats=(0, 2)):
        return [{"seat": s, "dir": "out", "code": 19840341, "chair": 2, "decision": decision} for s in seats]

    def test_the_wild_decisions_by_their_buttons(self):
        # 2m is tile 1: announced by its click, then decided by a button.
        ask = [{"seat": 2, "dir": "in", "code": 229510, "kind": 19840340, "tile": 1}]
        lay_out = [{"seat": 2, "dir": "in", "code": 229510, "kind": 19840341, "decision": 1}] + self.relay(1) + [
            {"seat": 2, "dir": "in", "code": 229060, "tile": 1},
            {"seat": 2, "dir": "reply", "code": 10, "request": 229060, "tile": 30}]
        keep = [{"seat": 2, "dir": "in", "code": 229510, "kind": 19840341, "decision": 0}] + self.relay(0) + [
            {"seat": 2, "dir": "in", "code": 222080, "tile": 1}]
        buttons = places.decision_buttons(places.parse_layout(LAYOUT_1600))
        cases = [("lay out", "lay 2m", lay_out, "wildgang", None),
                 ("keep", "keep 2m", keep, "nogang", None),
                 ("the other button's decision", "lay 2m", keep, "wildgang", "sent decision 0"),
                 ("a seat the relay missed", "keep 2m", keep[:2] + keep[3:], "nogang", r"never reached seats \[2\]")]
        for what, plan, decided, button, error in cases:
            with self.subTest(what):
                write_lines(self.seat_log, [{"event": "start", "banker": 1}], "w")
                self.drew(1)
                driver, pointer = self.driver(plan, [ask, decided])
                step = driver.next_move(("lay", "keep"), 1)
                if error:
                    with self.assertRaisesRegex(self.play.DriveError, error):
                        driver.play_move(step, 0)
                    continue
                driver.play_move(step, 0)
                self.assertEqual(pointer.clicks[1], (pointer.clicks[1][0],) + buttons[button])
                self.assertEqual(self.shots, [plan.split()[0]])
                self.assertEqual(driver.moves, [])

    def test_moves_wait_for_their_own_tile(self):
        driver, _ = self.driver("flower 5z, gang4 1m, hu, clock 2m", [])
        self.assertIsNone(driver.next_move("flower", 1))  # a 2m while a red dragon comes first
        self.assertIsNone(driver.next_move("hu"))
        self.assertIsNotNone(driver.next_move("flower", 112))
        driver.moves.pop(0)
        self.assertIsNotNone(driver.next_move("gang4", 0))

    def test_an_offered_hu_names_the_offer(self):
        offer = {"seat": 2, "dir": "out", "code": 19840342, "may2": 1, "tile": 50, "from": 1}
        for what, hu, error in [
            ("as offered", {"way": 4, "tile": 50, "other": 1}, None),
            ("as a hu on the discard", {"way": 1, "tile": 50, "other": 1}, "way 1"),
            ("another tile", {"way": 4, "tile": 51, "other": 1}, "tile 51"),
        ]:
            with self.subTest(what):
                write_lines(self.seat_log, [{"event": "start", "banker": 1}], "w")
                driver, pointer = self.driver("hu", [[dict(hu, seat=2, dir="in", code=229080),
                                                      {"seat": 2, "dir": "reply", "request": 229080, "code": 11}]])
                self.assertIsNone(driver.hu_offer(0))
                write_lines(self.seat_log, [offer, dict(offer, seat=0, may2=0)])
                found = driver.hu_offer(0)
                self.assertEqual(found["tile"], 50)
                if error:
                    with self.assertRaisesRegex(self.play.DriveError, error):
                        driver.take_hu(found)
                else:
                    driver.take_hu(found)
                    self.assertIsNone(driver.hu_offer(0))
                lay = places.parse_layout(LAYOUT_1600)
                self.assertEqual(pointer.clicks[0][1:], places.claim_buttons(lay)["hu"])

    def test_plans_refused(self):
        for plan in ("lay", "hu 2m", "gang4 1m 1m", "wild 2m", "clock 0m"):
            with self.subTest(plan), self.assertRaises(ValueError):
                self.play.parse_moves(plan)
