#!/usr/bin/env python3
"""Our own master controller (the WheelHost) for development and tests.

Answers every XML-RPC method the station calls, on 127.0.0.1 only, runs a scripted round cycle on
its own clock, writes the rows the master owns to the station database (its INSTANCES row and a
GAME_PHASE_DATA row per round with the close-of-bets time and the winning number), and offers a
control interface (a second XML-RPC port) to set items, pause, silence, inject faults, delays and
replies of the wrong type, and to read the log of every call it received.

It never runs a command it is sent: script methods answer canned texts.

See README.md beside this file for the options and the control interface.
"""

import argparse
import base64
import json
import os
import random
import signal
import socketserver
import subprocess
import sys
import threading
import time
import xmlrpc.client
from xmlrpc.server import SimpleXMLRPCRequestHandler, SimpleXMLRPCServer

INT32_MIN = -(2 ** 31)
INT32_MAX = 2 ** 31 - 1
PRIVILEGED = ("SetDateTime", "RunScriptDetach", "RunScript", "RunScriptUbuntu")
DEFAULT_ACCESS_CODE = "p7rw3qzt"

# Seconds each step of a round lasts.
PACES = {
    "fast": {"init": 0.3, "starting": 0.4, "bets_open": 1.5, "closing": 0.4, "reading": 1.0, "finishing": 0.8},
    "demo": {"init": 2.0, "starting": 3.0, "bets_open": 25.0, "closing": 3.0, "reading": 8.0, "finishing": 8.0},
    # Time enough for a mouse on a busy machine, short rounds otherwise (the run command's test).
    "brisk": {"init": 1.0, "starting": 1.0, "bets_open": 12.0, "closing": 1.0, "reading": 2.0, "finishing": 3.0},
}
# Brisk betting with the result held long enough for a station that runs several times slower (a
# sanitizer build on a loaded machine), which polls the round's state seconds apart.
PACES["patient"] = {**PACES["brisk"], "reading": 5.0, "finishing": 6.0}

# The round: (phase code, pace key, share of that key's time). The winning number is reported
# when the finishing phase (40) begins.
ROUND_STEPS = [
    (20, "starting", 1.0),
    (21, "bets_open", 1 / 3),
    (22, "bets_open", 1 / 3),
    (23, "bets_open", 1 / 3),
    (24, "closing", 1.0),
    (30, "reading", 0.5),
    (35, "reading", 0.5),
    (40, "finishing", 1.0),
]

# Parameter shapes the station sends (after an array sent as one parameter is unwrapped):
# a list of type names, or "ints38" / "lists".
METHOD_SHAPES = {
    "GetGameState": None,  # none, or one int 0..3
    "GetCylinderState": [],
    "GetTimestamp": [],
    "GameStart": [], "PauseSA": [], "ResumeSA": [], "RestartGame": [], "ResetSA": [],
    "OpenCylinder": [], "CloseCylinder": [], "StopCylinderDoor": [], "RaiseDrum": [],
    "StartBlow": ["int", "int"], "SetMotorSpeed": ["int", "int"], "SetMotorSpeedRaw": ["int", "int"],
    "SetNextPhase": ["int"], "SetAfterGameFinishState": ["int"], "FinishGame": ["int"], "ReverseSync": ["int"],
    "GenerateStationEvent": ["int", "int"], "SetBetCreditStatus": ["int", "int"],
    "RegisterWinValues": "ints38", "RegisterMultipleWinValues": "lists",
    "SendSMS": ["str"], "SendSMSInfo": ["str"], "SendSMSWarning": ["str"], "SendSMSError": ["str"],
    "SetDateTime": ["int", "int", "int", "int", "int"],
    "RunScriptDetach": ["str"], "RunScript": ["str"], "RunScriptUbuntu": ["str"],
    "IncCounters": ["int", "int"],
    "jBet": ["str", "str", "int"], "jOnOff": ["str", "int"], "jReset": ["str"], "jSetToValue": ["str", "int"],
    "GameContinue": ["int"], "GetDoubleZero": [], "GetVideoStreamURL": [], "GetParam": ["str"], "GetStakes": [],
    "jGamble": ["str", "str", "int", "int"], "PopLogHistory": [],
}


def log(text):
    sys.stderr.write("master-sim: %s\n" % text)
    sys.stderr.flush()


def json_safe(value):
    if isinstance(value, (list, tuple)):
        return [json_safe(v) for v in value]
    if isinstance(value, dict):
        return {str(k): json_safe(v) for k, v in value.items()}
    if isinstance(value, xmlrpc.client.Binary):
        return base64.b64encode(value.data).decode("ascii")
    if isinstance(value, xmlrpc.client.DateTime):
        return str(value)
    return value


def is_int(v):
    return isinstance(v, int) and not isinstance(v, bool)


def sql_text(text):
    return "'" + str(text).replace("'", "''") + "'"


def split64(value):
    """A 64-bit value as the two 32-bit integers the station reads: low (as a signed int) and high."""
    value = int(value) & 0xFFFFFFFFFFFFFFFF
    low = value & 0xFFFFFFFF
    high = value >> 32
    if low > INT32_MAX:
        low -= 2 ** 32
    if high > INT32_MAX:
        high -= 2 ** 32
    return low, high


