#!/usr/bin/env bash
# Starts, stops or reports the local Firebird server that the station and its tests use.
#   scripts/firebird.sh start | stop | status
# Works without systemd: the server's guard process is started directly in the background, as
# the 'firebird' user, listening on 127.0.0.1 only. Idempotent and non-interactive.
# 'start' also makes sure the station's own database user exists; its password is generated once
# per machine into $STATION_FB_PASSWORD_FILE (default /etc/firebird/3.0/station.password, mode 600).
set -euo pipefail

FB_VER=3.0
ETC="/etc/firebird/$FB_VER"
CONF="$ETC/firebird.conf"
RUN="/var/run/firebird$FB_VER"
PIDFILE="$RUN/firebird.pid"
DATA="/var/lib/firebird/$FB_VER/data"
FBGUARD=/usr/sbin/fbguard
FBSERVER=/usr/sbin/firebird
PORT="${STATION_FB_PORT:-3050}"
SYSDBA_FILE="$ETC/SYSDBA.password"
STATION_USER="${STATION_FB_USER:-STATION}"
STATION_PW_FILE="${STATION_FB_PASSWORD_FILE:-$ETC/station.password}"
WAIT_SECONDS="${STATION_FB_WAIT_SECONDS:-30}"

log() { echo "firebird.sh: $*" >&2; }

need_root() {
  if [ "$(id -u)" -ne 0 ]; then log "must run as root (it starts the server as user firebird)"; exit 1; fi
}

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null; }

guard_running() { pidof "$FBGUARD" >/dev/null 2>&1; }

# Prints the SYSDBA password of this machine (written by the package's non-interactive install).
sysdba_password() {
  [ -r "$SYSDBA_FILE" ] || { log "cannot read $SYSDBA_FILE"; return 1; }
  ( set +u; ISC_PASSWORD=""; . "$SYSDBA_FILE"; printf '%s' "$ISC_PASSWORD" )
}

# A trivial request answered by the running server: its version through the service manager.
server_answers() {
  local pw
  pw="$(sysdba_password)" || return 1
  ISC_USER=SYSDBA ISC_PASSWORD="$pw" fbsvcmgr "127.0.0.1/$PORT:service_mgr" info_server_version >/dev/null 2>&1
}

# Keeps the server on loopback whatever the package configured.
ensure_loopback_config() {
  if ! grep -Eq '^[[:space:]]*RemoteBindAddress[[:space:]]*=[[:space:]]*(127\.0\.0\.1|localhost)[[:space:]]*$' "$CONF"; then
    sed -i -E 's/^([[:space:]]*RemoteBindAddress[[:space:]]*=.*)$/# \1/' "$CONF"
    echo "RemoteBindAddress = 127.0.0.1" >> "$CONF"
    log "set RemoteBindAddress = 127.0.0.1 in $CONF"
  fi
  if [ "$PORT" != "3050" ] && ! grep -Eq "^[[:space:]]*RemoteServicePort[[:space:]]*=[[:space:]]*$PORT[[:space:]]*$" "$CONF"; then
    sed -i -E 's/^([[:space:]]*RemoteServicePort[[:space:]]*=.*)$/# \1/' "$CONF"
    echo "RemoteServicePort = $PORT" >> "$CONF"
  fi
}

# Files that root may have created by opening databases in-process would lock the server out.
fix_permissions() {
  mkdir -p "$RUN" "$DATA"
  chown firebird:firebird "$RUN" "$DATA"
  chmod 0770 "$RUN" "$DATA"
  if [ -d /tmp/firebird ]; then chown -R firebird:firebird /tmp/firebird; fi
  if [ -d /var/log/firebird ]; then chown firebird:firebird /var/log/firebird; fi
}

wait_until() {
  local what="$1"; shift
  local deadline=$((SECONDS + WAIT_SECONDS))
  until "$@"; do
    if [ $SECONDS -ge $deadline ]; then log "timed out waiting for $what"; return 1; fi
    sleep 0.1
  done
}

station_user_works() {
  [ -s "$STATION_PW_FILE" ] || return 1
  ISC_USER="$STATION_USER" ISC_PASSWORD="$(head -n1 "$STATION_PW_FILE")" \
    fbsvcmgr "127.0.0.1/$PORT:service_mgr" info_server_version >/dev/null 2>&1
}

