#!/usr/bin/env bash
# Installs what is missing, builds, starts the local installation and runs the station.
#
#   bash scripts/run.sh [options]
#     --fresh          create the demo database anew
#     --kiosk          the station runs in kiosk mode (bets ordered as tickets)
#     --no-credit      no demo pay-in: the station stays empty (the screen saver comes after 30 s)
#     --layout KEY     the player layout ("TERMINAL_FLAVOUR", default KORVA): KORVA, OSKEL, MARLET
#                      and the other keys of the station (an unknown key is refused with the list)
#     --db NAME        the demo database NAME.fdb in the database server's data folder
#                      (default station_demo)
#     --run-dir DIR    the station's working folder with its logs (default run/ of the checkout)
#     --rounds N       end the station after N settled rounds, 1 or more (default: it runs until
#                      Escape)
#     --pace NAME      the master simulator's pace: demo (the default, 25 s to bet), brisk
#                      (12 s to bet, short rounds), patient (brisk, the result held longer) or fast
#     --wheels N       1 (the default) or 2 simulated wheels; with 2 the player chooses the wheel
#     --io-board KIND  the I/O board device-sim plays and the database names, stored each run:
#                      cntswbat (counters/switches board beside the Velto coin board) or brexav6
#                      (the BrexaV6 board: coins, hoppers, doors, counters; no Velto board).
#                      Without it the database keeps its own choice (cntswbat at first)
#     --bill KIND      the bill validator device-sim plays and "BILL_ACC_TYPE" names, each run:
#                      id003 (the default, set once per database), ict, mei, bscp or ssp
#     --build-dir DIR  the build tree (default build/, or $STATION_RUN_BUILD)
#     --no-build       use the built tree as it is: nothing is installed or built
#     --no-sas         leave the casino host link out (no sas-host; the station's SAS is off)
#     --cashout KIND   how the player's cash-out is paid, stored each run: hopper (the coin board's
#                      hoppers, then the host by AFT) or ticket (the hoppers left out: the station
#                      pays by ticket on device-sim's printer under system validation, sas-host
#                      giving each ticket its number). Without it the database keeps its own choice
#                      (the hoppers at first)
#     --sas-answer-wait MS  how long sas-host waits for the station's answer to a poll (default
#                      100; 10..10000): more on a machine too busy to answer a poll in time
#     --db-port PORT   the station reaches the database server at 127.0.0.1:PORT (default 3050, the
#                      server's own): a forwarder there can take the database away from the
#                      station alone (run.sh's own statements still go to the server)
#     -h, --help       this text
#
#   bash scripts/run.sh --restart-master [--run-dir DIR]
#     while a run plays in DIR (default run/): its master simulator of WHEEL_1 stops and starts again
#     on the same ports (those of DIR/master.ready), as a master restarted in a fault drill; the
#     station sees its master gone and back
#
# Every option is checked before anything is written or started: a bad one ends run.sh with
# status 2 and leaves the machine as it was.
#
# Started here: the Firebird server (left running, as the tests use it too); and, stopped again by
# their pids when the station ends, our camera simulator (the wheels' video), our master simulator
# (one per wheel), our device simulator (printer, bill validator, coin board and I/O board on pty
# pairs) and, without a display, Xvfb with a window manager and a
# VNC view of it on 127.0.0.1 (the port is printed). Nothing listens beyond loopback.
# Once the station says it takes money, the back office pays the demo credit of 100.00 in, once per
# database.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

log() { echo "run.sh: $*" >&2; }
usage() { sed -n '2,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$0"; }
fail_usage() { log "$*"; log "see bash scripts/run.sh --help"; exit 2; }

# ---- options ---------------------------------------------------------------------------------
fresh=0
kiosk=0
no_credit=0
db_name=station_demo
run="$root/run"
rounds=""
rounds_given=0
pace=demo
layout=KORVA
wheels=1
io_board=""
build="${STATION_RUN_BUILD:-build}"
build_tree=1
sas=1
bill=""
cashout=""
sas_answer_wait=100
db_port=3050
restart_request=0
given=()

# An option with a value takes it as the next word or after "=": --db NAME, --db=NAME. A value
# that starts with "--" is an option the value was left out before (--db --kiosk), never a value.
inline=0
flag_only() { [ "$inline" -eq 0 ] || fail_usage "$opt takes no value"; }
needs_value() {
  [ $# -gt 0 ] || fail_usage "$opt needs a value"
  [[ "$1" != --* ]] || fail_usage "$opt needs a value, not the option $1"
}
while [ $# -gt 0 ]; do
  opt="$1"; shift
  inline=0
  if [[ "$opt" == --*=* ]]; then set -- "${opt#*=}" "$@"; opt="${opt%%=*}"; inline=1; fi
  given+=("$opt")
  case "$opt" in
    --fresh) flag_only; fresh=1 ;;
    --kiosk) flag_only; kiosk=1 ;;
    --no-credit) flag_only; no_credit=1 ;;
    --no-build) flag_only; build_tree=0 ;;
    --no-sas) flag_only; sas=0 ;;
    --db) needs_value "$@"; db_name="$1"; shift ;;
    --run-dir) needs_value "$@"; run="$1"; shift ;;
    --rounds) needs_value "$@"; rounds="$1"; rounds_given=1; shift ;;
    --pace) needs_value "$@"; pace="$1"; shift ;;
    --sas-answer-wait) needs_value "$@"; sas_answer_wait="$1"; shift
      [[ "$sas_answer_wait" =~ ^[0-9]{2,5}$ ]] && [ "$((10#$sas_answer_wait))" -ge 10 ] && [ "$((10#$sas_answer_wait))" -le 10000 ] \
        || fail_usage "--sas-answer-wait takes 10..10000 (ms)" ;;
    --db-port) needs_value "$@"; db_port="$1"; shift
      [[ "$db_port" =~ ^[0-9]{1,5}$ ]] && [ "$((10#$db_port))" -ge 1 ] && [ "$((10#$db_port))" -le 65535 ] \
        || fail_usage "--db-port takes a port number (1..65535)" ;;
    --layout) needs_value "$@"; layout="$1"; shift ;;
    --wheels) needs_value "$@"; wheels="$1"; shift ;;
    --io-board) needs_value "$@"; io_board="$1"; shift ;;
    --bill) needs_value "$@"; bill="$1"; shift ;;
    --cashout) needs_value "$@"; cashout="$1"; shift ;;
    --build-dir) needs_value "$@"; build="$1"; shift ;;
    --restart-master) flag_only; restart_request=1 ;;
    -h|--help) usage; exit 0 ;;
    *) fail_usage "unknown option $opt" ;;
  esac
done
# ---- a restart of the running demo's master -----------------------------------------------------
# Asks the run.sh that plays in the run folder (its pid in run.pid) to restart its master simulator
# (SIGUSR1), and waits until the new one wrote its ready file.
if [ $restart_request -eq 1 ]; then
  for opt in "${given[@]}"; do
    case "$opt" in --restart-master|--run-dir) ;; *) fail_usage "--restart-master takes --run-dir only: $opt" ;; esac
  done
  run_pid="$(cat "$run/run.pid" 2>/dev/null || true)"
  if ! [[ "$run_pid" =~ ^[0-9]+$ ]] || ! tr '\0' ' ' <"/proc/$run_pid/cmdline" 2>/dev/null | grep -q 'run\.sh'; then
    log "no run plays in $run (no run.sh's pid in $run/run.pid)"
    exit 1
  fi
  ready_pid() { sed -n 's/.*"pid": *\([0-9]*\).*/\1/p' "$run/master.ready" 2>/dev/null || true; }
  before="$(ready_pid)"
  kill -USR1 "$run_pid"
  for ((n = 0; n < 600; n++)); do
    now="$(ready_pid)"
    if [ -n "$now" ] && [ "$now" != "$before" ]; then
      log "the master simulator of WHEEL_1 was restarted: $(cat "$run/master.ready")"
      exit 0
    fi
    sleep 0.1
  done
  log "gave up waiting for the master simulator's restart after 60 s (see $run/log/master-sim.out)"
  exit 1