class Database:
    """Writes the master's rows through isql-fb, on a thread of its own, in order."""

    def __init__(self, connection, user, password):
        self.connection = connection
        self.env = dict(os.environ)
        if user:
            self.env["ISC_USER"] = user
        if password is not None:
            self.env["ISC_PASSWORD"] = password
        self.queue = []
        self.cond = threading.Condition()
        self.busy = False
        self.writes = 0
        self.errors = 0
        self.last_error = ""
        self.thread = threading.Thread(target=self._run, name="db-writer", daemon=True)
        self.thread.start()

    def run_now(self, sql, want_output=False, count_failure=True):
        script = "SET HEADING OFF;\n" + sql.strip() + "\nCOMMIT;\n"
        try:
            proc = subprocess.run(["isql-fb", "-q", "-b", "-ch", "UTF8", self.connection],
                                  input=script, capture_output=True, text=True, env=self.env, timeout=30)
        except (OSError, subprocess.TimeoutExpired) as e:
            self._fail(str(e), count_failure)
            return None
        if proc.returncode != 0:
            self._fail((proc.stderr or proc.stdout).strip(), count_failure)
            return None
        self.writes += 1
        return proc.stdout if want_output else ""

    def _fail(self, text, counted=True):
        if not counted:
            log("database: a batch failed, its statements are tried one by one: " + text)
            return
        self.errors += 1
        self.last_error = text
        log("database: " + text)

    def submit(self, sql):
        with self.cond:
            self.queue.append(sql)
            self.cond.notify_all()

    def wait_idle(self, timeout):
        end = time.time() + timeout
        with self.cond:
            while self.queue or self.busy:
                left = end - time.time()
                if left <= 0:
                    return False
                self.cond.wait(left)
        return True

    def _run(self):
        while True:
            with self.cond:
                while not self.queue:
                    self.cond.wait()
                # What queued up meanwhile goes in one script (one isql-fb start, one commit); a
                # failed script commits nothing, so its statements are then tried one by one.
                batch, self.queue = self.queue, []
                self.busy = True
            if len(batch) == 1 or self.run_now("\n".join(batch), count_failure=False) is None:
                for sql in batch:
                    self.run_now(sql)
            with self.cond:
                self.busy = False
                self.cond.notify_all()


