#!/usr/bin/env bash
# The load check to run before stopping work (not part of CI): the whole suite several times, ctest
# running three times as many tests at once as there are cores, while a CPU hog keeps half of the
# cores busy. A test that counts on another thread or process being scheduled within some time
# fails here. At the end it prints every ctest entry (<binary>:<suite>) that failed in any run,
# with how often.
#   scripts/stress-tests.sh            three runs
#   STRESS_RUNS=5 scripts/stress-tests.sh
#   scripts/stress-tests.sh -L db      further arguments go to ctest (here: only the db groups)
#   STATION_SANITIZE=thread scripts/stress-tests.sh   (the sanitizer build, as scripts/test.sh)
# Exit status 0 only when every run was clean. Each run's output is kept in
# <build>/Testing/stress/run-N.log.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

runs="${STRESS_RUNS:-3}"
cores="$(nproc)"
jobs=$((3 * cores))
hogs=$(((cores + 1) / 2))
san="${STATION_SANITIZE:-}"
build="$root/build${san:+-$san}"
out="$build/Testing/stress"

bash scripts/install-deps.sh
command -v stress-ng >/dev/null || { echo "stress-tests: stress-ng is missing (scripts/packages.txt)" >&2; exit 2; }

stress-ng --cpu "$hogs" --cpu-method all --quiet &
hog=$!
trap 'kill "$hog" 2>/dev/null || true; wait "$hog" 2>/dev/null || true' EXIT
echo "stress-tests: $runs runs of the suite, ctest -j $jobs, a CPU hog on $hogs of $cores cores"

mkdir -p "$out"
rm -f "$out"/run-*.log "$out"/run-*.failed
for run in $(seq 1 "$runs"); do
  echo "stress-tests: run $run of $runs"
  start=$SECONDS
  # scripts/test.sh builds, starts the services and a display, and runs ctest; a later -j wins.
  if bash scripts/test.sh -j "$jobs" "$@" >"$out/run-$run.log" 2>&1; then
    : >"$out/run-$run.failed"
  else
    failed="$build/Testing/Temporary/LastTestsFailed.log"
    if [ -s "$failed" ]; then
      cut -d: -f2- "$failed" >"$out/run-$run.failed"
    else
      echo "(the run stopped before its tests; see $out/run-$run.log)" >"$out/run-$run.failed"
    fi
  fi
  echo "stress-tests: run $run: $(tail -n 40 "$out/run-$run.log" | grep -m1 'tests passed' || echo 'no summary')," \
    "$((SECONDS - start)) s"
done

echo
if cat "$out"/run-*.failed | grep -q .; then
  echo "stress-tests: entries (<binary>:<suite>) that failed (runs out of $runs):"
  cat "$out"/run-*.failed | sort | uniq -c | sort -rn | sed 's/^ */  /'
  exit 1
fi
echo "stress-tests: all $runs runs clean"
