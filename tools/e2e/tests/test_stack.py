"""A run's sanitizer findings: the report files, the report lines in the
processes' outputs and a failed table check in the client's log."""

import os
import tempfile
import unittest

from tools.e2e import stack


class SanitizerReports(unittest.TestCase):
    def test_findings_of_a_run_folder(self):
        clean_out = "mjserver: listening on 127.0.0.1:4000\n"
        cases = [
            ("a clean run", {"server.out": clean_out, "hall.out": "mjhall: client started\n"}, [], 0),
            ("an address report file", {"asan.4711": "==4711==ERROR: AddressSanitizer: heap-use-after-free\n"}, [],
             1),
            ("an undefined behaviour file", {"ubsan.12": "x.cpp:3:5: runtime error: shift exponent 40\n"}, [], 1),
            ("a report in the hall's output (the client's stderr)",
             {"hall.out": "ok\n==9==ERROR: LeakSanitizer: detected memory leaks\n"}, [], 1),
            ("a report in a run's .log output", {"server.log": "a.cpp:1:1: runtime error: load of value 7\n"}, [], 1),
            ("a failed table check in the client's log", {"server.out": clean_out},
             ["12:00 table layout: 0 0\n12:01 table check failed after notification 229500: river 2\n"], 1),
            ("the seat log's words are not outputs", {"seat.jsonl": '{"text":"runtime error: none"}\n'}, [], 0),
        ]
        for what, files, logs, want in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as out:
                for name, text in files.items():
                    with open(os.path.join(out, name), "w", encoding="utf-8") as f:
                        f.write(text)
                found = stack.sanitizer_reports(out, logs)
                self.assertEqual(len(found), want, found)

    def test_the_check_line_fails_on_a_finding(self):
        with tempfile.TemporaryDirectory() as out:
            lines = []

            def check(ok, what, detail=""):
                lines.append((ok, what, detail))
                return ok
            self.assertTrue(stack.check_sanitizers(check, out, out))
            with open(os.path.join(out, "CMakeCache.txt"), "w", encoding="utf-8") as f:
                f.write("MJ_SANITIZE:BOOL=ON\n")
            with open(os.path.join(out, "hall.out"), "w", encoding="utf-8") as f:
                f.write("table check failed after notification 229010: hand 13\n")
            self.assertFalse(stack.check_sanitizers(check, out, out))
        self.assertIn("(regular build)", lines[0][1])
        self.assertIn("(sanitizer build)", lines[1][1])
        self.assertIn("hand 13", lines[1][2])


class SanitizerEnv(unittest.TestCase):
    def test_reports_go_to_files_of_the_run_unless_the_caller_set_options(self):
        env = stack.sanitizer_env("/r", {"PATH": "/bin"})
        self.assertIn("log_path=/r/asan", env["ASAN_OPTIONS"])
        self.assertIn("abort_on_error=1", env["ASAN_OPTIONS"])
        self.assertIn("log_path=/r/ubsan", env["UBSAN_OPTIONS"])
        self.assertIn("halt_on_error=1", env["UBSAN_OPTIONS"])
        self.assertEqual(env["PATH"], "/bin")
        supp = dict(o.split("=", 1) for o in env["LSAN_OPTIONS"].split(":"))["suppressions"]
        self.assertTrue(os.path.isfile(supp), supp)
        own = stack.sanitizer_env("/r", {"ASAN_OPTIONS": "log_path=/x/asan"})
        self.assertEqual(own["ASAN_OPTIONS"], "log_path=/x/asan")


if __name__ == "__main__":
    unittest.main()