class Master:
    def __init__(self, args):
        self.args = args
        self.lock = threading.RLock()
        self.wake = threading.Condition(self.lock)
        self.pace = dict(PACES[args.pace])
        self.telemetry_at = 0.0
        self.round_lines = []
        self.rotor_rpm = 24.0
        self.ball_rps = 3.0
        self.access_code = os.environ.get("MASTER_SIM_ACCESS_CODE", DEFAULT_ACCESS_CODE)
        self.instance_id = args.id
        self.mac = args.mac
        self.db = Database(args.db, args.db_user, os.environ.get("MASTER_SIM_DB_PASSWORD")) if args.db else None
        # the round
        self.cycle = args.cycle
        self.paused = not args.cycle
        # A pause armed to begin when the round enters this phase (None: none), so that a test holds
        # a round exactly there however slowly it watches the phases go by.
        self.pause_at = None
        self.game_id = 0
        self.phase = 10
        self.phase_detail = -1
        self.win_number = -1
        self.next_win = None
        self.next_win_rounds = 0  # rounds left that report next_win (-1: every round)
        # The game id of the round in which the last reply fault and the last database error window
        # began (0: none yet), for tests that look at that round's rows afterwards.
        self.fault_games = {"reply": 0, "db_error": 0}
        self.step = -1  # index into ROUND_STEPS, -1 before the first round
        self.step_started = time.time()
        self.step_length = self.pace["init"]
        self.time_bar = 100
        self.pause_after_round = False
        self.holding = False  # in a pause or after-game state, until released
        self.after_game_state = 20
        self.double_zero = bool(args.double_zero)
        # what tests set
        self.items = {}
        self.raw_reply = None
        self.cylinder = [0, 255, 0, 0, 0, 0, 0, 0, 0, 0]
        self.faults = {}      # method -> [count, code, message]
        self.delays = {}      # method -> [count, seconds]
        self.responses = {}   # method -> [count, value]
        self.silenced = {"game": None, "clock": None}  # port -> mode or None
        # Malformed "GetGameState" replies: {"items": n, "types": {index: kind}, "polls": count,
        # "from_phase": code, "active": bool}; None when none is armed.
        self.reply_fault = None
        # The master's database error window: {"code": 51.., "seconds": s, "at_phase": code or None,
        # "until": time or None (armed, not started)}; None when none.
        self.db_error = None
        self.silence_lifted = threading.Event()
        self.script_outputs = {}
        self.params = {}
        self.stakes = [{
            "limits": [30, 60, 80, 120, 180, 180, 350, 350, 500, 500, 500],
            "minimals": [1, 1, 1, 1, 2, 2, 3, 3, 4, 4, 4],
            "playboardMin": 0, "playboardMax": 1500, "maxBetsCount": 70, "maxWin": 0,
            "chipValues": [0, 1, 2, 5, 10, 33333],
        }]
        self.log_lines = []
        self.counters = {}
        self.win_values = []
        self.sms = []
        # the call log
        self.calls = []
        self.seq = 0
        self.log_file = open(args.log, "a", encoding="utf-8") if args.log else None
        self.stopping = threading.Event()
        # Jackpot mode: the levels' rows of JACKPOT_PHASE_DATA as last read ({level: (pot cents,
        # reload pot cents, status)}), the lucky level and number of the round, and a scripted list
        # of (level, number) for the next rounds (random when empty).
        self.jackpot_levels = getattr(args, "jackpot", 0) or 0
        self.jackpot_lucky_level = getattr(args, "jackpot_lucky_level", 1) or 0
        self.jackpot_rows = {}
        self.lucky = (0, -1)
        self.lucky_script = []

    # ---- database rows ----------------------------------------------------------------------

    def first_game_id(self):
        if self.args.first_game_id:
            return self.args.first_game_id
        if self.db:
            out = self.db.run_now("SELECT COALESCE(MAX(GAME_ID), 0) FROM GAME_PHASE_DATA;", want_output=True)
            if out:
                for word in out.split():
                    if word.lstrip("-").isdigit():
                        return int(word) + 1
        return 1

    def write_instance(self, status, ip="127.0.0.1", port=None):
        if not self.db:
            return
        port = port if port is not None else self.game_port
        # The camera only when one is given: a row's address set otherwise stays.
        video = sql_text(self.args.video_url) + ", " if self.args.video_url else ""
        self.db.run_now(
            "UPDATE OR INSERT INTO INSTANCES (INSTANCE_ID, INSTANCE_TYPE, INSTANCE_TYPE_NUMBER, INSTANCE_STATUS, "
            "INSTANCE_MAC_ADDRESS, INSTANCE_PHYSICAL_IP, INSTANCE_LISTEN_PORT, INSTANCE_SSH_PORT, "
            "INSTANCE_SUPPORTED_FEATURES, %sINSTANCE_LAST_UPDATE_TIMESTAMP) VALUES (%s, %s, %d, %s, %s, %s, %d, -1, "
            "'RNG', %sCURRENT_TIMESTAMP) MATCHING (INSTANCE_ID);"
            % ("INSTANCE_VIDEO_URL, " if video else "", sql_text(self.instance_id), sql_text(self.args.type),
               self.args.type_number,
               sql_text(status), sql_text(self.mac), sql_text(ip), int(port), video))

    def write_software_version(self):
        """Stores the master's software version as a master does, under its instance id, where the
        station's attendant menu reads it (nothing when --software-version is empty)."""
        if not self.db or not self.args.software_version:
            return
        self.db.run_now(
            "UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_CAPTION, "
            "ATTR_DESCRIPTION) VALUES (%s, 'SOFTWARE_VERSION', %s, 'Software version', "
            "'The version of the master controller software.') MATCHING (CLIENT_IP, ATTR_NAME);"
            % (sql_text(self.instance_id), sql_text(self.args.software_version)))

    def db_round_started(self):
        if self.db:
            self.db.submit(
                "UPDATE OR INSERT INTO GAME_PHASE_DATA (GAME_ID, RNG_ID, RNG_HOST_IP, GAME_PHASE, GAME_START, "
                "GAME_P20_START) VALUES (%d, %s, '127.0.0.1', 20, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP) "
                "MATCHING (GAME_ID);"
                % (self.game_id, sql_text(self.instance_id)))

    def db_bets_closed(self):
        if self.db:
            self.db.submit("UPDATE GAME_PHASE_DATA SET GAME_P30_START = CURRENT_TIMESTAMP, GAME_PHASE = 30 "
                           "WHERE GAME_ID = %d;" % self.game_id)

    def db_win_number(self):
        if self.db:
            self.db.submit("UPDATE GAME_PHASE_DATA SET GAME_WIN_NUM = %d, GAME_PHASE = 40, GAME_P41_START = CURRENT_TIMESTAMP "
                           "WHERE GAME_ID = %d;"
                           % (self.win_number, self.game_id))

    def db_round_ended(self):
        if self.db:
            self.db.submit("UPDATE GAME_PHASE_DATA SET GAME_END = CURRENT_TIMESTAMP WHERE GAME_ID = %d;"
                           % self.game_id)

    # ---- the round cycle ----------------------------------------------------------------------

    def _arm_on_phase(self, code):
        """Starts what a test armed for the round's entering this phase. Caller holds the lock."""
        fault = self.reply_fault
        if fault and not fault["active"] and fault["from_phase"] == code:
            fault["active"] = True
            self.fault_games["reply"] = self.game_id
            self.push_log("Malformed replies from phase %d on" % code)
        window = self.db_error
        if window and window["until"] is None and window["at_phase"] == code:
            self._start_db_error()
        if self.pause_at == code:
            self.pause_at = None
            self.paused = True
            self.push_log("Paused in phase %d" % code)

    def _start_db_error(self):
        """The master loses its database: it reports the error code until the window ends.
        Caller holds the lock."""
        window = self.db_error
        window["until"] = time.time() + window["seconds"]
        window["round_phase"] = self.phase
        self.fault_games["db_error"] = self.game_id
        self.phase = window["code"]
        self.push_log("Database error %d for %.1f s" % (window["code"], window["seconds"]))

    def _end_db_error(self):
        """The database is repaired: a round whose number was not reported yet is dropped (its row
        keeps no number) and the next round starts; otherwise the round goes on. Caller holds the lock."""
        window, self.db_error = self.db_error, None
        self.push_log("Database repaired")
        if window["round_phase"] < 40 and self.step >= 0:
            self.db_round_ended()
            self._enter_step(0)
        else:
            self.phase = window["round_phase"]
            self.step_started = time.time()

    def _enter_step(self, index):
        """Caller holds the lock."""
        now = time.time()
        if index >= len(ROUND_STEPS):
            self.db_round_ended()
            self.push_log("Game %d finished with %d" % (self.game_id, self.win_number))
            if self.after_game_state != 20:
                self.phase = self.after_game_state
                self.holding = True
                self.push_log("After-game state %d" % self.phase)
                return
            if self.pause_after_round:
                self.phase = 0
                self.holding = True
                self.push_log("Paused")
                return
            index = 0
        self.step = index
        code, key, share = ROUND_STEPS[index]
        self.phase = code
        self.step_started = now
        self.step_length = self.pace[key] * share
        if code == 20:
            self.game_id += 1
            self.win_number = -1
            self.time_bar = 100
            self.draw_lucky()
            self.db_round_started()
            self.push_log("Game %d started" % self.game_id)
            self.round_log("Game %d started; wheel %s ready" % (self.game_id, self.instance_id))
        elif code == 21:
            self.round_log("Bets open")
        elif code == 24:
            self.ball_rps = random.uniform(2.8, 3.4)
            self.round_log("No more bets soon; ball launched at %.2f rps" % self.ball_rps)
        elif code == 30:
            self.time_bar = 0
            self.db_bets_closed()
            self.round_log("Bets closed; reading the winning number")
        elif code == 35:
            self.round_log("Ball dropped into a pocket")
        elif code == 40:
            if self.next_win is not None:
                self.win_number = self.next_win
                if self.next_win_rounds > 0:
                    self.next_win_rounds -= 1
                if self.next_win_rounds == 0:
                    self.next_win = None
            else:
                self.win_number = random.randint(0, 37 if self.double_zero else 36)
            self.db_win_number()
            self.push_log("Win number %d" % self.win_number)
            self.round_log("Winning number %d read by the sensor" % self.win_number)
        self._arm_on_phase(code)

    def next_phase(self):
        with self.lock:
            if self.holding:
                self._release()
            else:
                self._enter_step(self.step + 1)
            self.wake.notify_all()
            return self.phase

    def _release(self):
        self.holding = False
        self.after_game_state = 20
        self.pause_after_round = False
        self._enter_step(0)

    def run_cycle(self):
        with self.lock:
            self.step_started = time.time()
        while not self.stopping.is_set():
            with self.lock:
                window = self.db_error
                if window and window["until"] is not None:
                    if time.time() >= window["until"]:
                        self._end_db_error()
                    else:
                        self.wake.wait(min(window["until"] - time.time(), 0.05))
                    continue
                if self.paused or self.holding:
                    self.wake.wait(0.05)
                    self.step_started = time.time() if self.paused else self.step_started
                    continue
                self._round_telemetry()
                left = self.step_started + self.step_length - time.time()
                if left > 0:
                    self.wake.wait(min(left, 0.05))
                    continue
                self._enter_step(self.step + 1)

    # ---- the wheel's own round log (--round-log) ------------------------------------------------

    def round_log(self, text, flush=True):
        """A line of the wheel's log for the current round, as the master writes its own (a LOG row,
        its instance id as the client). The lines are written together at the round's events and
        every ten lines (each write starts an isql-fb), each with the time it was made. Caller holds
        the lock."""
        if not (self.db and self.args.round_log > 0):
            return
        self.round_lines.append((time.time(), self.game_id, text))
        if flush or len(self.round_lines) >= 10:
            # The newest line gets the server's time of the write, the others as much earlier as they
            # were made; never earlier than a line of the round written before (the writes wait in
            # the queue for different times).
            newest = self.round_lines[-1][0]
            wheel = sql_text(self.instance_id)
            self.db.submit("\n".join(
                "INSERT INTO LOG (LOG_ID, LOG_TIME, CLIENT_IP, GAME_ID, LOG_LEVEL, LOG_MESSAGE) VALUES "
                "(GEN_ID(GEN_LOG_ID, 1), MAXVALUE(DATEADD(%d MILLISECOND TO CURRENT_TIMESTAMP), "
                "COALESCE((SELECT MAX(LOG_TIME) FROM LOG WHERE CLIENT_IP = %s AND GAME_ID = %d), "
                "TIMESTAMP '1900-01-01 00:00')), %s, %d, 0, %s);"
                % (-int((newest - made) * 1000), wheel, game, wheel, game, sql_text(line))
                for made, game, line in self.round_lines))
            self.round_lines = []

    def _round_telemetry(self):
        """While bets are open and the ball runs, a line every --round-log seconds: the time bar, the
        rotor and the ball's speed. Caller holds the lock."""
        if not (self.db and self.args.round_log > 0 and 21 <= self.phase <= 35):
            return
        now = time.time()
        if now - self.telemetry_at < self.args.round_log:
            return
        self.telemetry_at = now
        self.rotor_rpm = max(18.0, min(32.0, self.rotor_rpm + random.uniform(-0.3, 0.3)))
        if self.phase <= 23:
            self.round_log("Bets open, time bar %d %%; rotor %.1f rpm" % (self.current_time_bar(), self.rotor_rpm),
                           flush=False)
        else:
            self.ball_rps = max(0.4, self.ball_rps * 0.93)
            self.round_log("Ball %.2f rps, rotor %.1f rpm" % (self.ball_rps, self.rotor_rpm), flush=False)

    def current_time_bar(self):
        if self.phase in (21, 22, 23) and self.step >= 1:
            bets = self.pace["bets_open"]
            spent = sum(ROUND_STEPS[i][2] * bets for i in range(1, self.step))
            spent += min(time.time() - self.step_started, self.step_length)
            return max(0, min(100, int(round(100 * (1 - spent / bets))))) if bets > 0 else 0
        if self.phase == 20:
            return 100
        if self.phase == 24:
            return 0
        return self.time_bar

    # ---- jackpot mode: republishing the jackpot database's levels -------------------------------

    JACKPOT_ITEMS = [  # per level: pot low/high, hidden pot low/high, status text
        (12, 20, 22, 23, 13), (27, 28, 30, 31, 29), (33, 34, 36, 37, 35), (38, 39, 41, 42, 40)]

    def draw_lucky(self):
        """The round's lucky level and number: scripted, else random. Caller holds the lock."""
        if not self.jackpot_levels:
            return
        if self.lucky_script:
            self.lucky = self.lucky_script.pop(0)
        elif self.jackpot_lucky_level:
            self.lucky = (self.jackpot_lucky_level, random.randint(0, 37 if self.double_zero else 36))
        else:
            self.lucky = (0, -1)

    def _jackpot_items(self, items):
        """Caller holds the lock."""
        items[14] = self.lucky[0]
        items[11] = self.lucky[1]
        for level in range(1, min(self.jackpot_levels, 4) + 1):
            row = self.jackpot_rows.get(level)
            pot_lo, pot_hi, hid_lo, hid_hi, text = self.JACKPOT_ITEMS[level - 1]
            if row is None:
                items[text] = "ERROR"
                items[pot_lo], items[pot_hi] = split64(-1)
                items[hid_lo], items[hid_hi] = split64(-1)
                continue
            pot, reload_pot, status = row
            items[pot_lo], items[pot_hi] = split64(pot)
            items[hid_lo], items[hid_hi] = split64(reload_pot)
            items[text] = "WIN" if status == "WON" else status

    def seed_jackpot(self):
        """Creates the levels that are missing (never changes one that exists)."""
        if not (self.db and self.jackpot_levels):
            return
        for level in range(1, min(self.jackpot_levels, 4) + 1):
            self.db.submit(
                "INSERT INTO JACKPOT_SETTINGS (JACKPOT_ID, JACKPOT_NUMBER, SHARE_PERCENT, "
                "RELOAD_SHARE_PERCENT, TRIGGER_VALUE_MONEY) SELECT 'LEVEL%d', %d, 2, 1, 500 FROM RDB$DATABASE "
                "WHERE NOT EXISTS (SELECT 1 FROM JACKPOT_SETTINGS WHERE JACKPOT_ID = 'LEVEL%d');"
                % (level, level, level))
            self.db.submit(
                "INSERT INTO JACKPOT_PHASE_DATA (JACKPOT_ID, POT_VALUE_MONEY) SELECT 'LEVEL%d', 20 "
                "FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM JACKPOT_PHASE_DATA WHERE JACKPOT_ID = "
                "'LEVEL%d');" % (level, level))

    def read_jackpot(self):
        """Reads the levels' rows once (the poller's step)."""
        if not (self.db and self.jackpot_levels):
            return
        ids = ", ".join("'LEVEL%d'" % n for n in range(1, min(self.jackpot_levels, 4) + 1))
        out = self.db.run_now(
            "SELECT JACKPOT_ID, CAST(POT_VALUE_MONEY * 100 AS BIGINT), CAST(RELOAD_POT_VALUE_MONEY * 100 AS BIGINT), "
            "STATUS FROM JACKPOT_PHASE_DATA WHERE JACKPOT_ID IN (%s);" % ids, want_output=True)
        if out is None:
            return
        rows = {}
        for line in out.splitlines():
            words = line.split()
            if len(words) == 4 and words[0].startswith("LEVEL") and words[0][5:].isdigit():
                try:
                    rows[int(words[0][5:])] = (int(words[1]), int(words[2]), words[3])
                except ValueError:
                    continue
        with self.lock:
            self.jackpot_rows = rows

    def run_jackpot(self):
        self.seed_jackpot()
        while not self.stopping.is_set():
            self.read_jackpot()
            self.stopping.wait(0.5)

    def game_state(self):
        with self.lock:
            if self.raw_reply is not None:
                return self.raw_reply
            return self._malformed(self._live_state())

    def _malformed(self, items):
        """The live reply as an armed reply fault changes it (one use per call). Caller holds the lock."""
        fault = self.reply_fault
        if not fault or not fault["active"]:
            return items
        if fault["polls"] > 0:
            fault["polls"] -= 1
            if fault["polls"] == 0:
                self.reply_fault = None
        for index, kind in fault["types"].items():
            value = items[index]
            if kind == "string":
                items[index] = str(value)
            elif kind == "double":
                items[index] = float(value) if is_int(value) else 0.5
            elif kind == "bool":
                items[index] = bool(value)
            elif kind == "array":
                items[index] = [value]
        if fault["items"] is not None:
            items = items[:fault["items"]]
        return items

    def _live_state(self):
        """Caller holds the lock."""
        items = [0] * 45
        items[0] = self.phase
        items[2] = self.game_id
        items[3] = self.win_number
        items[6] = self.current_time_bar()
        items[10] = 1 if self.phase == 40 else 0  # the screenshot flag: the ball rests in its pocket
        items[11] = -1
        for i in (13, 29, 35, 40):
            items[i] = "NO_DATA"
        items[14] = -1
        items[16] = 100
        items[21] = self.phase_detail
        items[24] = items[25] = items[26] = ""
        items[32] = self.after_game_state
        items[43] = []
        if self.jackpot_levels:
            self._jackpot_items(items)
        for index, value in self.items.items():
            items[index] = value
        return items

    # ---- station methods -------------------------------------------------------------------------

    def push_log(self, line):
        with self.lock:
            # The master's stamp: 26 characters before the text ("2026-12-15 18:53:54.123 | ").
            now = time.time()
            stamp = "%s.%03d | " % (time.strftime("%Y-%m-%d %H:%M:%S", time.localtime(now)), int(now * 1000) % 1000)
            self.log_lines.append("%s%s\n" % (stamp, line))
            del self.log_lines[:-500]

    def record(self, port, method, params, access):
        entry = {"seq": 0, "time": time.time(), "port": port, "method": method, "params": json_safe(list(params))}
        if access is not None:
            entry["access"] = access
        with self.lock:
            self.seq += 1
            entry["seq"] = self.seq
            self.calls.append(entry)
            del self.calls[:-100000]
            if self.log_file:
                self.log_file.write(json.dumps(entry) + "\n")
                self.log_file.flush()
        if self.args.verbose:
            log("%s %s %s" % (port, method, json.dumps(entry["params"])))

    def _take(self, table, method):
        """One use of an injected behaviour for method (count -1: every call)."""
        entry = table.get(method)
        if not entry:
            return None
        if entry[0] > 0:
            entry[0] -= 1
            if entry[0] == 0:
                del table[method]
        return entry

    def dispatch(self, port, method, params):
        params = list(params)
        access = None
        if method in PRIVILEGED and len(params) == 1 and isinstance(params[0], list):
            params = params[0]
        if method in PRIVILEGED:
            if params and isinstance(params[-1], str) and params[-1] == self.access_code:
                access = "ok"
                params = params[:-1]
            else:
                access = "wrong" if params and isinstance(params[-1], str) and len(params) > 1 else "missing"
                if access == "wrong":
                    params = params[:-1]
        params = self.normalise(method, params)
        self.record(port, method, params, access)
        with self.lock:
            delay = self._take(self.delays, method)
            fault = self._take(self.faults, method)
            response = self._take(self.responses, method)
        if delay:
            time.sleep(delay[1])
        if fault:
            raise xmlrpc.client.Fault(fault[1], fault[2])
        if port == "clock" and method != "GetTimestamp":
            raise xmlrpc.client.Fault(1, "method %s is not served on the clock port" % method)
        if method not in METHOD_SHAPES:
            raise xmlrpc.client.Fault(1, "unknown method %s" % method)
        if access is not None and access != "ok":
            raise xmlrpc.client.Fault(3, "access denied")
        problem = self.check_shape(method, params)
        if problem:
            raise xmlrpc.client.Fault(2, "%s: %s" % (method, problem))
        if response:
            return response[1]
        return getattr(self, "m_" + method)(*params)

    @staticmethod
    def normalise(method, params):
        """An array may come as one parameter or as separate ones."""
        shape = METHOD_SHAPES.get(method)
        if len(params) == 1 and isinstance(params[0], list):
            if shape == "ints38" or (isinstance(shape, list) and len(shape) != 1):
                return params[0]
            if shape == "lists" and all(isinstance(p, list) for p in params[0]) and params[0]:
                return params[0]
        return params

    @staticmethod
    def check_shape(method, params):
        shape = METHOD_SHAPES.get(method)
        if method == "GetGameState":
            if len(params) == 0 or (len(params) == 1 and is_int(params[0]) and 0 <= params[0] <= 3):
                return None
            return "expected nothing or one integer 0 to 3"
        if shape == "ints38":
            return None if len(params) == 38 and all(is_int(p) for p in params) else "expected 38 integers"
        if shape == "lists":
            ok = params and all(isinstance(p, list) and len(p) == 38 and all(is_int(v) for v in p) for p in params)
            return None if ok else "expected arrays of 38 integers"
        if len(params) != len(shape):
            return "expected %d parameters, got %d" % (len(shape), len(params))
        for value, kind in zip(params, shape):
            if kind == "int" and not is_int(value):
                return "expected an integer, got %r" % (value,)
            if kind == "str" and not isinstance(value, str):
                return "expected a string, got %r" % (value,)
        return None

    def m_GetGameState(self, *flags):
        return self.game_state()

    def m_GetCylinderState(self):
        with self.lock:
            return list(self.cylinder)

    def m_GetTimestamp(self):
        return [0, int(time.time())]

    def _ok(self, *args):
        return [0]

    m_GameStart = m_RestartGame = m_RaiseDrum = m_StopCylinderDoor = _ok
    m_StartBlow = m_SetMotorSpeed = m_SetMotorSpeedRaw = m_SetNextPhase = m_FinishGame = m_ReverseSync = _ok
    m_GenerateStationEvent = m_SetBetCreditStatus = m_RegisterMultipleWinValues = _ok
    m_jBet = m_jOnOff = m_jReset = m_jSetToValue = _ok
    m_RunScriptDetach = _ok

    def m_SetDateTime(self, *args):
        return [0]  # the simulator never sets a clock

    def m_PauseSA(self):
        with self.lock:
            self.pause_after_round = True
        return [0]

    def m_ResumeSA(self):
        with self.lock:
            if self.holding:
                self._release()
            self.pause_after_round = False
            self.wake.notify_all()
        return [0]

    def m_ResetSA(self):
        with self.lock:
            self.holding = False
            self._enter_step(0)
            self.wake.notify_all()
        return [0]

    def m_GameContinue(self, n):
        return self.m_ResumeSA()

    def m_OpenCylinder(self):
        with self.lock:
            self.cylinder[0] |= 16
        return [0]

    def m_CloseCylinder(self):
        with self.lock:
            self.cylinder[0] &= ~16
        return [0]

    def m_SetAfterGameFinishState(self, state):
        with self.lock:
            self.after_game_state = state
        return [0]

    def m_RegisterWinValues(self, *wins):
        with self.lock:
            self.win_values = list(wins)
        return [0]

    def _sms(self, text):
        with self.lock:
            self.sms.append(text)
        return [0]

    m_SendSMS = m_SendSMSInfo = m_SendSMSWarning = m_SendSMSError = _sms

    def m_IncCounters(self, counter, value):
        with self.lock:
            self.counters[str(counter)] = self.counters.get(str(counter), 0) + value
        return [0]

    def m_GetDoubleZero(self):
        return [1 if self.double_zero else 0]

    def m_GetVideoStreamURL(self):
        return ["rtsp://127.0.0.1:8554/wheel", "http://127.0.0.1:8080/wheel.mjpg"]

    def m_GetParam(self, name):
        with self.lock:
            return [self.params.get(name, "")]

    def m_GetStakes(self):
        with self.lock:
            return list(self.stakes)

    def m_jGamble(self, jackpot, client, a, b):
        return [0, "no gamble", 0]

    def _script(self, command):
        # Never run: a canned answer for the command text (or an empty output).
        with self.lock:
            return [0, 0, self.script_outputs.get(command, "")]

    m_RunScript = m_RunScriptUbuntu = _script

    def m_PopLogHistory(self):
        with self.lock:
            lines, self.log_lines = self.log_lines, []
        return lines


