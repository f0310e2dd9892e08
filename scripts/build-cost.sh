#!/usr/bin/env bash
# The cold build and test cost as a two-core CI sees it: a fresh build folder, no ccache, the
# configure, the build and every test pinned to two cores. Prints the CPU-seconds (user + sys: the
# main figure, as the wall time depends on what else the machine does), the wall times with the
# machine's load, the cost per thousand lines of code and the top 20 sources, targets and test
# binaries. Not part of .ci/run; installs nothing (run scripts/install-deps.sh first).
#
#   bash scripts/build-cost.sh [--cores 0,1] [--dir build-cost] [--jobs 2] [--test-jobs 4] [--build-only]
#                              [-- ctest args]
#   bash scripts/build-cost.sh --summary [--dir build-cost]   (the figures of an earlier run again)
#
# The tests run as scripts/test.sh runs them: twice as many entries at once as build jobs, and at
# least six.
# Leaves its figures in <dir>/cost/: cost.log (one line per compile, link or test entry: user sys
# wall kind output), the phases' times and summary.txt.
set -euo pipefail

# Called by the build itself for every compile and link (see the probe file written below).
if [ "${1:-}" = "--probe" ]; then
  kind=$2; shift 2
  if [ "$kind" = test ]; then
    # A ctest entry: the binary and its filter.
    exec /usr/bin/time -a -o "$STATION_COST_LOG" -f "%U %S %e $kind ${1##*/}:${2#--gtest_filter=}" "$@"
  fi
  out=; prev=
  for a in "$@"; do
    if [ "$prev" = "-o" ]; then out=$a; fi
    if [ -z "$out" ] && [[ "$a" == *.a ]]; then out=$a; fi
    prev=$a
  done
  exec /usr/bin/time -a -o "$STATION_COST_LOG" -f "%U %S %e $kind $out" "$@"
fi

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
cores=; dir=build-cost; jobs=2; test_jobs=; build_only=0; summary_only=0
while [ $# -gt 0 ]; do
  case "$1" in
    --cores) cores=$2; shift 2 ;;
    --dir) dir=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --test-jobs) test_jobs=$2; shift 2 ;;
    --build-only) build_only=1; shift ;;
    --summary) summary_only=1; shift ;;
    --) shift; break ;;
    *) echo "build-cost: unknown argument $1" >&2; exit 2 ;;
  esac
done
test_jobs=${test_jobs:-$((2 * jobs > 6 ? 2 * jobs : 6))}
if [ -z "$cores" ]; then
  # The first two processors this shell may use.
  cores=$(taskset -cp $$ | sed 's/.*: //' | tr ',' '\n' | head -2 | sed 's/-.*//' | paste -sd,)
  case "$cores" in *,*) ;; *) cores="$cores,$((cores + 1))" ;; esac
