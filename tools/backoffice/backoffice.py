#!/usr/bin/env python3
"""The simulated back office: leaves command rows for the stations in the database's command
queue, as the casino's back-office program "BACKOFFICE_1" does, through isql-fb on loopback only.

    backoffice.py open-menu --pin 2468 [--rights yyy...] [--station TERMINAL_1] [--db NAME]
    backoffice.py payin --cents 10000 [--money-type 1002] [--station TERMINAL_1] [--db NAME]
    backoffice.py payout | handpay-confirm | handpay-cancel [--station TERMINAL_1] [--db NAME]
    backoffice.py settled [--station TERMINAL_1] [--db NAME]

open-menu asks the station for the PIN dialog ("OPEN_MENU_WITH_PIN"): the attendant who types the
PIN on the station gets the operator menu with the rights (51 'y'/'n', one per menu function;
all 'y' but index 46 when not given). The PIN is passed to isql-fb on its standard input, never on
a command line, and is not printed.

payin asks the station to pay in money a cashier took ("PAYIN": the amount in cents, the money
type 1002 cashable attendant money by default); payout asks for a handpay of the player's whole
cash-out amount, confirmed at once ("PAYOUT"); handpay-confirm and handpay-cancel answer a handpay
the station waits in. The station books each money command exactly once, also across a stop;
settled prints how the station settled its money commands, one line each: the command's id, its
name, its amount, then "open" (taken, not booked yet) or the result (0 booked, 1 nothing to book,
negative: refused) with the credits booked.

The database and its login are those of scripts/run.sh: NAME.fdb in STATION_DEMO_DB_DIR
(/var/lib/firebird/3.0/data), the user STATION_FB_USER (STATION) with the first line of
STATION_FB_PASSWORD_FILE (/etc/firebird/3.0/station.password). Exit status 0 when the row was
left, 1 when the database refused, 2 for wrong arguments.
"""
import argparse
import os
import re
import subprocess
import sys

SENDER = "BACKOFFICE_1"
RIGHTS_LENGTH = 51
# Every right but the one at index 46, as a programmed attendant key has by default.
DEFAULT_RIGHTS = "y" * 46 + "n" + "y" * 4
HOST = "127.0.0.1"


def fail(message, status=2):
    print("backoffice: " + message, file=sys.stderr)
    sys.exit(status)


def database(args):
    folder = os.environ.get("STATION_DEMO_DB_DIR", "/var/lib/firebird/3.0/data")
    return "%s:%s/%s.fdb" % (HOST, folder, args.db)


def login():
    user = os.environ.get("STATION_FB_USER", "STATION")
    path = os.environ.get("STATION_FB_PASSWORD_FILE", "/etc/firebird/3.0/station.password")
    try:
        with open(path, encoding="utf-8") as f:
            password = f.readline().strip()
    except OSError as e:
        fail("cannot read the database password from %s: %s" % (path, e.strerror), 1)
    return user, password


def run_sql(args, statements):
    """Runs the statements; returns isql's output. The login travels in the environment."""
    user, password = login()
    env = dict(os.environ, ISC_USER=user, ISC_PASSWORD=password)
    try:
        done = subprocess.run(["isql-fb", "-q", "-b", database(args)], input=statements, env=env,
                              capture_output=True, text=True, timeout=60)
    except (OSError, subprocess.TimeoutExpired) as e:
        fail("isql-fb did not run: %s" % e, 1)
    if done.returncode != 0:
        fail("the database refused: %s" % done.stderr.strip(), 1)
    return done.stdout


def quote(text):
    return "'" + text.replace("'", "''") + "'"


def default_station(args):
    out = run_sql(args, "SET HEADING OFF;\nSELECT INSTANCE_ID FROM INSTANCES WHERE INSTANCE_TYPE = 'TERMINAL';\n")
    stations = [line.strip() for line in out.splitlines() if line.strip()]
    if len(stations) != 1:
        fail("name the station with --station (the database has %d stations)" % len(stations))
    return stations[0]