class Control:
    """The control interface; every method is also reachable as sim.call(name, json_args)."""

    def __init__(self, master, shutdown):
        self.m = master
        self._shutdown = shutdown

    def status(self):
        m = self.m
        with m.lock:
            return {"game_id": m.game_id, "phase": m.phase, "win_number": m.win_number, "paused": m.paused,
                    "holding": m.holding, "step": m.step, "pace": m.pace, "game_port": m.game_port,
                    "clock_port": m.clock_port, "control_port": m.control_port, "instance_id": m.instance_id,
                    "after_game_state": m.after_game_state, "calls": m.seq,
                    "pause_at": -1 if m.pause_at is None else m.pause_at,
                    # what is armed (XML-RPC has no null: an empty struct when nothing)
                    "reply_fault": json_safe({k: v for k, v in (m.reply_fault or {}).items() if v is not None}),
                    "db_error": json_safe({k: v for k, v in (m.db_error or {}).items() if v is not None}),
                    "fault_games": dict(m.fault_games)}

    def pause(self, at_phase=None):
        """Stops the round cycle now, or arms a pause that begins when the round enters `at_phase`
        (the round goes on until then; "resume" ends the pause, not an armed one)."""
        with self.m.lock:
            if at_phase is None:
                self.m.paused = True
            else:
                self.m.pause_at = int(at_phase)
        return True

    def resume(self):
        with self.m.lock:
            self.m.paused = False
            self.m.step_started = time.time()
            self.m.wake.notify_all()
        return True

    def next_phase(self):
        return self.m.next_phase()

    def set_pace(self, pace):
        with self.m.lock:
            if isinstance(pace, str):
                self.m.pace = dict(PACES[pace])
            else:
                self.m.pace.update({k: float(v) for k, v in pace.items()})
        return self.m.pace

    def set_item(self, index, value):
        index = int(index)
        if not 0 <= index < 45:
            raise ValueError("item index %d is outside 0..44" % index)
        if is_int(value) and not INT32_MIN <= value <= INT32_MAX:
            raise ValueError("item %d: %d does not fit 32 bits; use set_u64" % (index, value))
        with self.m.lock:
            self.m.items[index] = value
        return True

    def set_items(self, items):
        for index, value in items.items():
            self.set_item(int(index), value)
        return True

    def set_u64(self, low_index, high_index, value):
        low, high = split64(value)
        self.set_item(low_index, low)
        self.set_item(high_index, high)
        return [low, high]

    def clear_item(self, index):
        with self.m.lock:
            self.m.items.pop(int(index), None)
        return True

    def clear_items(self):
        with self.m.lock:
            self.m.items.clear()
        return True

    def set_reply(self, reply):
        with self.m.lock:
            self.m.raw_reply = reply
        return True

    def set_phase(self, code, detail=None):
        with self.m.lock:
            self.m.phase = int(code)
            if detail is not None:
                self.m.phase_detail = int(detail)
        return True

    def set_game(self, game_id, win_number=-1):
        with self.m.lock:
            self.m.game_id = int(game_id)
            self.m.win_number = int(win_number)
        return True

    def set_lucky(self, level, number, rounds=1):
        """The jackpot mode's lucky level and number for the next rounds (also the running one)."""
        with self.m.lock:
            self.m.lucky = (int(level), int(number))
            self.m.lucky_script = [(int(level), int(number))] * max(int(rounds) - 1, 0)
        return True

    def jackpot(self):
        """What the jackpot mode publishes: {level: [pot cents, hidden pot cents, status]} and the lucky pair."""
        with self.m.lock:
            return {"levels": {str(k): list(v) for k, v in self.m.jackpot_rows.items()},
                    "lucky": list(self.m.lucky)}

    def set_win_number(self, number, rounds=1):
        """The winning number of the next `rounds` rounds (-1: of every round until set again)."""
        with self.m.lock:
            self.m.next_win = int(number)
            self.m.next_win_rounds = int(rounds)
        return True

    def silence(self, on=True, mode="hang", port="game"):
        if mode not in ("hang", "close"):
            raise ValueError("mode is 'hang' or 'close'")
        ports = ("game", "clock") if port == "both" else (port,)
        with self.m.lock:
            for p in ports:
                self.m.silenced[p] = mode if on else None
            if on:
                self.m.silence_lifted.clear()
            elif not any(self.m.silenced.values()):
                self.m.silence_lifted.set()
        return True

    def fault(self, method, count=1, code=1, message="injected fault"):
        with self.m.lock:
            self.m.faults[method] = [int(count), int(code), str(message)]
        return True

    def delay(self, method, seconds, count=-1):
        with self.m.lock:
            self.m.delays[method] = [int(count), float(seconds)]
        return True

    def respond(self, method, value, count=-1):
        with self.m.lock:
            self.m.responses[method] = [int(count), value]
        return True

    def clear_faults(self):
        with self.m.lock:
            self.m.faults.clear()
            self.m.delays.clear()
            self.m.responses.clear()
            self.m.reply_fault = None
        return True

    def reply_fault(self, items=None, types=None, polls=-1, from_phase=None):
        """Malformed "GetGameState" replies made from the live state, whatever the phase: cut to
        their first `items` items, and/or items sent as another type (`types`: {index: "string",
        "double", "bool" or "array"}). For `polls` replies (-1: until cleared), from now or from the
        round's entering `from_phase`."""
        kinds = {int(k): str(v) for k, v in (types or {}).items()}
        for index, kind in kinds.items():
            if not 0 <= index < 45 or kind not in ("string", "double", "bool", "array"):
                raise ValueError("types: index 0..44 with string, double, bool or array")
        if items is None and not kinds:
            raise ValueError("give items, types or both")
        with self.m.lock:
            self.m.reply_fault = {"items": None if items is None else int(items), "types": kinds,
                                  "polls": int(polls), "from_phase": from_phase,
                                  "active": from_phase is None}
            if from_phase is None:
                self.m.fault_games["reply"] = self.m.game_id
        return True

    def clear_reply_fault(self):
        with self.m.lock:
            self.m.reply_fault = None
        return True

    def db_error(self, seconds, code=51, at_phase=None):
        """The master's database error window: it reports `code` (51 to 53) for `seconds`, from now or
        from the round's entering `at_phase`, its round cycle standing still. Afterwards a round whose
        winning number was not reported yet is dropped (its row keeps no number) and the next round
        starts; a round past its number goes on."""
        code = int(code)
        if not 51 <= code <= 53:
            raise ValueError("a database error code is 51, 52 or 53")
        with self.m.lock:
            self.m.db_error = {"code": code, "seconds": float(seconds), "at_phase": at_phase, "until": None,
                               "round_phase": self.m.phase}
            if at_phase is None:
                self.m._start_db_error()
            self.m.wake.notify_all()
        return True

    def end_db_error(self):
        with self.m.lock:
            if self.m.db_error and self.m.db_error["until"] is not None:
                self.m._end_db_error()
            else:
                self.m.db_error = None
            self.m.wake.notify_all()
        return True

    def set_script_output(self, command, output):
        with self.m.lock:
            self.m.script_outputs[command] = output
        return True

    def set_param(self, name, value):
        with self.m.lock:
            self.m.params[name] = value
        return True

    def set_stakes(self, stakes):
        with self.m.lock:
            self.m.stakes = stakes
        return True

    def set_cylinder(self, items):
        with self.m.lock:
            self.m.cylinder = list(items)
        return True

    def set_double_zero(self, on):
        with self.m.lock:
            self.m.double_zero = bool(on)
        return True

    def push_log(self, line):
        self.m.push_log(line)
        return True

    def calls(self, since=0, method=""):
        with self.m.lock:
            return [c for c in self.m.calls if c["seq"] > since and (not method or c["method"] == method)]

    def calls_rpc(self, since=0, method=""):
        """The calls with their parameters as JSON text, for clients without a JSON reader."""
        out = []
        for c in self.calls(since, method):
            entry = dict(c)
            entry["params"] = json.dumps(c["params"])
            entry.setdefault("access", "")
            out.append(entry)
        return out

    def clear_calls(self):
        with self.m.lock:
            self.m.calls.clear()
        return True

    def counters(self):
        with self.m.lock:
            return dict(self.m.counters)

    def win_values(self):
        with self.m.lock:
            return list(self.m.win_values)

    def sms(self):
        with self.m.lock:
            return list(self.m.sms)

    def set_instance(self, status="ONLINE", ip="127.0.0.1", port=0):
        if not self.m.db:
            raise ValueError("no database given (--db)")
        self.m.write_instance(status, ip, port or self.m.game_port)
        return True

    def db_status(self):
        d = self.m.db
        if not d:
            return {"enabled": False}
        return {"enabled": True, "writes": d.writes, "errors": d.errors, "last_error": d.last_error}

    def wait_db(self, seconds=10):
        return self.m.db.wait_idle(float(seconds)) if self.m.db else True

    def shutdown(self):
        threading.Thread(target=self._shutdown, daemon=True).start()
        return True


