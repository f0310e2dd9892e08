"""tools/backoffice/backoffice.py against a stand-in isql-fb that records its arguments, its login
and the statements it was given."""
import json
import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

TOOL = os.environ.get("BACKOFFICE_TOOL",
                      str(pathlib.Path(__file__).resolve().parents[3] / "tools/backoffice/backoffice.py"))

FAKE_ISQL = """#!/usr/bin/env python3
import json, os, sys
statements = sys.stdin.read()
record = {"argv": sys.argv[1:], "user": os.environ.get("ISC_USER"), "password": os.environ.get("ISC_PASSWORD"),
          "sql": statements}
with open(os.environ["RECORD"], "a") as f:
    f.write(json.dumps(record) + "\\n")
if "INSTANCE_TYPE = 'TERMINAL'" in statements:
    print(os.environ.get("STATIONS", "TERMINAL_1").replace(",", "\\n"))
sys.exit(int(os.environ.get("ISQL_STATUS", "0")))
"""


class Backoffice(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        d = pathlib.Path(self.dir.name)
        (d / "isql-fb").write_text(FAKE_ISQL)
        (d / "isql-fb").chmod(0o755)
        (d / "pw").write_text("s3cret\nsecond line\n")
        self.record = d / "record"
        self.env = dict(os.environ, PATH="%s:%s" % (d, os.environ.get("PATH", "")), RECORD=str(self.record),
                        STATION_FB_PASSWORD_FILE=str(d / "pw"), STATION_FB_USER="STATION",
                        STATION_DEMO_DB_DIR="/data")

    def tearDown(self):
        self.dir.cleanup()

    def run_tool(self, *args, **env):
        return subprocess.run([sys.executable, TOOL, *args], env=dict(self.env, **env), capture_output=True,
                              text=True, timeout=60)

    def calls(self):
        if not self.record.exists():
            return []
        return [json.loads(line) for line in self.record.read_text().splitlines()]

    def test_open_menu_leaves_one_row_from_the_back_office(self):
        done = self.run_tool("--db", "mine", "open-menu", "--pin", "0246", "--station", "TERMINAL_3")
        self.assertEqual(done.returncode, 0, done.stderr)
        calls = self.calls()
        self.assertEqual(len(calls), 1)
        call = calls[0]
        self.assertEqual(call["argv"], ["-q", "-b", "127.0.0.1:/data/mine.fdb"])
        self.assertEqual((call["user"], call["password"]), ("STATION", "s3cret"))
        rights = "y" * 46 + "n" + "y" * 4
        self.assertIn("VALUES ('BACKOFFICE_1', 'TERMINAL_3', 'OPEN_MENU_WITH_PIN', '0246', '%s');" % rights,
                      call["sql"])
        self.assertIn("COMMIT;", call["sql"])
        self.assertNotIn("0246", done.stdout + done.stderr, "the PIN is not printed")

    def test_the_only_station_is_the_default(self):
        done = self.run_tool("open-menu", "--pin", "1", "--rights", "n" * 51)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("'TERMINAL_1', 'OPEN_MENU_WITH_PIN', '1', '%s'" % ("n" * 51), self.calls()[-1]["sql"])
        several = self.run_tool("open-menu", "--pin", "1", STATIONS="TERMINAL_1,TERMINAL_2")
        self.assertEqual(several.returncode, 2)
        self.assertIn("--station", several.stderr)

    def test_money_commands_leave_their_rows(self):
        cases = [
            (["payin", "--cents", "2500", "--station", "TERMINAL_3"],
             "VALUES ('BACKOFFICE_1', 'TERMINAL_3', 'PAYIN', 2500, '1002');"),
            (["payin", "--cents", "100", "--money-type", "1009", "--station", "TERMINAL_3"],
             "VALUES ('BACKOFFICE_1', 'TERMINAL_3', 'PAYIN', 100, '1009');"),
            (["payout", "--station", "TERMINAL_3"], "VALUES ('BACKOFFICE_1', 'TERMINAL_3', 'PAYOUT');"),
            (["handpay-confirm", "--station", "TERMINAL_3"], "VALUES ('BACKOFFICE_1', 'TERMINAL_3', 'HANDPAY_CONFIRM');"),
            (["handpay-cancel", "--station", "TERMINAL_3"], "VALUES ('BACKOFFICE_1', 'TERMINAL_3', 'HANDPAY_CANCEL');"),
        ]
        for args, row in cases:
            with self.subTest(args=args):
                done = self.run_tool(*args)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertIn(row, self.calls()[-1]["sql"])
                self.assertIn("COMMIT;", self.calls()[-1]["sql"])

    def test_refusals(self):
        cases = [
            (["payin", "--cents", "0", "--station", "TERMINAL_1"], "--cents"),
            (["payin", "--cents", "-5", "--station", "TERMINAL_1"], "--cents"),
            (["payin", "--cents", "100", "--money-type", "0", "--station", "TERMINAL_1"], "--money-type"),
            (["payout", "--station", "T'1"], "--station"),
            (["open-menu", "--pin", "12a"], "--pin"),
            (["open-menu", "--pin", "1' OR '1"], "--pin"),
            (["open-menu", "--pin", "1", "--rights", "y" * 50], "--rights"),
            (["open-menu", "--pin", "1", "--rights", "y" * 50 + "x"], "--rights"),
            (["open-menu", "--pin", "1", "--station", "T'1"], "--station"),
            (["--db", "../etc/x", "open-menu", "--pin", "1"], "--db"),
        ]
        for args, said in cases:
            with self.subTest(args=args):
                done = self.run_tool(*args)
                self.assertEqual(done.returncode, 2)
                self.assertIn(said, done.stderr)
        self.assertFalse(any("COMMAND_QUEUE" in c["sql"] for c in self.calls()), "nothing was queued")

    def test_a_refusing_database_is_said(self):
        done = self.run_tool("open-menu", "--pin", "1", "--station", "TERMINAL_1", ISQL_STATUS="1")
        self.assertEqual(done.returncode, 1)
        self.assertIn("the database refused", done.stderr)


if __name__ == "__main__":
    unittest.main()