def open_menu(args):
    if not re.fullmatch(r"[0-9]{1,32}", args.pin):
        fail("--pin wants 1 to 32 digits")
    rights = DEFAULT_RIGHTS if args.rights is None else args.rights
    if not re.fullmatch(r"[yn]{%d}" % RIGHTS_LENGTH, rights):
        fail("--rights wants exactly %d characters 'y' or 'n'" % RIGHTS_LENGTH)
    station = args.station or default_station(args)
    if not re.fullmatch(r"[A-Za-z0-9_]{1,64}", station):
        fail("--station wants an instance id such as TERMINAL_1")
    run_sql(args, "INSERT INTO COMMAND_QUEUE (CMD_FROM, CMD_FOR, CMD_NAME, CMD_PARAM2, CMD_PARAM3)\n"
                  "  VALUES (%s, %s, 'OPEN_MENU_WITH_PIN', %s, %s);\nCOMMIT;\n"
            % (quote(SENDER), quote(station), quote(args.pin), quote(rights)))
    print("backoffice: %s asks %s for the PIN dialog (rights %s)" % (SENDER, station, rights))


def station_of(args):
    station = args.station or default_station(args)
    if not re.fullmatch(r"[A-Za-z0-9_]{1,64}", station):
        fail("--station wants an instance id such as TERMINAL_1")
    return station


def money_command(args):
    station = station_of(args)
    name = args.command.upper().replace("-", "_")
    if args.command == "payin":
        if args.cents <= 0:
            fail("--cents wants a positive amount")
        if not 1 <= args.money_type <= 99999:
            fail("--money-type wants a money type such as 1002")
        run_sql(args, "INSERT INTO COMMAND_QUEUE (CMD_FROM, CMD_FOR, CMD_NAME, CMD_PARAM1, CMD_PARAM2)\n"
                      "  VALUES (%s, %s, 'PAYIN', %d, '%d');\nCOMMIT;\n"
                % (quote(SENDER), quote(station), args.cents, args.money_type))
        print("backoffice: %s asks %s to pay in %d cents (money type %d)"
              % (SENDER, station, args.cents, args.money_type))
        return
    run_sql(args, "INSERT INTO COMMAND_QUEUE (CMD_FROM, CMD_FOR, CMD_NAME)\n  VALUES (%s, %s, '%s');\nCOMMIT;\n"
            % (quote(SENDER), quote(station), name))
    print("backoffice: %s sends %s to %s" % (SENDER, name, station))


def settled(args):
    station = station_of(args)
    out = run_sql(args, "SET HEADING OFF;\n"
                        "SELECT Q.CMD_ID, Q.CMD_NAME, COALESCE(Q.CMD_PARAM1, 0), E.SETTLED, E.SETTLE_RESULT,\n"
                        "       E.SETTLE_CREDITS FROM COMMAND_EXECUTIONS E JOIN COMMAND_QUEUE Q ON Q.CMD_ID = E.CMD_ID\n"
                        "  WHERE E.CLIENT_IP = %s AND E.SETTLED IS NOT NULL ORDER BY Q.CMD_ID;\n" % quote(station))
    for line in out.splitlines():
        fields = line.split()
        if len(fields) != 6:
            continue
        ident, name, amount, done, result, credits = fields
        state = "open" if done == "0" else "%s %s" % (result, credits)
        print("%s %s %s %s" % (ident, name, amount, state))


def main(argv):
    parser = argparse.ArgumentParser(prog="backoffice.py", description="The simulated back office.")
    parser.add_argument("--db", default="station_demo", help="the database NAME.fdb (as run.sh --db)")
    commands = parser.add_subparsers(dest="command", required=True)
    menu = commands.add_parser("open-menu", help="ask a station for the PIN dialog of the operator menu")
    menu.add_argument("--pin", required=True, help="the PIN the attendant types (digits)")
    menu.add_argument("--rights", help="51 'y'/'n', one per menu function (default: all but index 46)")
    menu.add_argument("--station", help="the station's instance id (default: the database's only station)")
    payin = commands.add_parser("payin", help="ask a station to pay in money a cashier took")
    payin.add_argument("--cents", type=int, required=True, help="the amount in cents")
    payin.add_argument("--money-type", type=int, default=1002, help="the money type (default 1002)")
    payin.add_argument("--station", help="the station's instance id (default: the database's only station)")
    for name, text in (("payout", "ask a station to pay the player's credit out by handpay"),
                       ("handpay-confirm", "confirm the handpay a station waits in"),
                       ("handpay-cancel", "cancel the handpay a station waits in"),
                       ("settled", "how the station settled its money commands")):
        sub = commands.add_parser(name, help=text)
        sub.add_argument("--station", help="the station's instance id (default: the database's only station)")
    args = parser.parse_args(argv)
    if not re.fullmatch(r"[A-Za-z0-9_-]{1,63}", args.db):
        fail("--db wants a plain name (letters, digits, _ and -)")
    if args.command == "open-menu":
        open_menu(args)
    elif args.command == "settled":
        settled(args)
    else:
        money_command(args)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
