#!/usr/bin/env bash
# The load check to run before stopping work (not part of CI): the whole suite several times in two
# set-ups, each as scripts/test.sh runs it:
#   hog        all cores, while a CPU hog keeps half of them busy;
#   two-cores  pinned to two cores (taskset), as a small CI machine runs it.
# A test that counts on another thread or process being scheduled within some time fails here. At
# the end it prints every case that failed in any run, with its first failure line and how often.
#   scripts/stress-tests.sh                       three runs of each set-up, taken in turn
#   STRESS_RUNS=5 scripts/stress-tests.sh
#   STRESS_SETUPS=two-cores scripts/stress-tests.sh
#   STRESS_CORES=2,3 scripts/stress-tests.sh      the two cores of the two-core set-up (default: the
#                                                 first two this shell may use)
#   scripts/stress-tests.sh -L db                 further arguments go to ctest (here: only the db groups)
#   STATION_SANITIZE=thread scripts/stress-tests.sh   (the sanitizer build, as scripts/test.sh)
# Exit status 0 only when every run was clean. Each run's output, ctest's full log and its failed
# cases are kept in <build>/Testing/stress/<set-up>-<run>.{log,LastTest.log,failed}.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

runs="${STRESS_RUNS:-3}"
setups="${STRESS_SETUPS:-hog two-cores}"
cores="$(nproc)"
hogs=$(((cores + 1) / 2))
# The first two cores this shell may use ("0-3,6" is 0,1,2,3,6).
allowed="$(taskset -cp $$ | sed 's/.*: //' | tr ',' '\n' |
  awk -F- '{ last = NF > 1 ? $2 : $1; for (c = $1; c <= last; c++) print c }' | head -2 | paste -sd,)"
pair="${STRESS_CORES:-$allowed}"
san="${STATION_SANITIZE:-}"
build="$root/build${san:+-$san}"
out="$build/Testing/stress"

for setup in $setups; do
  case "$setup" in hog | two-cores) ;; *) echo "stress-tests: no set-up '$setup' (hog, two-cores)" >&2; exit 2 ;; esac
done
bash scripts/install-deps.sh
for tool in stress-ng taskset python3; do
  command -v "$tool" >/dev/null || { echo "stress-tests: $tool is missing (scripts/packages.txt)" >&2; exit 2; }
done

hog=
stop_hog() {
  if [ -n "$hog" ]; then
    kill "$hog" 2>/dev/null || true
    wait "$hog" 2>/dev/null || true
  fi
  hog=
}
trap stop_hog EXIT

mkdir -p "$out"
rm -f "$out"/*.log "$out"/*.failed
echo "stress-tests: $runs run(s) of each set-up ($setups): hog = all $cores cores with a CPU hog on $hogs," \
  "two-cores = pinned to cores $pair"
for run in $(seq 1 "$runs"); do
  for setup in $setups; do
    name="$setup-$run"
    start=$SECONDS
    load="$(cut -d' ' -f1-3 /proc/loadavg)"
    command=(bash scripts/test.sh "$@")
    if [ "$setup" = hog ]; then
      stress-ng --cpu "$hogs" --cpu-method all --quiet &
      hog=$!
    else
      command=(taskset -c "$pair" "${command[@]}")
    fi
    # scripts/test.sh builds what changed, starts the services and a display, and runs ctest.
    rm -f "$build/Testing/Temporary/LastTest.log"
    status=0
    "${command[@]}" >"$out/$name.log" 2>&1 || status=$?
    stop_hog
    if [ -f "$build/Testing/Temporary/LastTest.log" ]; then
      cp "$build/Testing/Temporary/LastTest.log" "$out/$name.LastTest.log"
      python3 scripts/test-failures.py "$out/$name.LastTest.log" "$out/$name.log" >"$out/$name.failed"
    else
      printf -- '-\t-\tthe run stopped before its tests (status %s); see %s\n' "$status" "$out/$name.log" >"$out/$name.failed"
    fi
    if [ "$status" -ne 0 ] && [ ! -s "$out/$name.failed" ]; then
      printf -- '-\t-\tctest ended with status %s and no failed entry; see %s\n' "$status" "$out/$name.log" >"$out/$name.failed"
    fi
    echo "stress-tests: $setup run $run: $(grep -m1 'tests passed' "$out/$name.log" || echo 'no summary'), " \
      "$((SECONDS - start)) s, load at its start $load; $(grep -m1 '^test.sh: ' "$out/$name.log" | sed 's/^test.sh: //')"
  done
done

echo
if cat "$out"/*.failed | grep -q .; then
  echo "stress-tests: the cases that failed (set-up, runs it failed in out of $runs, entry, case, first failure):"
  for setup in $setups; do
    for run in $(seq 1 "$runs"); do
      sed "s/^/$setup\t/" "$out/$setup-$run.failed"
    done
  done | awk -F'\t' '
    { key = $1 "\t" $2 "\t" $3; if (!(key in first)) { first[key] = $4; order[++n] = key } count[key]++ }
    END { for (i = 1; i <= n; i++) { split(order[i], k, "\t"); printf "  %-9s %d  %s  %s\n      %s\n", k[1], count[order[i]], k[2], k[3], first[order[i]] } }'
  exit 1
fi
echo "stress-tests: all runs clean"
