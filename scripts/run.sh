#!/usr/bin/env bash
# Installs what is missing, builds, starts the local installation and runs the station.
#   bash scripts/run.sh            the demo database is created when it is missing
#   bash scripts/run.sh --fresh    the demo database is created anew
#   bash scripts/run.sh --kiosk    the station runs in kiosk mode (bets ordered as tickets)
# Started here and stopped when the station ends: the Firebird server (left running, as the tests
# use it too), our master simulator at a pace a person can follow, and, without a display, Xvfb
# with a window manager (and a VNC view of it on 127.0.0.1 only). Nothing listens beyond loopback.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

fresh=0
kiosk=0
for arg in "$@"; do
  case "$arg" in
    --fresh) fresh=1 ;;
    --kiosk) kiosk=1 ;;
    -h|--help) sed -n '2,8p' "$0"; exit 0 ;;
    *) echo "run.sh: unknown option $arg" >&2; exit 2 ;;
  esac
done

log() { echo "run.sh: $*" >&2; }

bash scripts/install-deps.sh
# shellcheck source=env.sh
. scripts/env.sh

build="${STATION_RUN_BUILD:-build}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target station station_assets station_scramble device_sim

run="$root/run"
mkdir -p "$run/log" "$run/old_games" "$run/scripts" "$run/station/KORVA"