fi

# ---- every option checked before anything is written or started ------------------------------
# Debian's interpreter (scripts/packages.txt): a python3 found first on the path may be a wrapper
# that takes seconds to start.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
# The database name becomes a file name on the server: a plain name, never a path, and short
# enough for the server's file names (the reason said before the characters, which a long name
# may have right).
[ "${#db_name}" -le 63 ] || fail_usage "--db wants a name of at most 63 characters, not ${#db_name}: ${db_name:0:20}..."
[[ "$db_name" =~ ^[A-Za-z0-9_-]{1,63}$ ]] || fail_usage "--db wants a plain name (letters, digits, _ and -): $db_name"
# A run of no rounds would run until Escape, as a run without --rounds does: said, not taken.
if [ $rounds_given -eq 1 ]; then
  [[ "$rounds" =~ ^[0-9]{1,6}$ ]] || fail_usage "--rounds wants a number of rounds: $rounds"
  rounds=$((10#$rounds))
  [ "$rounds" -ge 1 ] || fail_usage "--rounds wants 1 round or more (without it the station runs until Escape): $rounds"
fi
# A display of one's own must open: the station would otherwise start and play with nothing to
# see. Asked of the X library itself (the station's SDL uses it), bounded: an unreachable
# display's connection can hang.
if [ -n "${DISPLAY:-}" ]; then
  display_said="$(timeout 10 "$python" -c '
import ctypes, ctypes.util, sys
name = ctypes.util.find_library("X11") or "libX11.so.6"
try:
    x11 = ctypes.CDLL(name)
except OSError:
    print("the X library (libX11) is not installed"); sys.exit(1)
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
d = x11.XOpenDisplay(None)
if not d:
    print("no X server answers there, or it refuses us"); sys.exit(1)
x11.XCloseDisplay(d)
' 2>&1)" || fail_usage "DISPLAY=$DISPLAY cannot be opened (${display_said:-no answer within 10 s}): leave DISPLAY out (unset DISPLAY) for a display of run.sh's own, or name one that opens"
fi
# The paces are the master simulator's own.
paces="$("$python" tools/master-sim/master_sim.py --list-paces 2>/dev/null)" \
  || { log "the master simulator does not start ($python tools/master-sim/master_sim.py)"; exit 1; }
[[ "$pace" =~ ^[a-z]{1,20}$ ]] && grep -qxF "$pace" <<<"$paces" \
  || fail_usage "--pace wants one of the master simulator's paces ($(echo $paces)): $pace"
# The layout key is only looked up in a list of keys: the build's (layouts/keys.txt), or before a
# build the station's own table (src/terminal/app/FlavourTable.cpp, which the build's list is made
# from). The folders linked below are that list's names, never the typed text.
[[ "$layout" =~ ^[A-Za-z0-9_]{1,20}$ ]] || fail_usage "--layout wants a layout key (letters and digits): $layout"
[[ "$wheels" =~ ^[12]$ ]] || fail_usage "--wheels wants 1 or 2: $wheels"
[[ "$io_board" =~ ^(|cntswbat|brexav6)$ ]] || fail_usage "--io-board wants cntswbat or brexav6: $io_board"
[[ "$cashout" =~ ^(|hopper|ticket)$ ]] || fail_usage "--cashout wants hopper or ticket: $cashout"
[ "$cashout" != ticket ] || [ "$sas" -eq 1 ] || fail_usage "--cashout ticket needs the casino host (leave out --no-sas)"
# The validator's kind and its "BILL_ACC_TYPE" (0x41000 ID003, 0x48000 ICT, 0x44000 MEI,
# 0x1040000 BSCP, 0x42000 SSP).
case "$bill" in
  "") bill_kind=id003 bill_type=266240 bill_once=1 ;;
  id003) bill_kind=id003 bill_type=266240 bill_once=0 ;;
  ict) bill_kind=ict bill_type=294912 bill_once=0 ;;
  mei) bill_kind=mei bill_type=278528 bill_once=0 ;;
  bscp) bill_kind=bscp bill_type=17039360 bill_once=0 ;;
  ssp) bill_kind=ssp bill_type=270336 bill_once=0 ;;
  *) fail_usage "--bill wants id003, ict, mei, bscp or ssp: $bill" ;;
esac
case "$build" in /*) ;; *) build="$root/$build" ;; esac
station_program="$build/src/terminal/program/station"
scramble_program="$build/tools/scramble/station_scramble"
device_sim_program="$build/tools/device-sim/device-sim"
sas_host_program="$build/tools/sas-host/sas-host"
resources="$build/resources"
layout_keys="$resources/layouts/keys.txt"
# What a run needs of the build: checked before anything when nothing is built.
need_build() {
  local f needed=("$station_program" "$scramble_program" "$device_sim_program" "$resources/.generated" "$layout_keys")
  [ "$sas" -eq 0 ] || needed+=("$sas_host_program")
  for f in "${needed[@]}"; do
    [ -e "$f" ] || { log "$f is missing: build the tree first (bash scripts/run.sh without --no-build)"; exit 1; }
  done
}
if [ $build_tree -eq 1 ]; then
  known_layouts="$(sed -n 's/^ *{"\([A-Za-z0-9_]*\)", [0-9][0-9]*, .*/\1/p' src/terminal/app/FlavourTable.cpp)"
else
  need_build
  known_layouts="$(awk '{ print $1 }' "$layout_keys")"
fi
grep -qxF "$layout" <<<"$known_layouts" \
  || fail_usage "unknown layout $layout; the layouts: $(echo $known_layouts)"

# ---- the build -------------------------------------------------------------------------------
mkdir -p "$run"
run="$(cd "$run" && pwd)"
if [ $build_tree -eq 1 ]; then
  bash scripts/install-deps.sh