# Creates (or resets) the station's user with the password kept in its file. The statements go
# through isql's standard input and the logins through the environment, so no password shows up
# in a process list.
ensure_station_user() {
  if [ ! -s "$STATION_PW_FILE" ]; then
    umask 077
    mkdir -p "$(dirname "$STATION_PW_FILE")"
    head -c 64 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20 > "$STATION_PW_FILE"
    echo >> "$STATION_PW_FILE"
    chmod 600 "$STATION_PW_FILE"
  fi
  # The marker records that the user was created with its rights on this security database.
  local marker="$STATION_PW_FILE.ready"
  if [ -e "$marker" ] && station_user_works; then return 0; fi
  local pw sdb tmpdb
  pw="$(head -n1 "$STATION_PW_FILE")"
  sdb="$(sysdba_password)"
  tmpdb="$DATA/station_user_setup_$$.fdb"
  ISC_USER=SYSDBA ISC_PASSWORD="$sdb" isql-fb -q -b >/dev/null <<SQL
CREATE DATABASE '127.0.0.1/$PORT:$tmpdb';
CREATE OR ALTER USER $STATION_USER PASSWORD '$pw' USING PLUGIN Srp;
COMMIT;
GRANT CREATE DATABASE TO USER $STATION_USER;
COMMIT;
DROP DATABASE;
SQL
  station_user_works || { log "station user $STATION_USER could not be set up"; return 1; }
  touch "$marker"
  log "database user $STATION_USER ready (password in $STATION_PW_FILE)"
}

start() {
  need_root
  [ -x "$FBGUARD" ] && [ -x "$FBSERVER" ] || { log "Firebird server not installed (bash scripts/install-deps.sh)"; exit 1; }
  ensure_loopback_config
  if guard_running && port_open && server_answers; then
    ensure_station_user
    return 0
  fi
  if ! guard_running; then
    fix_permissions
    rm -f "$PIDFILE"
    # The guard goes into a session of its own: it stays in the session it was started from, and a
    # shell or test run that ends its whole session (a terminal closed, a job runner's clean-up) would
    # take the server every other user of this machine shares with it.
    if command -v start-stop-daemon >/dev/null 2>&1; then
      setsid start-stop-daemon --start --quiet --chuid firebird --pidfile "$PIDFILE" --exec "$FBGUARD" \
        -- -daemon -forever -pidfile "$PIDFILE" </dev/null >/dev/null 2>&1 || true
    else
      setsid runuser -u firebird -- "$FBGUARD" -daemon -forever -pidfile "$PIDFILE" </dev/null >/dev/null 2>&1 || true
    fi
  fi
  wait_until "the server port $PORT" port_open
  wait_until "the server to answer" server_answers
  ensure_station_user
  log "server running on 127.0.0.1:$PORT"
}

# The process of a pid when it runs the given program (checked through /proc), else nothing.
pid_running() {
  local pid="$1" exe="$2"
  [ -n "$pid" ] && [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$exe" ]
}

stop() {
  need_root
  # The pid file names the server; its parent is the guard that restarts it. Both are stopped by
  # their ids, the guard first so it does not start the server again.
  local server="" guard=""
  [ -r "$PIDFILE" ] && server="$(tr -dc '0-9' < "$PIDFILE")"
  if pid_running "$server" "$FBSERVER"; then
    guard="$(ps -o ppid= -p "$server" | tr -dc '0-9')"
    pid_running "$guard" "$FBGUARD" || guard=""
  else
    server=""
  fi
  if [ -z "$server" ]; then log "server not running (no live pid in $PIDFILE)"; return 0; fi
  [ -n "$guard" ] && kill "$guard" 2>/dev/null || true
  kill "$server" 2>/dev/null || true
  wait_until "the server to end" bash -c "! [ -e /proc/$server ]"
  [ -n "$guard" ] && wait_until "the guard to end" bash -c "! [ -e /proc/$guard ]"
  rm -f "$PIDFILE"
  log "server stopped"
}

status() {
  if guard_running && port_open && server_answers; then
    echo "running on 127.0.0.1:$PORT"
    return 0
  fi
  echo "not running"
  return 3
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  status) status ;;
  *) echo "usage: $0 start|stop|status" >&2; exit 2 ;;
esac
