#!/usr/bin/env bash
# Creates a fresh station database on the local Firebird server and applies every schema script
# of db/schema/ in name order (010_*, 020_*, ...).
#   scripts/db-create.sh [--server HOST[/PORT]] [--replace] [--async-writes] <database path or alias>
#   scripts/db-create.sh [--server HOST[/PORT]] --upgrade <database path or alias>
# --upgrade brings an existing database up to date instead: the scripts of db/schema/ it has not
# recorded in SCHEMA_SCRIPTS yet are applied, in name order (a script changed after it was applied
# is not applied again).
# The login comes from ISC_USER/ISC_PASSWORD when set, otherwise the station's own user
# (scripts/firebird.sh start creates it). The path is the file as the server sees it; the server
# runs as user 'firebird', so its directory must be writable by that user
# (default place: /var/lib/firebird/3.0/data/). The scripts are applied with forced writes off
# (much faster); they are switched on at the end unless --async-writes asks to leave them off
# (test databases).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
server="${STATION_FB_SERVER:-127.0.0.1}"
replace=0
async=0
upgrade=0
while [ $# -gt 0 ]; do
  case "$1" in
    --server) server="$2"; shift 2 ;;
    --replace) replace=1; shift ;;
    --async-writes) async=1; shift ;;
    --upgrade) upgrade=1; shift ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
    --) shift; break ;;
    -*) echo "db-create.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
[ $# -eq 1 ] || { echo "usage: $0 [--server HOST[/PORT]] [--replace | --upgrade] [--async-writes] <database path>" >&2; exit 2; }
[ $upgrade -eq 0 ] || [ $replace -eq 0 ] || { echo "db-create.sh: --upgrade and --replace exclude each other" >&2; exit 2; }
db="$1"
case "$db" in
  *"'"*) echo "db-create.sh: a quote is not allowed in the database path" >&2; exit 2 ;;
esac

if [ -z "${ISC_USER:-}" ] || [ -z "${ISC_PASSWORD:-}" ]; then
  pwfile="${STATION_FB_PASSWORD_FILE:-/etc/firebird/3.0/station.password}"
  [ -r "$pwfile" ] || { echo "db-create.sh: no login: set ISC_USER/ISC_PASSWORD or run scripts/firebird.sh start" >&2; exit 1; }
  export ISC_USER="${STATION_FB_USER:-STATION}"
  ISC_PASSWORD="$(head -n1 "$pwfile")"
  export ISC_PASSWORD
fi

target="$server:$db"
if [ $replace -eq 1 ]; then
  # Drops an earlier database of that name; a missing one is not an error.
  isql-fb -q "$target" >/dev/null 2>&1 <<'SQL' || true
DROP DATABASE;
SQL
fi

mapfile -t scripts < <(find "$root/db/schema" -maxdepth 1 -name '*.sql' -printf '%f\n' | LC_ALL=C sort)
out="${DB_CREATE_LOG:-/dev/null}"

drop_and_fail() {
  echo "db-create.sh: creating $target failed ($1); rerun with DB_CREATE_LOG=/dev/stderr to see the output" >&2
  isql-fb -q "$target" >/dev/null 2>&1 <<'SQL' || true
DROP DATABASE;
SQL
  exit 1
}

if [ $upgrade -eq 1 ]; then
  # The names the database recorded; a script file name never holds a blank or a quote.
  applied="$(printf 'SET LIST ON;\nSELECT SCRIPT_NAME FROM SCHEMA_SCRIPTS;\n' | isql-fb -q "$target" 2>>"$out" \
    | sed -n 's/^SCRIPT_NAME[[:space:]]*//p')" \
    || { echo "db-create.sh: cannot read the applied schema scripts of $target" >&2; exit 1; }
  [ -n "$applied" ] || { echo "db-create.sh: $target records no schema scripts: not a station database" >&2; exit 1; }
  missing=()
  for s in "${scripts[@]}"; do
    grep -qxF "$s" <<<"$applied" || missing+=("$s")
  done
  if [ ${#missing[@]} -eq 0 ]; then
    echo "db-create.sh: $target is up to date" >&2
    exit 0
  fi
  {
    echo "SET AUTODDL ON;"
    for s in "${missing[@]}"; do
      echo "INPUT '$root/db/schema/$s';"
      echo "INSERT INTO SCHEMA_SCRIPTS (SCRIPT_NAME) VALUES ('$s');"
      echo "COMMIT;"
    done
  } | isql-fb -q -b -e -m "$target" >>"$out" 2>&1 \
    || { echo "db-create.sh: bringing $target up to date failed; rerun with DB_CREATE_LOG=/dev/stderr to see the output" >&2; exit 1; }
  echo "db-create.sh: applied ${#missing[@]} new schema script(s) to $target: ${missing[*]}" >&2
  exit 0
fi

# Service manager requests name the file without the host part; the login comes from the environment.
write_mode() {
  fbsvcmgr "${server}:service_mgr" action_properties dbname "$db" prp_write_mode "$1" >>"$out" 2>&1
}

printf "SET SQL DIALECT 3;\nCREATE DATABASE '%s' DEFAULT CHARACTER SET UTF8;\n" "$target" \
  | isql-fb -q -b >>"$out" 2>&1 || { echo "db-create.sh: cannot create $target" >&2; exit 1; }
write_mode prp_wm_async || drop_and_fail "write mode"
{
  echo "SET AUTODDL ON;"
  for s in "${scripts[@]}"; do
    echo "INPUT '$root/db/schema/$s';"
    echo "INSERT INTO SCHEMA_SCRIPTS (SCRIPT_NAME) VALUES ('$s');"
    echo "COMMIT;"
  done
} | isql-fb -q -b -e -m "$target" >>"$out" 2>&1 || drop_and_fail "schema scripts"
if [ $async -eq 0 ]; then write_mode prp_wm_sync || drop_and_fail "write mode"; fi
echo "db-create.sh: created $target with ${#scripts[@]} schema script(s)" >&2