class Handler(SimpleXMLRPCRequestHandler):
    protocol_version = "HTTP/1.1"
    rpc_paths = ()  # any path

    def do_POST(self):
        m = self.server.master
        mode = m.silenced.get(self.server.label) if m else None
        if mode == "hang":
            # Read nothing, answer nothing, until the silence ends (or a minute passed).
            m.silence_lifted.wait(60)
            self.close_connection = True
            return
        if mode == "close":
            self.close_connection = True
            return
        super().do_POST()

    def log_message(self, format, *args):
        pass


class Server(socketserver.ThreadingMixIn, SimpleXMLRPCServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, port, label, master):
        self.label = label
        self.master = master
        super().__init__(("127.0.0.1", port), requestHandler=Handler, logRequests=False, allow_none=False,
                         use_builtin_types=False)


class StationDispatch:
    def __init__(self, master, label):
        self.master = master
        self.label = label

    def _dispatch(self, method, params):
        return self.master.dispatch(self.label, method, params)


class ControlDispatch:
    def __init__(self, control):
        self.control = control

    def _dispatch(self, method, params):
        name = method[4:] if method.startswith("sim.") else method
        if name == "call":
            target, args = params[0], json.loads(params[1]) if len(params) > 1 else []
            result = self._run(target, args)
            return json.dumps(json_safe(result))
        return self._run(name, list(params))

    def _run(self, name, args):
        if name.startswith("_") or not hasattr(self.control, name):
            raise xmlrpc.client.Fault(1, "unknown control method %s" % name)
        try:
            if isinstance(args, dict):
                return getattr(self.control, name)(**args)
            return getattr(self.control, name)(*args)
        except xmlrpc.client.Fault:
            raise
        except Exception as e:  # reported to the caller, the simulator keeps running
            raise xmlrpc.client.Fault(2, "%s: %s" % (name, e))