# ---- what the run started, stopped again at the end ----------------------------------------
pids=()
cleanup() {
  local status=$?
  for ((i=${#pids[@]}-1; i>=0; i--)); do
    kill "${pids[$i]}" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  exit $status
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# ---- database --------------------------------------------------------------------------------
bash scripts/firebird.sh start
db_dir="${STATION_DEMO_DB_DIR:-/var/lib/firebird/3.0/data}"
db="$db_dir/station_demo.fdb"
pwfile="${STATION_FB_PASSWORD_FILE:-/etc/firebird/3.0/station.password}"
db_user="${STATION_FB_USER:-STATION}"
db_password="$(head -n1 "$pwfile")"
if [ $fresh -eq 1 ] || [ ! -f "$db" ]; then
  log "creating the demo database $db"
  if [ $fresh -eq 1 ]; then bash scripts/db-create.sh --replace "$db"; else bash scripts/db-create.sh "$db"; fi
  # The installation's settings of this station and its neighbours: the player layout, the
  # wheel the station plays on and a back-office program that may send commands.
  ISC_USER="$db_user" ISC_PASSWORD="$db_password" isql-fb -q "127.0.0.1:$db" <<'SQL'
UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_CAPTION, ATTR_DESCRIPTION)
  VALUES ('TERMINAL', 'TERMINAL_FLAVOUR', 'KORVA', 'Terminal flavour',
          'Select terminal flavour in gaming machine activation.') MATCHING (CLIENT_IP, ATTR_NAME);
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
UPDATE OR INSERT INTO INSTANCES (INSTANCE_ID, INSTANCE_TYPE, INSTANCE_TYPE_NUMBER, INSTANCE_STATUS,
    INSTANCE_MAC_ADDRESS, INSTANCE_PHYSICAL_IP, INSTANCE_LISTEN_PORT, INSTANCE_SSH_PORT, INSTANCE_SUPPORTED_FEATURES)
  VALUES ('BACKOFFICE_1', 'BACKOFFICE', 1, 'ONLINE', '02:00:00:00:00:b0', '127.0.0.1', -1, -1, 'BACKOFFICE;')
  MATCHING (INSTANCE_ID);
-- The demo credit: the back office pays 100.00 in (a bill's money type) to the station once.
INSERT INTO COMMAND_QUEUE (CMD_FROM, CMD_FOR, CMD_NAME, CMD_PARAM1, CMD_PARAM2)
  VALUES ('BACKOFFICE_1', 'GLOBAL', 'PAYIN', 10000, '1002');
COMMIT;
SQL
fi

# Kiosk mode is the run's choice: on with --kiosk, off otherwise (the stations' group setting).
ISC_USER="$db_user" ISC_PASSWORD="$db_password" isql-fb -q "127.0.0.1:$db" <<SQL
UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_CAPTION, ATTR_DESCRIPTION)
  VALUES ('TERMINAL', 'KIOSK_MODE', '$kiosk', 'Kiosk Mode',
          'If is kiosk mode enabled, bets are allowed without credit and we play with tickets.')
  MATCHING (CLIENT_IP, ATTR_NAME);
COMMIT;
SQL
if [ $kiosk -eq 1 ]; then log "kiosk mode: lay bets, then order them as tickets with the button at the top left"; fi

# ---- artwork, sounds and the installation's scripts -------------------------------------------
resources="$root/$build/resources"
ln -sfn "$resources" "$run/station/KORVA/OEM_SKIN1"
ln -sfn "$resources" "$run/station/KORVA/AUDIO"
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
rm -f "$run/master.ready"
MASTER_SIM_DB_PASSWORD="$db_password" python3 tools/master-sim/master_sim.py --pace demo \
  --port 0 --clock-port 0 --control-port 0 --id WHEEL_1 \
  --db "127.0.0.1:$db" --db-user "$db_user" --ready-file "$run/master.ready" \
  --log "$run/log/master-calls.jsonl" > "$run/log/master-sim.out" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do [ -s "$run/master.ready" ] && break; sleep 0.1; done
[ -s "$run/master.ready" ] || { log "the master simulator did not start (see run/log/master-sim.out)"; exit 1; }
game_port="$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["game_port"])' "$run/master.ready")"
export STATION_MASTER_HOST="127.0.0.1:$game_port"
log "master simulator on $STATION_MASTER_HOST"

# ---- the money devices -------------------------------------------------------------------------
# Our device simulator plays a GEN2 ticket printer, an ID003 bill validator and a Velto coin board on
# pty pairs. The demo database names their types (once) and, each run, the ptys device-sim made as
# their ports; the station opens pseudo-terminals only (STATION_SERIAL_PTY_ONLY, scripts/env.sh).
# device-sim ends with this script (its parent) at the latest.
rm -f "$run/devices.ready"
"$root/$build/tools/device-sim/device-sim" --ready-file "$run/devices.ready" --log "$run/log/devices.log" \
  --stay --exit-with-parent printer=gen2 bill=id003 coin=velto </dev/null >"$run/log/device-sim.out" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do [ -s "$run/devices.ready" ] && break; sleep 0.05; done
[ -s "$run/devices.ready" ] || { log "the device simulator did not start (see run/log/device-sim.out)"; exit 1; }
device_port() { awk -v n="$1" '$1 == n { print $3 }' "$run/devices.ready"; }
device_setting() {   # key value caption: the group TERMINAL's setting; once when once=1
  local where=""
  [ "${4:-0}" = 1 ] && where="WHERE NOT EXISTS (SELECT 1 FROM CONFIGURATION WHERE CLIENT_IP = 'TERMINAL' AND ATTR_NAME = '$1')"
  printf "MERGE INTO CONFIGURATION c USING (SELECT 'TERMINAL' CLIENT_IP, '%s' ATTR_NAME, '%s' V FROM RDB\$DATABASE %s) n\n  ON c.CLIENT_IP = n.CLIENT_IP AND c.ATTR_NAME = n.ATTR_NAME\n  WHEN MATCHED THEN UPDATE SET ATTR_STRING_VALUE = n.V\n  WHEN NOT MATCHED THEN INSERT (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_CAPTION) VALUES (n.CLIENT_IP, n.ATTR_NAME, n.V, '%s');\n" "$1" "$2" "$where" "$3"
}
{
  device_setting TICKET_TYPE 4202496 "Ticket printer type" 1     # 0x402000: FutureLogic GEN2
  device_setting BILL_ACC_TYPE 266240 "Bill acceptor type" 1     # 0x41000: JCM ID003
  device_setting COIN_SYS_TYPE 528384 "Coin system type" 1       # 0x81000: Velto board
  device_setting TICKET_PORT "$(device_port printer)" "Ticket port"
  device_setting BILL_ACC_PORT "$(device_port bill)" "Bill acceptor port"
  device_setting COIN_SYS_PORT "$(device_port coin)" "Coin system port"
  echo "COMMIT;"
} | ISC_USER="$db_user" ISC_PASSWORD="$db_password" isql-fb -q "127.0.0.1:$db" >"$run/log/devices-db.out" 2>&1 \
  || { log "the device ports could not be stored (see run/log/devices-db.out)"; exit 1; }
log "device simulator: printer $(device_port printer), validator $(device_port bill), coin board $(device_port coin)"

# ---- the display -----------------------------------------------------------------------------
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 91 160); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then disp=$n; break; fi
  done
  Xvfb ":$disp" -screen 0 1920x1080x24 -nolisten tcp >"$run/log/xvfb.out" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 100); do [ -e "/tmp/.X11-unix/X$disp" ] && break; sleep 0.05; done
  export DISPLAY=":$disp"
  if command -v openbox >/dev/null; then
    openbox >"$run/log/openbox.out" 2>&1 &
    pids+=($!)
  fi
  if command -v x11vnc >/dev/null; then
    x11vnc -display "$DISPLAY" -localhost -nopw -forever -shared \
      -o "$run/log/x11vnc.out" >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 1 50); do grep -q "PORT=" "$run/log/x11vnc.out" 2>/dev/null && break; sleep 0.1; done
    vnc_port="$(sed -n 's/.*PORT=\([0-9]*\).*/\1/p' "$run/log/x11vnc.out" | head -n1)"
    [ -n "$vnc_port" ] && log "the screen: a VNC viewer on 127.0.0.1:$vnc_port (loopback only)"
  fi