fi
# shellcheck source=env.sh
. scripts/env.sh
if [ $build_tree -eq 1 ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "$(nproc)" --target station station_assets station_scramble device_sim sas_host
  need_build
  log "the build is ready ($build)"
else
  log "the build was skipped (--no-build): $build is used as it is"
fi

# The layout's row of the build's list: its key, the folder under the working folder and the image
# folder the station reads there.
read -r layout_key layout_dir layout_images layout_size < <(awk -v k="$layout" '$1 == k { print $1, $2, $3, $4; exit }' "$layout_keys") || true
[ -n "${layout_key:-}" ] || { log "$layout_keys has no row for $layout: build the tree again"; exit 1; }
for name in "$layout_dir" "$layout_images"; do
  [[ "$name" =~ ^[A-Za-z0-9_]{1,40}$ ]] || { log "$layout_keys names an unusable folder: $name"; exit 1; }
done
# The layout's own screen size: a display of our own is made that size, so the station's window
# shows the layout unscaled and a click lands where it is drawn (the station scales its frame to a
# larger display, but without a cabinet's touch screen nothing maps the mouse back).
if ! [[ "${layout_size:-}" =~ ^[0-9]{3,4}x[0-9]{3,4}$ ]]; then
  log "$layout_keys gives no screen size for $layout_key; the display is made 1920x1080"
  layout_size=1920x1080
fi

mkdir -p "$run/log" "$run/old_games" "$run/scripts" "$run/station/$layout_dir"
: > "$run/log/run.pids"
# Where `run.sh --restart-master` finds this run; its SIGUSR1 asks for the master's restart, which
# the main loop carries out while the station runs.
echo $$ > "$run/run.pid"
master_restart=0
trap 'master_restart=1' USR1

# ---- what the run started, stopped again at the end ----------------------------------------
# Every process started here is noted (pid and name, also in run/log/run.pids) and stopped by its
# pid when the run ends, however it ends: the station first (it closes in order), then the others
# in the reverse order of their start. Each is started in a session of its own (setsid), so that a
# Ctrl-C at the terminal reaches run.sh alone: the display, the simulators and the devices must
# outlast the station's orderly close (Xvfb would end at once, taking the station's window with it).
started=()
declare -A reaped=()
station_pid=""
track() {
  started+=("$1 $2")
  echo "$1 $2" >> "$run/log/run.pids"
}
# A process of ours that has not ended (an ended child stays a zombie until it is waited for).
alive() {
  local stat
  { read -r stat < "/proc/$1/stat"; } 2>/dev/null || return 1
  stat="${stat##*) }"
  [ "${stat%% *}" != Z ]
}
# stop_process PID NAME SECONDS: TERM, and KILL when it has not ended within SECONDS; its status.
# A process already waited for is left alone (its pid may belong to another process by now).
stop_process() {
  local pid="$1" name="$2" bound="$3" n
  [ -z "${reaped[$pid]:-}" ] || return 0
  reaped[$pid]=1
  if alive "$pid"; then
    kill -TERM "$pid" 2>/dev/null || true
    for ((n = 0; n < bound * 10; n++)); do alive "$pid" || break; sleep 0.1; done
    if alive "$pid"; then
      log "$name (pid $pid) did not end within $bound s of its stop: killed"
      kill -KILL "$pid" 2>/dev/null || true
    fi
  fi
  # In the cleanup (a trap that may have cut a wait short) bash can lose track of a child it
  # reaped meanwhile, and a wait for it would never return: there only a child still to be
  # reaped is waited for.
  [ "$cleaning" -eq 0 ] || [ -e "/proc/$pid" ] || return 0
  wait "$pid" 2>/dev/null
}
# await_process PID NAME SECONDS: its status once it ended by itself, or stopped after SECONDS.
await_process() {
  local n
  for ((n = 0; n < $3 * 10; n++)); do alive "$1" || break; sleep 0.1; done
  alive "$1" && log "$2 (pid $1) did not end within $3 s"
  stop_process "$@"
}
cleaning=0
cleanup() {
  local status=$? i
  trap '' INT TERM
  cleaning=1
  if [ -n "$station_pid" ]; then
    stop_process "$station_pid" "the station" 30 || true
    # The watcher passes the station's last lines on (its close) and ends with its output.
    [ -z "${watcher:-}" ] || await_process "$watcher" "the station's watcher" 5 || true
  fi
  for ((i = ${#started[@]} - 1; i >= 0; i--)); do
    stop_process "${started[$i]%% *}" "${started[$i]#* }" 10 || true
  done
  rm -f "$run/.station.fifo" "$run/.xvfb.fifo"
  [ "$(cat "$run/run.pid" 2>/dev/null)" != "$$" ] || rm -f "$run/run.pid"
  exit $status
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# wait_until SECONDS WHAT PID TEST...: runs TEST every 0.1 s until it holds; fails with a message
# naming WHAT when SECONDS pass or the process PID ended first.
wait_until() {
  local bound="$1" what="$2" pid="$3" n
  shift 3
  for ((n = 0; n < bound * 10; n++)); do
    "$@" && return 0
    alive "$pid" || { log "gave up waiting for $what: its process ended"; return 1; }
    sleep 0.1
  done
  "$@" && return 0
  log "gave up waiting for $what after $bound s"
  return 1
}

# ---- database --------------------------------------------------------------------------------
bash scripts/firebird.sh start
db_dir="${STATION_DEMO_DB_DIR:-/var/lib/firebird/3.0/data}"
db="$db_dir/$db_name.fdb"
pwfile="${STATION_FB_PASSWORD_FILE:-/etc/firebird/3.0/station.password}"
db_user="${STATION_FB_USER:-STATION}"
db_password="$(head -n1 "$pwfile")"

# Statements on standard input against the demo database; the login travels in the environment,
# never on a command line.
db_sql() { ISC_USER="$db_user" ISC_PASSWORD="$db_password" isql-fb -q -b "127.0.0.1:$db"; }

# The installation's settings of this station and its neighbours: the wheel the station plays on,
# the currency and a back-office program that may send commands (the player layout is the run's).
seed_demo_database() {
  db_sql <<'SQL'
UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_CAPTION, ATTR_DESCRIPTION)
  VALUES ('GLOBAL', 'RNG_SERVER', 'WHEEL_1', 'RNG server', 'The wheel the stations play on.')
  MATCHING (CLIENT_IP, ATTR_NAME);
UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_CAPTION, ATTR_DESCRIPTION)
  VALUES ('WHEEL_1', 'SERIAL_NUMBER', 'DEMO-WHEEL', 'Serial Number', 'The wheel''s serial number.')
  MATCHING (CLIENT_IP, ATTR_NAME);
UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_CAPTION, ATTR_DESCRIPTION)
  VALUES ('GLOBAL', 'ACCOUNTING_CURRENCY', 'EUR', 'Accounting currency', 'The currency the casino accounts in.')
  MATCHING (CLIENT_IP, ATTR_NAME);
UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_CAPTION, ATTR_DESCRIPTION)
  VALUES ('GLOBAL', 'BILL_CREDIT_TO_CURRENCY', '100', 'Conversion To Money',
          'Credits for BILL_CURRENCY_TO_CREDIT money (denominator of the denomination)')
  MATCHING (CLIENT_IP, ATTR_NAME);
-- The player's denomination chooser: three denominations, offered when the player arrives with
-- credit (not stepped while playing); two jackpot levels for the kiosk tickets' fees.
UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_CAPTION, ATTR_DESCRIPTION)
  VALUES ('GLOBAL', 'DENOMINATION_MODE', '1', 'DenominationMode', '0-Single, 1-MultiDenomination, 2-Stakes')
  MATCHING (CLIENT_IP, ATTR_NAME);
UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_CAPTION, ATTR_DESCRIPTION)
  VALUES ('GLOBAL', 'VIRTUAL_CREDIT_COEFF_1', '1', 'VirtualCreditCoefficient1',
          'The coefficient, which multiplied the basic credit for first denomination.') MATCHING (CLIENT_IP, ATTR_NAME);
UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_CAPTION, ATTR_DESCRIPTION)
  VALUES ('GLOBAL', 'VIRTUAL_CREDIT_COEFF_2', '2', 'VirtualCreditCoefficient2',
          'The coefficient, which multiplied the basic credit for second denomination.') MATCHING (CLIENT_IP, ATTR_NAME);
UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_CAPTION, ATTR_DESCRIPTION)
  VALUES ('GLOBAL', 'VIRTUAL_CREDIT_COEFF_3', '5', 'VirtualCreditCoefficient3',
          'The coefficient, which multiplied the basic credit for third denomination.') MATCHING (CLIENT_IP, ATTR_NAME);
UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_CAPTION, ATTR_DESCRIPTION)
  VALUES ('GLOBAL', 'ALLOW_DENOMINATION_SELECT_WHILE_PLAYING', '0', 'AllowDenominationSelectWhilePlaying',
          'Can player change  denomination(vitual credit coefficient) in the game (0=false, 1=true).')
  MATCHING (CLIENT_IP, ATTR_NAME);
UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_CAPTION, ATTR_DESCRIPTION)
  VALUES ('GLOBAL', 'JACKPOT_ENABLE', '2', 'Jackpot enable', 'The jackpot levels in use.')
  MATCHING (CLIENT_IP, ATTR_NAME);