fi
for tool in /usr/bin/time taskset ninja; do
  command -v "$tool" >/dev/null || { echo "build-cost: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done

# The figures go beside the build: under the given folder itself when it is an absolute path.
case "$dir" in /*) out="$dir/cost" ;; *) out="$root/$dir/cost" ;; esac
export STATION_COST_LOG="$out/cost.log"
if [ $summary_only -eq 1 ]; then
  [ -f "$STATION_COST_LOG" ] || { echo "build-cost: no figures in $out (run without --summary first)" >&2; exit 1; }
  build_only=1
  [ -f "$out/LastTest.log" ] && build_only=0
fi
test_rc=0
# The measured run (skipped by --summary, which only prints the figures of the last one).
if [ $summary_only -eq 0 ]; then
# shellcheck source=env.sh
. scripts/env.sh
rm -rf "$dir"
mkdir -p "$out"
export CCACHE_DISABLE=1
: > "$STATION_COST_LOG"
cat > "$out/probe.cmake" <<EOF
set_property(GLOBAL PROPERTY RULE_LAUNCH_COMPILE "bash $root/scripts/build-cost.sh --probe compile")
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "bash $root/scripts/build-cost.sh --probe link")
EOF

load() { cut -d' ' -f1-3 /proc/loadavg; }
# phase NAME command...: runs the command on the pinned cores, its times in $out/NAME.time.
phase() {
  local name=$1; shift
  echo "load before $name: $(load)" >> "$out/load.txt"
  local rc=0
  /usr/bin/time -o "$out/$name.time" -f "%e %U %S" taskset -c "$cores" "$@" > "$out/$name.log" 2>&1 || rc=$?
  echo "load after $name: $(load)" >> "$out/load.txt"
  if [ $rc -ne 0 ]; then echo "build-cost: $name failed ($rc), see $out/$name.log" >&2; fi
  return $rc
}

if [ -x scripts/firebird.sh ] && [ $build_only -eq 0 ]; then scripts/firebird.sh start >/dev/null; fi
echo "build-cost: cores $cores, $jobs build jobs, $test_jobs test jobs, into $dir (machine: $(nproc) processors, load $(load))"
phase configure cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_PROJECT_INCLUDE="$out/probe.cmake"
phase build cmake --build "$dir" -j "$jobs"
if [ $build_only -eq 0 ]; then
  # shellcheck source=xvfb.sh
  . scripts/xvfb.sh
  # Every entry runs under the probe (cmake/StationTestRegister.cmake puts it before the command).
  STATION_TEST_LAUNCHER="bash $root/scripts/build-cost.sh --probe test" \
    phase test ctest --test-dir "$dir" -j "$test_jobs" "$@" || test_rc=$?
  cp "$dir/Testing/Temporary/LastTest.log" "$out/" 2>/dev/null || true
fi
fi

# The figures: a "sort | head" cut short by head is no failure here.
set +o pipefail
lines=$(find src tests tools -name '*.cpp' -o -name '*.h' | xargs cat | wc -l)
{
  echo "== cold build and test on cores $cores ($jobs build jobs, $test_jobs test jobs), $(git rev-parse --short HEAD 2>/dev/null || echo '?'), $((lines / 1000)) thousand lines (.cpp/.h)"
  cat "$out/load.txt"
  for p in configure build test; do
    [ -f "$out/$p.time" ] || continue
    read -r wall user sys < <(tail -1 "$out/$p.time")
    awk -v p="$p" -v w="$wall" -v u="$user" -v s="$sys" -v l="$lines" \
      'BEGIN { printf "%-9s wall %7.0f s  CPU %7.0f s (user %.0f + sys %.0f)  %.1f CPU-s per thousand lines\n", p, w, u + s, u, s, (u + s) * 1000 / l }'
  done
  # (A command that failed leaves a line "Command exited with non-zero status N" of its own: skipped.)
  awk '$4 ~ /^(compile|link|test)$/ { c[$4] += $1 + $2; n[$4]++ } END { for (k in c) printf "%-9s %5d commands, CPU %.0f s\n", k, n[k], c[k] }' "$STATION_COST_LOG"
  # Compile and link CPU by area: the station's sources, the tests and the tools.
  awk '$4 == "compile" || $4 == "link" { a = "src"; if ($5 ~ /(^|\/)tests\//) a = "tests"; else if ($5 ~ /(^|\/)tools\//) a = "tools"
         c[a " " $4] += $1 + $2 } END { for (k in c) printf "%-15s CPU %.0f s\n", k, c[k] }' "$STATION_COST_LOG" | sort
  echo
  echo "== top 20 sources (compile CPU-s)"
  awk '$4 == "compile" { printf "%8.1f  %s\n", $1 + $2, $5 }' "$STATION_COST_LOG" | sort -rn | head -20
  echo
  echo "== top 20 targets (compile + link CPU-s)"
  awk '$4 == "compile" || $4 == "link" {
      t = $5
      if ($4 == "compile") { sub(/\.dir\/.*/, "", t); sub(/.*CMakeFiles\//, "", t) }
      else { sub(/.*\//, "", t); sub(/^lib/, "", t); sub(/\.a$/, "", t) }
      cpu[t] += $1 + $2; if ($4 == "link") lk[t] += $1 + $2
    } END { for (t in cpu) printf "%8.1f  %-36s (link %.1f)\n", cpu[t], t, lk[t] }' "$STATION_COST_LOG" | sort -rn | head -20
  echo
  echo "== top 20 links (CPU-s)"
  awk '$4 == "link" { printf "%8.1f  %s\n", $1 + $2, $5 }' "$STATION_COST_LOG" | sort -rn | head -20
  if [ -f "$out/LastTest.log" ]; then
    echo
    echo "== top 20 test binaries (CPU-s and wall seconds of their ctest entries, added up)"
    awk '$4 == "test" { b = $5; sub(/:.*/, "", b); c[b] += $1 + $2; w[b] += $3; n[b]++ }
         END { for (k in c) printf "%8.1f  %8.1f  %-36s %5d entries\n", c[k], w[k], k, n[k] }' "$STATION_COST_LOG" |
      sort -rn | head -20
    echo
    echo "== top 20 ctest entries by wall seconds (CPU-s beside)"
    awk '$4 == "test" { printf "%8.1f  %8.1f  %s\n", $3, $1 + $2, $5 }' "$STATION_COST_LOG" | sort -rn | head -20
    echo
    echo "== top 20 ctest entries by CPU-s (wall seconds beside)"
    awk '$4 == "test" { printf "%8.1f  %8.1f  %s\n", $1 + $2, $3, $5 }' "$STATION_COST_LOG" | sort -rn | head -20
    echo
    tail -n 3 "$out/test.log"
  fi
} | tee "$out/summary.txt"
exit $test_rc