fi

# ---- the station -----------------------------------------------------------------------------
scrambled="$(printf '%s\n%s\n' "$db_user" "$db_password" | "$build/tools/scramble/station_scramble" --stdin)"
export DB_UNAME="$(printf '%s\n' "$scrambled" | sed -n 1p)"
export DB_PASS="$(printf '%s\n' "$scrambled" | sed -n 2p)"
export TERMINAL_PORT=7777 TERMINAL_SSH_PORT=22
export WORKING_DIR="$run/station" OLD_GAMES_DIR="$run/old_games"
export DB_SRV=127.0.0.1/3050 STATION_DB_NAME="$db"
export NETWORK_NAME=lo
export LOG_FILENAME="$run/log/station.log"

log "starting the station (Escape ends it; its log: run/log/)"
cd "$run"
set +e
"$root/$build/src/terminal/program/station" &
station=$!
pids+=($station)
# The demo player's credit: once the station runs (its log names it at power-on), the simulated
# back office leaves a pay-in of 100.00 for it in the command queue.
(
  id=""
  for _ in $(seq 1 600); do
    id="$(sed -n 's/.*\*\*\* \([A-Za-z0-9_]*\) POWER_ON V.*/\1/p' "$run"/log/station_*.log 2>/dev/null | tail -n1)"
    [ -n "$id" ] && break
    sleep 0.1
  done
  if [ -z "$id" ]; then log "the station did not name itself: no demo credit"; exit 0; fi
  ISC_USER="$db_user" ISC_PASSWORD="$db_password" isql-fb -q "127.0.0.1:$db" >>"$run/log/demo-credit.out" 2>&1 <<SQL
INSERT INTO COMMAND_QUEUE (CMD_FROM, CMD_FOR, CMD_NAME, CMD_PARAM1, CMD_PARAM2)
  VALUES ('BACKOFFICE_1', '$id', 'PAYIN', 10000, '1002');
COMMIT;
SQL
  log "the back office paid 100.00 in for $id (a PAYIN command; see run/log/station_*.log)"
) &
pids+=($!)
wait $station
status=$?
set -e
log "the station ended with $status"
exit $status