-- The player's CASH OUT pays everything out at once (no confirmation panel).
UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_CAPTION, ATTR_DESCRIPTION)
  VALUES ('GLOBAL', 'PAYOUT_BUTTON_DISABLED', '2', 'Is Payout(inPlayerGUI) Disabled',
          'Is the payout button disabled. 0-ON with confirmation, 1-OFF, 2-ON without confirmation.')
  MATCHING (CLIENT_IP, ATTR_NAME);
-- The attendant menu's PayIN: an attendant may book money in by hand.
UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_CAPTION, ATTR_DESCRIPTION)
  VALUES ('GLOBAL', 'ALLOW_PAYIN_BY_ATTENDANT', '1', 'Allow Payin By Attendant',
          'Allow attendant payin with the key, regardless of the key priority.')
  MATCHING (CLIENT_IP, ATTR_NAME);
-- The two jackpot levels the master simulator's jackpot mode republishes: level 1 a lucky-number level
-- (5 cents on the lucky number win it), level 2 a random one.
UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_CAPTION, ATTR_DESCRIPTION)
  VALUES ('GLOBAL', 'JACKPOT_AVAILABLE', '2', 'Jackpot Available', 'Factory setting. Possible values: 0,1,2,3,4')
  MATCHING (CLIENT_IP, ATTR_NAME);
UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_CAPTION, ATTR_DESCRIPTION)
  VALUES ('GLOBAL', 'J_LEVEL1_MODE', '1', 'LEVEL1 Jackpot Mode', 'Jackpot mode. Random=0, Lucky number=1, Mystery=2')
  MATCHING (CLIENT_IP, ATTR_NAME);
UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_CAPTION, ATTR_DESCRIPTION)
  VALUES ('GLOBAL', 'J_LEVEL1_MIN_BET_CENTS', '5', 'LEVEL1 Jackpot Treshold[credits]',
          'Treshold in base account credits, that the player must bet on a winnumber to win the jackpot.')
  MATCHING (CLIENT_IP, ATTR_NAME);
UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_CAPTION, ATTR_DESCRIPTION)
  VALUES ('GLOBAL', 'J_LEVEL2_MODE', '0', 'LEVEL2 Jackpot Mode', 'Jackpot mode. Random=0, Lucky number=1, Mystery=2')
  MATCHING (CLIENT_IP, ATTR_NAME);
UPDATE OR INSERT INTO INSTANCES (INSTANCE_ID, INSTANCE_TYPE, INSTANCE_TYPE_NUMBER, INSTANCE_STATUS,
    INSTANCE_MAC_ADDRESS, INSTANCE_PHYSICAL_IP, INSTANCE_LISTEN_PORT, INSTANCE_SSH_PORT, INSTANCE_SUPPORTED_FEATURES)
  VALUES ('BACKOFFICE_1', 'BACKOFFICE', 1, 'ONLINE', '02:00:00:00:00:b0', '127.0.0.1', -1, -1, 'BACKOFFICE;')
  MATCHING (INSTANCE_ID);
COMMIT;
SQL
}

# The money the simulated devices take, each unit credited exactly its channel's value (one
# currency unit is 100 credits): notes of 5, 10 and 20 on bill channels 1 to 3, coins of 0.20,
# 0.50, 1.00 and 2.00 on coin channels 3 to 6; every other channel rejects (no row, inhibited on
# the device). The channel values are the stations' settings (global), and the conversion rows
# are written from them as the machine and coins setup write them.
seed_demo_money() {
  db_sql <<'SQL'
DELETE FROM MONETARY_CONVERSION WHERE MON_C_ID BETWEEN 2000 AND 3999;
UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_CAPTION)
  VALUES ('GLOBAL', 'BILL_1_VALUE', '5', 'Bill1Value') MATCHING (CLIENT_IP, ATTR_NAME);
UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_CAPTION)
  VALUES ('GLOBAL', 'BILL_2_VALUE', '10', 'Bill2Value') MATCHING (CLIENT_IP, ATTR_NAME);
UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_CAPTION)
  VALUES ('GLOBAL', 'BILL_3_VALUE', '20', 'Bill3Value') MATCHING (CLIENT_IP, ATTR_NAME);
UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_CAPTION)
  VALUES ('GLOBAL', 'COIN_3_VALUE', '20', 'Coin 3 value') MATCHING (CLIENT_IP, ATTR_NAME);
UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_CAPTION)
  VALUES ('GLOBAL', 'COIN_4_VALUE', '50', 'Coin 4 value') MATCHING (CLIENT_IP, ATTR_NAME);
UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_CAPTION)
  VALUES ('GLOBAL', 'COIN_5_VALUE', '100', 'Coin 5 value') MATCHING (CLIENT_IP, ATTR_NAME);
UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_CAPTION)
  VALUES ('GLOBAL', 'COIN_6_VALUE', '200', 'Coin 6 value') MATCHING (CLIENT_IP, ATTR_NAME);
INSERT INTO MONETARY_CONVERSION VALUES (2000, 500.000000, 'EUR 5', 5.000000, 'EUR', 11);
INSERT INTO MONETARY_CONVERSION VALUES (2002, 1000.000000, 'EUR 10', 10.000000, 'EUR', 11);
INSERT INTO MONETARY_CONVERSION VALUES (2004, 2000.000000, 'EUR 20', 20.000000, 'EUR', 11);
INSERT INTO MONETARY_CONVERSION VALUES (3004, 20.000000, 'EUR 20cent', 0.200000, 'EUR', 11);
INSERT INTO MONETARY_CONVERSION VALUES (3006, 50.000000, 'EUR 50cent', 0.500000, 'EUR', 11);
INSERT INTO MONETARY_CONVERSION VALUES (3008, 100.000000, 'EUR 1', 1.000000, 'EUR', 11);
INSERT INTO MONETARY_CONVERSION VALUES (3010, 200.000000, 'EUR 2', 2.000000, 'EUR', 11);
COMMIT;
SQL
}

if [ $fresh -eq 1 ] || [ ! -f "$db" ]; then
  log "creating the demo database $db"
  if [ $fresh -eq 1 ]; then bash scripts/db-create.sh --replace "$db"; else bash scripts/db-create.sh "$db"; fi
  seed_demo_database
  seed_demo_money
else
  # A demo database of an earlier build gets the schema scripts added since.
  bash scripts/db-create.sh --upgrade "$db"
  # Earlier demo databases gave every bill and coin channel a row of 100 credits whatever its value
  # (rows without a value): the station would not take those channels. They get the demo's money.
  old_rows="$(db_sql 2>/dev/null <<'SQL' || true
SELECT 'old_money_rows' FROM RDB$DATABASE
  WHERE EXISTS (SELECT 1 FROM MONETARY_CONVERSION WHERE MON_C_ID BETWEEN 2000 AND 3999 AND MON_VALUE IS NULL);
SQL
)"
  if grep -q "old_money_rows" <<<"$old_rows"; then
    log "the demo database's bill and coin rows are of an earlier run: the demo's channel values and rows replace them"
    seed_demo_money
  fi
fi

# The layout and kiosk mode are the run's choice (the stations' group settings): the layout of
# --layout (KORVA without it); kiosk mode on with --kiosk, off otherwise; the screen saver after 30 s.
# The mouse stands for the touch screen, as on a cabinet without one: the mouse's calibration module
# ("TOUCH_TYPE" 0) turns presses, drags and releases into touch gestures (lists scroll by drag and
# fling) and lets every click through. The display is the layout's size, so nothing is mapped;
# its calibration is stored as the identity (each of the four marks, at 1/8 and 7/8 of the width
# and height, touched exactly), so no calibration is asked for.
layout_w="${layout_size%x*}" layout_h="${layout_size#*x}"
calib_x=("$(( (layout_w + 4) / 8 ))" "$(( (7 * layout_w + 4) / 8 ))")
calib_y=("$(( (layout_h + 4) / 8 ))" "$(( (7 * layout_h + 4) / 8 ))")
calibration_rows=""
for n in 1 2 3 4; do
  calibration_rows+="UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_CAPTION)
  VALUES ('TERMINAL', 'TOUCH_CALIB_${n}X', '${calib_x[$(( (n - 1) % 2 ))]}', 'Touch calibration') MATCHING (CLIENT_IP, ATTR_NAME);
UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_CAPTION)
  VALUES ('TERMINAL', 'TOUCH_CALIB_${n}Y', '${calib_y[$(( (n - 1) / 2 ))]}', 'Touch calibration') MATCHING (CLIENT_IP, ATTR_NAME);
"
done
# The installation's machine name ("RARAVIZE_NAME", the menu's "Serial Number"), given when a
# database has none: the stations' names in the jackpot's list of players are made of it and their
# numbers ("RRV-DEMO.1"; without it ".1"), and the SAS serial number of a new database too.
db_sql <<SQL
MERGE INTO CONFIGURATION c USING (SELECT 'GLOBAL' CLIENT_IP, 'RARAVIZE_NAME' ATTR_NAME FROM RDB\$DATABASE) n
  ON c.CLIENT_IP = n.CLIENT_IP AND c.ATTR_NAME = n.ATTR_NAME
  WHEN MATCHED AND COALESCE(c.ATTR_STRING_VALUE, '') = '' THEN UPDATE SET ATTR_STRING_VALUE = 'RRV-DEMO'
  WHEN NOT MATCHED THEN INSERT (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_CAPTION)
    VALUES (n.CLIENT_IP, n.ATTR_NAME, 'RRV-DEMO', 'Machine name');
UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_CAPTION, ATTR_DESCRIPTION)
  VALUES ('TERMINAL', 'TOUCH_TYPE', '0', 'Touch Type', 'Connected touchscreen-a type(magic code).')
  MATCHING (CLIENT_IP, ATTR_NAME);
$calibration_rows
UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_CAPTION, ATTR_DESCRIPTION)
  VALUES ('TERMINAL', 'TERMINAL_FLAVOUR', '$layout_key', 'Terminal flavour',
          'Select terminal flavour in gaming machine activation.') MATCHING (CLIENT_IP, ATTR_NAME);
UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_CAPTION, ATTR_DESCRIPTION)
  VALUES ('TERMINAL', 'KIOSK_MODE', '$kiosk', 'Kiosk Mode',
          'If is kiosk mode enabled, bets are allowed without credit and we play with tickets.')
  MATCHING (CLIENT_IP, ATTR_NAME);
UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_CAPTION, ATTR_DESCRIPTION)
  VALUES ('TERMINAL', 'SCREEN_SAVER', '30', 'Screen Saver Start Delay',
          'Value in seconds. If 0, screensaver will remain disabled. Use STR value!') MATCHING (CLIENT_IP, ATTR_NAME);
UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_CAPTION, ATTR_DESCRIPTION)
  VALUES ('TERMINAL', 'NOTIFICATION_EMAIL_1', 'events@casino.example', 'Notification e-mail 1',
          'Where the master sends its event reports.') MATCHING (CLIENT_IP, ATTR_NAME);
UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_CAPTION, ATTR_DESCRIPTION)
  VALUES ('TERMINAL', 'NOTIFICATION_EMAIL_6', 'finance@casino.example', 'Notification e-mail 6',
          'Where the master sends its finance reports.') MATCHING (CLIENT_IP, ATTR_NAME);
COMMIT;
SQL
# A second station of the group for the overview ("Platforms"): its directory beside the old-games
# directory, where its commands (CMD/command_file) and device status files (VER/) lie. It is named
# by the installation's network prefix, which the station keeps in its cache ("10.5.10."), and the
# station's number; no traffic goes to that address.
mkdir -p "$run/10.5.10.12/CMD" "$run/10.5.10.12/VER"
if [ $kiosk -eq 1 ]; then log "kiosk mode: lay bets, then order them as tickets with the button at the top left"; fi

# The second station's row is written once the station has registered (a new station takes the
# next number after the highest, so written earlier it would make the demo station TERMINAL_13).
seed_second_station() {
  db_sql >>"$run/log/demo-credit.out" 2>&1 <<SQL
UPDATE OR INSERT INTO INSTANCES (INSTANCE_ID, INSTANCE_TYPE, INSTANCE_TYPE_NUMBER, INSTANCE_STATUS,
    INSTANCE_SUPPORTED_FEATURES)
  VALUES ('TERMINAL_12', 'TERMINAL', 12, 'OFFLINE', 'STANDALONE;REMOTE_CONTROL;') MATCHING (INSTANCE_ID);
COMMIT;
SQL
}

# ---- the demo credit ---------------------------------------------------------------------------
# The back office pays the demo player 100.00 in (a bill's money type, 1002) with a "PAYIN" for
# the station alone, once per database: not when such a pay-in was booked for it before, nor while
# one it has not fetched yet waits in the queue. Prints "queued", "paid" (before, or on its way) or
# nothing when the database did not answer.
demo_credit_cents=10000
demo_credit_text="100.00"
queue_demo_credit() {
  db_sql 2>>"$run/log/demo-credit.out" <<SQL | sed -n 's/^ *\(queued\|paid\) *$/\1/p'
SET HEADING OFF;
SET TERM ^ ;
EXECUTE BLOCK RETURNS (OUTCOME VARCHAR(8)) AS
BEGIN
  IF (EXISTS (SELECT 1 FROM MONETARY WHERE CLIENT_IP = '$1' AND MON_C_ID = 1002 AND MON_DIRECTION = 'IN')
      OR EXISTS (SELECT 1 FROM COMMAND_QUEUE Q WHERE Q.CMD_FROM = 'BACKOFFICE_1' AND Q.CMD_FOR = '$1'
                   AND Q.CMD_NAME = 'PAYIN' AND NOT EXISTS (SELECT 1 FROM COMMAND_EXECUTIONS E
                                                          WHERE E.CMD_ID = Q.CMD_ID AND E.CLIENT_IP = '$1'))) THEN
    OUTCOME = 'paid';
  ELSE
  BEGIN
    INSERT INTO COMMAND_QUEUE (CMD_FROM, CMD_FOR, CMD_NAME, CMD_PARAM1, CMD_PARAM2)
      VALUES ('BACKOFFICE_1', '$1', 'PAYIN', $demo_credit_cents, '1002');
    OUTCOME = 'queued';
  END
  SUSPEND;
END^
SET TERM ; ^
COMMIT;
SQL
}

# ---- artwork, sounds and the installation's scripts -------------------------------------------
# The image folder the station reads for the layout is the layout's own resource folder.
ln -sfn "$resources/layouts/$layout_key" "$run/station/$layout_dir/$layout_images"
ln -sfn "$resources" "$run/station/$layout_dir/AUDIO"
log "layout $layout_key: TERMINAL_FLAVOUR $layout_key, images from $run/station/$layout_dir/$layout_images -> $resources/layouts/$layout_key"
# Stand-ins of the installation's scripts: each notes its arguments in run/log/scripts.log.
stub() {
  printf '#!/bin/sh\necho "$(date +%%T) %s $*" >> "%s/log/scripts.log"\n' "$2" "$run" > "$1"
  chmod +x "$1"
}
stub "$run/set_audio_volume_terminal.sh" "set_audio_volume_terminal.sh"
stub "$run/scripts/OnShowLadyWindow.sh" "OnShowLadyWindow.sh"
stub "$run/scripts/OnHideLadyWindow.sh" "OnHideLadyWindow.sh"
stub "$run/terminal_rc.sh" "terminal_rc.sh"