def main():
    parser = argparse.ArgumentParser(description="Master controller simulator (loopback only).")
    parser.add_argument("--port", type=int, default=6600, help="game port (0: a free one)")
    parser.add_argument("--clock-port", type=int, default=6666, help="start-up clock port (0: a free one)")
    parser.add_argument("--control-port", type=int, default=6601, help="control port (0: a free one)")
    parser.add_argument("--pace", choices=sorted(PACES), default="demo")
    parser.add_argument("--list-paces", action="store_true",
                        help="print the names --pace takes, one a line, and end (the run command checks its option so)")
    parser.add_argument("--no-cycle", dest="cycle", action="store_false",
                        help="do not run rounds; phase 10 until a test drives it")
    parser.add_argument("--id", default="WHEEL_1", help="instance id of this wheel")
    parser.add_argument("--mac", default="", help="MAC address of its INSTANCES row")
    parser.add_argument("--type", default="RNG",
                        help="instance type of its INSTANCES row (an installation's wheels are WHEEL)")
    parser.add_argument("--type-number", type=int, default=1)
    parser.add_argument("--video-url", default="",
                        help="the wheel's camera for its INSTANCES row (INSTANCE_VIDEO_URL; empty: none)")
    parser.add_argument("--double-zero", action="store_true")
    parser.add_argument("--first-game-id", type=int, default=0)
    parser.add_argument("--db", default="", help="database to write the master's rows to (host:path)")
    parser.add_argument("--software-version", default="master-sim 1.0",
                        help="the version stored as the master's SOFTWARE_VERSION with --db (empty: none)")
    parser.add_argument("--jackpot", type=int, default=0,
                        help="jackpot mode: republish this many levels (1..4) of the database's JACKPOT_PHASE_DATA")
    parser.add_argument("--jackpot-lucky-level", type=int, default=1,
                        help="the level whose lucky-number game runs each round (0: none)")
    parser.add_argument("--round-log", type=float, default=0.0, metavar="SECONDS",
                        help="with --db: write the wheel's round log to LOG, a telemetry line every SECONDS "
                             "while bets are open and the ball runs (0: none)")
    parser.add_argument("--db-user", default=os.environ.get("ISC_USER", ""),
                        help="database user (the password comes from MASTER_SIM_DB_PASSWORD)")
    parser.add_argument("--log", default="", help="append every call as a JSON line to this file")
    parser.add_argument("--ready-file", default="", help="write the ports as JSON to this file once serving")
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    if args.list_paces:
        print("\n".join(sorted(PACES)))
        return 0

    master = Master(args)
    game = Server(args.port, "game", master)
    clock = Server(args.clock_port, "clock", master)
    control_server = Server(args.control_port, "control", None)
    master.game_port = game.server_address[1]
    master.clock_port = clock.server_address[1]
    master.control_port = control_server.server_address[1]
    if not master.mac:
        master.mac = "02:52:4e:47:%02x:%02x" % (master.game_port >> 8, master.game_port & 255)
    game.register_instance(StationDispatch(master, "game"))
    clock.register_instance(StationDispatch(master, "clock"))

    done = threading.Event()

    def shutdown():
        if done.is_set():
            return
        done.set()
        master.stopping.set()
        master.silence_lifted.set()
        if master.db:
            master.db.wait_idle(10)
            master.write_instance("OFFLINE")
        for s in (game, clock, control_server):
            threading.Thread(target=s.shutdown, daemon=True).start()

    control_server.register_instance(ControlDispatch(Control(master, shutdown)))
    signal.signal(signal.SIGTERM, lambda *a: threading.Thread(target=shutdown, daemon=True).start())
    signal.signal(signal.SIGINT, lambda *a: threading.Thread(target=shutdown, daemon=True).start())

    master.game_id = master.first_game_id() - 1
    if master.db:
        master.write_instance("ONLINE")
        master.write_software_version()
    threads = [threading.Thread(target=s.serve_forever, name=s.label, daemon=True)
               for s in (game, clock, control_server)]
    threads.append(threading.Thread(target=master.run_cycle, name="cycle", daemon=True))
    if master.jackpot_levels and master.db:
        threads.append(threading.Thread(target=master.run_jackpot, name="jackpot", daemon=True))
    for t in threads:
        t.start()

    ready = {"game_port": master.game_port, "clock_port": master.clock_port, "control_port": master.control_port,
             "instance_id": master.instance_id, "mac": master.mac, "pid": os.getpid()}
    if args.ready_file:
        with open(args.ready_file, "w", encoding="utf-8") as f:
            json.dump(ready, f)
    print("MASTER-SIM READY " + json.dumps(ready), flush=True)
    log("serving game port %d, clock port %d, control port %d (%s pace%s)"
        % (master.game_port, master.clock_port, master.control_port, args.pace,
           "" if args.cycle else ", no round cycle"))
    while not done.wait(0.5):
        pass
    for t in threads[:3]:
        t.join(5)
    for s in (game, clock, control_server):
        s.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