# ---- the master ------------------------------------------------------------------------------
# The wheels' camera: our camera simulator serves the generated clip as an endless stream on
# loopback; each wheel's row points at it (INSTANCE_VIDEO_URL).
rm -f "$run/camera.ready"
setsid "$python" tools/cam-sim/cam_sim.py --clip "$resources/Video/WheelCam.ts" --loop-ms 2000 \
  --ready-file "$run/camera.ready" > "$run/log/cam-sim.out" 2>&1 &
track $! "the camera simulator"
if ! wait_until 20 "the camera simulator" $! test -s "$run/camera.ready"; then
  tail -n 5 "$run/log/cam-sim.out" >&2
  exit 1
fi
camera_url="$(sed -n 's/.*"url": *"\([^"]*\)".*/\1/p' "$run/camera.ready")"
log "camera simulator on $camera_url"
# start_master N [GAME CLOCK CONTROL]: the simulator of wheel N ("WHEEL_N") on free ports, or on the
# ports given (a restart); the first is the station's main master. A further wheel numbers its
# games from 10^9 on (plus the run's start), apart from the first's.
start_master() {
  local n="$1" name=master first=() ports=(--port 0 --clock-port 0 --control-port 0)
  [ $# -lt 4 ] || ports=(--port "$2" --clock-port "$3" --control-port "$4")
  [ "$n" -eq 1 ] || name="master$n"
  local ready="$run/$name.ready"
  rm -f "$ready"
  [ "$n" -eq 1 ] || first=(--first-game-id "$((1000000000 + $(date +%s) % 100000 * 1000))")
  # The first wheel republishes the demo's two jackpot levels, level 1 the lucky-number one.
  # It also writes the wheel's round log (what the attendant's last-games viewer shows beside the
  # station's own lines for a round): a line every half second while bets are open and the ball runs.
  [ "$n" -eq 1 ] && first=(--jackpot 2 --jackpot-lucky-level 1 --round-log 0.5)
  MASTER_SIM_DB_PASSWORD="$db_password" setsid "$python" "$root/tools/master-sim/master_sim.py" --pace "$pace" \
    "${ports[@]}" --id "WHEEL_$n" --type WHEEL --video-url "$camera_url" "${first[@]}" \
    --db "127.0.0.1:$db" --db-user "$db_user" --ready-file "$ready" \
    --log "$run/log/$name-calls.jsonl" > "$run/log/$name-sim.out" 2>&1 &
  track $! "the master simulator of WHEEL_$n"
  if ! wait_until 20 "the master simulator of WHEEL_$n" $! test -s "$ready"; then
    tail -n 5 "$run/log/$name-sim.out" >&2
    exit 1
  fi
  local game_port
  game_port="$(sed -n 's/.*"game_port": *\([0-9]*\).*/\1/p' "$ready")"
  [ -n "$game_port" ] || { log "the master simulator's ready file names no port: $ready"; exit 1; }
  [ "$n" -eq 1 ] && export STATION_MASTER_HOST="127.0.0.1:$game_port"
  log "master simulator of WHEEL_$n on 127.0.0.1:$game_port ($pace pace)"
}
for ((wheel = 1; wheel <= wheels; wheel++)); do start_master "$wheel"; done
# restart_master: the main master stopped and started again on its ports, as in a fault drill.
restart_master() {
  local ready="$run/master.ready" game clock control pid
  game="$(sed -n 's/.*"game_port": *\([0-9]*\).*/\1/p' "$ready")"
  clock="$(sed -n 's/.*"clock_port": *\([0-9]*\).*/\1/p' "$ready")"
  control="$(sed -n 's/.*"control_port": *\([0-9]*\).*/\1/p' "$ready")"
  pid="$(sed -n 's/.*"pid": *\([0-9]*\).*/\1/p' "$ready")"
  if [ -z "$game" ] || [ -z "$clock" ] || [ -z "$control" ] || [ -z "$pid" ]; then
    log "no master to restart: $ready names no ports"
    return 0
  fi
  log "restarting the master simulator of WHEEL_1 on its ports (a fault drill)"
  stop_process "$pid" "the master simulator of WHEEL_1" 10 || true
  start_master 1 "$game" "$clock" "$control"
}

# ---- the demo attendant card --------------------------------------------------------------------
# device-sim's LOMB reader presents the card 04A1B2C3D4E5F607 (`echo 'card card 04A1B2C3D4E5F607' >
# run/devices.cmd`), which the key system reads as the key code below. The demo programs it once as
# key 1, "Demo Attendant", with the key system's default full rights (every right but index 46), so
# that laying the card on the reader opens the attendant menu with all its buttons; nothing is
# written while key 1 or that card is already programmed (an installation's own keys stay).
demo_card_code="7-246-229-23-178-161-4"
demo_card_rights="$(printf 'y%.0s' $(seq 46))n$(printf 'y%.0s' $(seq 4))"
demo_card_setting() {   # name value: only while neither key 1 nor the demo card is programmed
  printf "MERGE INTO CONFIGURATION c USING (SELECT 'GLOBAL' CLIENT_IP, '%s' ATTR_NAME, '%s' V FROM RDB\$DATABASE\n  WHERE NOT EXISTS (SELECT 1 FROM CONFIGURATION WHERE CLIENT_IP = 'GLOBAL' AND ATTR_NAME = 'KEY_1_CODE'\n                      AND ATTR_STRING_VALUE <> '' AND ATTR_STRING_VALUE <> '0')\n    AND NOT EXISTS (SELECT 1 FROM CONFIGURATION WHERE ATTR_NAME LIKE 'KEY%%_CODE' AND ATTR_STRING_VALUE = '%s')) n\n  ON c.CLIENT_IP = n.CLIENT_IP AND c.ATTR_NAME = n.ATTR_NAME\n  WHEN MATCHED THEN UPDATE SET ATTR_STRING_VALUE = n.V\n  WHEN NOT MATCHED THEN INSERT (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_CAPTION) VALUES (n.CLIENT_IP, n.ATTR_NAME, n.V, '');\n" "$1" "$2" "$demo_card_code"
}
{
  # The code last: the three before it are written only while it is missing.
  demo_card_setting KEY_1_RIGHTS "$demo_card_rights"
  demo_card_setting KEY_1_DESC "Demo Attendant"
  demo_card_setting KEY_1_COUNTER_ID 1
  demo_card_setting KEY_1_CODE "$demo_card_code"
  echo "COMMIT;"
} | db_sql >"$run/log/demo-card.out" 2>&1 \
  || log "the demo attendant card could not be programmed (see run/log/demo-card.out)"

# ---- the money devices -------------------------------------------------------------------------
# Our device simulator plays a GEN2 ticket printer, an ID003 bill validator and a Velto coin board on
# pty pairs. The demo database names their types (once) and, each run, the ptys device-sim made as
# their ports; the station opens pseudo-terminals only (STATION_SERIAL_PTY_ONLY, scripts/env.sh).
# device-sim ends with this script (its parent) at the latest.
# A counters/switches I/O board (doors, buttons, mechanical counters) stands beside them, and the
# player's input devices: a ZRN1 key deck ("keys": `echo 'tap keys 140' > run/devices.cmd` presses
# key 140, the board cell of column 17, row 3: key 8 x + y + 1 is column x, row y) and a LOMB RFID attendant card reader ("card": `echo
# 'card card 04A1B2C3D4E5F607' > run/devices.cmd` lays a card on it, `echo 'nocard card' > ...` takes it off).
rm -f "$run/devices.ready"
# Its commands (a note: `echo 'bill bill 3' > run/devices.cmd`; a door: `echo "door io 1 open" >
# run/devices.cmd`) come through a named pipe; its answers are in run/log/device-sim.out.
rm -f "$run/devices.cmd"
boards=(coin=velto io=cntswbat)
[ "$io_board" = brexav6 ] && boards=(io=brexav6)
setsid "$device_sim_program" --ready-file "$run/devices.ready" --log "$run/log/devices.log" --commands "$run/devices.cmd" \
  --stay --exit-with-parent printer=gen2 "bill=$bill_kind" "${boards[@]}" keys=zrn1 card=lomb </dev/null \
  >"$run/log/device-sim.out" 2>&1 &
track $! "the device simulator"
if ! wait_until 20 "the device simulator" $! test -s "$run/devices.ready"; then
  tail -n 5 "$run/log/device-sim.out" >&2
  exit 1
fi
log "the money devices: device-sim's commands go into $run/devices.cmd (a note of channel 3: echo 'bill bill 3' > $run/devices.cmd)"
device_port() { awk -v n="$1" '$1 == n { print $3 }' "$run/devices.ready"; }
device_setting() {   # key value caption: the group TERMINAL's setting; once when once=1
  local where=""
  [ "${4:-0}" = 1 ] && where="WHERE NOT EXISTS (SELECT 1 FROM CONFIGURATION WHERE CLIENT_IP = 'TERMINAL' AND ATTR_NAME = '$1')"
  printf "MERGE INTO CONFIGURATION c USING (SELECT 'TERMINAL' CLIENT_IP, '%s' ATTR_NAME, '%s' V FROM RDB\$DATABASE %s) n\n  ON c.CLIENT_IP = n.CLIENT_IP AND c.ATTR_NAME = n.ATTR_NAME\n  WHEN MATCHED THEN UPDATE SET ATTR_STRING_VALUE = n.V\n  WHEN NOT MATCHED THEN INSERT (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_CAPTION) VALUES (n.CLIENT_IP, n.ATTR_NAME, n.V, '%s');\n" "$1" "$2" "$where" "$3"
}
{
  device_setting TICKET_TYPE 4202496 "Ticket printer type" 1     # 0x402000: FutureLogic GEN2
  device_setting BILL_ACC_TYPE "$bill_type" "Bill acceptor type" "$bill_once"   # --bill; 0x41000 (JCM ID003) at first
  device_setting TICKET_PORT "$(device_port printer)" "Ticket port"
  device_setting BILL_ACC_PORT "$(device_port bill)" "Bill acceptor port"
  device_setting IOBOARD_PORT "$(device_port io)" "IOBoard Port"
  case "$io_board" in
    brexav6)   # the BrexaV6 board takes the coins too: no coin system of its own
      device_setting COIN_SYS_TYPE 0 "Coin system type"
      device_setting IOBOARD_TYPE 8396800 "IOBOard Type" ;;        # 0x802000: BrexaV6 board
    cntswbat)
      device_setting COIN_SYS_TYPE 528384 "Coin system type"
      device_setting IOBOARD_TYPE 8392704 "IOBOard Type" ;;
    *)
      device_setting COIN_SYS_TYPE 528384 "Coin system type" 1     # 0x81000: Velto board
      device_setting IOBOARD_TYPE 8392704 "IOBOard Type" 1 ;;      # 0x801000: counters/switches board
  esac
  [ "$io_board" = brexav6 ] || device_setting COIN_SYS_PORT "$(device_port coin)" "Coin system port"
  device_setting KEYBOARD_TYPE 135168 "Keyboard Type" 1          # 0x21000: ZRN1 key deck
  device_setting KEYBOARD_PORT "$(device_port keys)" "Keyboard Port"
  device_setting ADMIN_KEY_TYPE 1081344 "Admin Key Type" 1       # 0x108000: LOMB RFID card reader
  device_setting ADMIN_KEY_PORT "$(device_port card)" "Admin Key Port"
  echo "COMMIT;"
} | db_sql >"$run/log/devices-db.out" 2>&1 \
  || { log "the device ports could not be stored (see run/log/devices-db.out)"; exit 1; }
log "device simulator: printer $(device_port printer), validator $(device_port bill), coin board $(device_port coin), I/O board $(device_port io)${io_board:+ ($io_board)}, key deck $(device_port keys), card reader $(device_port card) (commands: $run/devices.cmd)"

# ---- the casino host ---------------------------------------------------------------------------
# Our SAS host polls the station's SAS module ("SAS1") over a pty pair, as a casino host does; each
# run the station's SAS settings name its pty (type 0x101000, address 1). Its report (the link
# coming up, the exceptions the station raises) goes to run/log/sas-host.log; commands (`gp`,
# `r 1f`...) to its control socket run/sas-host.sock. --no-sas turns the station's SAS off.
# It answers the station's system validation requests (0x57) with numbers of its own (`--validate 1`,
# `autovalidate off` through the socket stops that for a session by hand). --cashout ticket stores the
# settings of a cash-out by ticket: the coin board's hoppers out of the cash-out ("HOPER_1_WAY" 0,
# "HOPER_2_WAY" 100: the player's cash-out then goes to the host), the host's cash-out by ticket
# first ("SAS_CASHOUT_PRIORITY" TICKET), tickets printed and redeemed under system validation;
# --cashout hopper puts the hoppers (way 2, the default) and AFT first back.
sas_setting() {   # the SQL on standard input
  { cat; echo "COMMIT;"; } | db_sql >"$run/log/sas-db.out" 2>&1 \
    || { log "the SAS settings could not be stored (see $run/log/sas-db.out)"; exit 1; }
}
if [ "$sas" -eq 1 ]; then
  # The report of an earlier run goes first: its port line must not be taken for this host's.
  rm -f "$run/log/sas-host.log"
  setsid "$sas_host_program" --pty --poll 200 --validate 1 --answer-wait "$sas_answer_wait" --control "$run/sas-host.sock" </dev/null \
    >"$run/log/sas-host.log" 2>&1 &
  sas_host_pid=$!
  track $sas_host_pid "the SAS host"
  wait_until 10 "the SAS host" $sas_host_pid grep -qs "the station's port:" "$run/log/sas-host.log" \
    || { tail -n 5 "$run/log/sas-host.log" >&2; exit 1; }
  sas_port="$(sed -n "s/.*the station's port: \([^ ]*\).*/\1/p" "$run/log/sas-host.log" | head -n 1)"
  { device_setting ONLINE_SYSTEM_TYPE 1052672 "Online System Type"     # 0x101000: SAS
    device_setting ONLINE_SYSTEM_PORT "$sas_port" "Online System Port"
    device_setting ONLINE_SYSTEM_ADDRESS 1 "Online System Address"
    case "$cashout" in
      ticket)
        device_setting HOPER_1_WAY 0 "Hoper1Way"
        device_setting HOPER_2_WAY 100 "Hoper2Way"
        device_setting SAS_CASHOUT_PRIORITY TICKET "SAS Cashout Priority"
        device_setting TICKET_VALIDATION 1 "Ticket Print"
        device_setting TICKET_VALIDATION_TYPE SYSTEM "Validation type"
        device_setting TICKET_REDEMPTION 1 "Ticket Redemption" ;;
      hopper)
        device_setting HOPER_1_WAY 2 "Hoper1Way"
        device_setting HOPER_2_WAY 100 "Hoper2Way"
        device_setting SAS_CASHOUT_PRIORITY AFT "SAS Cashout Priority" ;;
    esac; } | sas_setting
  if [ "$cashout" = ticket ]; then
    log "cash-out by ticket: a cash-out prints a ticket on device-sim's printer (its log: $run/log/devices.log) with a number sas-host gave (its report: $run/log/sas-host.log)"
  fi
  log "SAS host polling on $sas_port (its report: $run/log/sas-host.log; commands: $run/sas-host.sock; sas.status in the station's VER folder)"
else
  device_setting ONLINE_SYSTEM_TYPE 0 "Online System Type" | sas_setting
  log "no SAS host (--no-sas)"
fi

# ---- the display -----------------------------------------------------------------------------
vnc_out=""
# Without a display: Xvfb picks a free display number itself and tells it through a pipe once it
# takes connections; a window manager and a loopback VNC view of it follow.
start_display() {
  if [ -n "${DISPLAY:-}" ]; then
    log "the screen: display $DISPLAY (the one you have)"
    return
  fi
  local fifo="$run/.xvfb.fifo" n=""
  rm -f "$fifo"
  mkfifo "$fifo"
  setsid Xvfb -displayfd 3 -screen 0 "${layout_size}x24" -nolisten tcp 3>"$fifo" >"$run/log/xvfb.out" 2>&1 &
  track $! Xvfb
  read -r -t 20 n < "$fifo" || true
  rm -f "$fifo"
  [[ "$n" =~ ^[0-9]+$ ]] || { log "gave up waiting for Xvfb to take connections (see $run/log/xvfb.out)"; exit 1; }
  export DISPLAY=":$n"
  # Nobody listens at a display of our own: no sound device is looked for.
  export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
  if command -v openbox >/dev/null; then
    setsid openbox >"$run/log/openbox.out" 2>&1 &
    track $! openbox
  fi
  if command -v x11vnc >/dev/null; then
    # Its port is said once it listens (the station's watcher looks for it), so the station need
    # not wait for it.
    vnc_out="$run/log/x11vnc.out"
    setsid x11vnc -display "$DISPLAY" -localhost -noipv6 -nopw -forever -shared >"$vnc_out" 2>&1 &
    track $! x11vnc
  fi
  log "the screen: display $DISPLAY ($layout_size)"
}
start_display

# ---- the station -----------------------------------------------------------------------------
# Reads the station's output (every log line), passes it on and acts on it: the demo credit once
# the station takes money, the end after the settled rounds asked for. Ends with the output (the
# station's end); its status is 10 when it ended the station after those rounds.
watch_station() {
  set +e
  # A Ctrl-C at the terminal is run.sh's to handle: the station's output is read to its end, its
  # orderly close included (a reader gone would end the station's next write).
  trap '' INT
  local pid="$1" line="" chunk rc id="" settled=0 status=0
  local ready_by=$((SECONDS + 180)) ready_said=0 credit_by=0 stop_by=0 vnc_by=$((SECONDS + 120)) port
  on_line() {
    printf '%s\n' "$line"
    case "$line" in
      *"*** "*" POWER_ON V"*)
        id="$(sed -n 's/.*\*\*\* \([A-Za-z0-9_]*\) POWER_ON V.*/\1/p' <<<"$line")" ;;
      *"Payments enabled."*)
        ready_said=1
        seed_second_station || log "the second station could not be seeded (see $run/log/demo-credit.out)"
        # This station's own directory of the group, as an installation has one for every station:
        # the overview's buttons for it (its image log, its commands) need its CMD folder.
        case "${id##*_}" in ''|*[!0-9]*) ;; *) mkdir -p "$run/10.5.10.${id##*_}/CMD" "$run/10.5.10.${id##*_}/VER" ;; esac
        if [ $no_credit -eq 1 ]; then
          log "--no-credit: no demo pay-in"
        elif [ -z "$id" ]; then
          log "the station did not name itself: no demo credit"
        else
          case "$(queue_demo_credit "$id")" in
            queued)
              log "the back office pays $demo_credit_text in for $id (a PAYIN command)"
              credit_by=$((SECONDS + 60)) ;;
            paid) log "the demo credit was paid in for $id before (once per database; --fresh starts anew)" ;;
            *) log "the demo credit could not be queued (see $run/log/demo-credit.out)" ;;
          esac
        fi ;;
      *"Payin OK."*)
        [ $credit_by -gt 0 ] && log "the demo credit of $demo_credit_text is paid in"
        credit_by=0 ;;
      *"PayIN request DENIED"*)
        [ $credit_by -gt 0 ] && log "the station refused the demo credit (see its log); the next run offers it again"
        credit_by=0 ;;
      *"Unregister OK."*)
        settled=$((settled + 1))
        if [ -n "$rounds" ] && [ $settled -ge "$rounds" ] && [ $stop_by -eq 0 ]; then
          log "$settled settled round(s): ending the station"
          kill -TERM "$pid" 2>/dev/null || true
          stop_by=$((SECONDS + 30))
          status=10
        fi ;;
    esac
  }
  on_tick() {
    if [ -n "$vnc_out" ]; then
      port="$(sed -n 's/^PORT=\([0-9]*\).*/\1/p' "$vnc_out" 2>/dev/null | head -n1)"
      if [ -n "$port" ]; then
        log "the screen: a VNC viewer on 127.0.0.1:$port shows display $DISPLAY (loopback only)"
        vnc_out=""
      elif [ $SECONDS -ge $vnc_by ]; then
        log "gave up waiting for the VNC view's port after 120 s (see $run/log/x11vnc.out)"
        vnc_out=""
      fi
    fi
    if [ $ready_said -eq 0 ] && [ $SECONDS -ge $ready_by ]; then
      log "the station has not enabled payments after 180 s: the demo credit waits for it (see $run/log/)"
      ready_said=1
    fi
    if [ $credit_by -gt 0 ] && [ $SECONDS -ge $credit_by ]; then
      log "no answer to the demo pay-in within 60 s (see $run/log/)"
      credit_by=0
    fi
    if [ $stop_by -gt 0 ] && [ $SECONDS -ge $stop_by ] && alive "$pid"; then
      log "the station did not end within 30 s of its stop: killed"
      kill -KILL "$pid" 2>/dev/null || true
      stop_by=0
    fi
  }
  # A read that times out keeps the part of a line read so far; the line is completed later.
  while :; do
    chunk=""
    IFS= read -r -t 1 chunk
    rc=$?
    if [ $rc -eq 0 ]; then
      line+="$chunk"; on_line; line=""
    elif [ $rc -gt 128 ]; then
      line+="$chunk"; on_tick
    else
      line+="$chunk"
      [ -z "$line" ] || on_line
      break
    fi
  done
  exit $status
}

scrambled="$(printf '%s\n%s\n' "$db_user" "$db_password" | "$scramble_program" --stdin)"
export DB_UNAME="$(printf '%s\n' "$scrambled" | sed -n 1p)"
export DB_PASS="$(printf '%s\n' "$scrambled" | sed -n 2p)"
export TERMINAL_PORT=7777 TERMINAL_SSH_PORT=22
export WORKING_DIR="$run/station" OLD_GAMES_DIR="$run/old_games"
export DB_SRV="127.0.0.1/$((10#$db_port))" STATION_DB_NAME="$db"
export NETWORK_NAME=lo
export LOG_FILENAME="$run/log/station.log"

log "starting the station (Escape ends it; its logs: $run/log/)"
cd "$run"
fifo="$run/.station.fifo"
rm -f "$fifo"
mkfifo "$fifo"
setsid "$station_program" >"$fifo" 2>&1 &
station_pid=$!
track $station_pid "the station"
watch_station $station_pid <"$fifo" &
watcher=$!
track $watcher "the station's watcher"
set +e
# A wait cut short by SIGUSR1 (`run.sh --restart-master`) restarts the master and waits again.
while :; do
  wait $station_pid
  status=$?
  [ $master_restart -eq 1 ] || break
  master_restart=0
  restart_master
done
reaped[$station_pid]=1
# The watcher ends with the station's output.
await_process $watcher "the station's watcher" 10
watched=$?
set -e
if [ $watched -eq 10 ]; then
  log "the station ended after the rounds asked for (status $status)"
  status=0
else
  log "the station ended with $status"
fi
exit $status
