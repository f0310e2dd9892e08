#!/usr/bin/env bash
# Installs what is missing, builds the station and runs every test.
#   STATION_SANITIZE=address scripts/test.sh   (ASan + UBSan build in build-address/)
#   STATION_SANITIZE=thread  scripts/test.sh   (TSan build in build-thread/)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
# shellcheck source=env.sh
. scripts/env.sh

san="${STATION_SANITIZE:-}"
build="build${san:+-$san}"
jobs="$(nproc)"
# Most test entries spend their time waiting (the database server, a master's rounds, a program's
# start), so ctest runs twice as many at once as there are cores, and at least six: on two cores
# six take the suite's wall time a third below four's. An entry that runs a whole program (a station
# program with its window, the run command's installation) counts for the cores it takes
# (STATION_TEST_LABEL_CORES, cmake/StationHelpers.cmake), so the slots around it go to entries
# that wait. The sanitizer builds' tests are CPU-bound and run one per core.
test_jobs=$((2 * jobs > 6 ? 2 * jobs : 6))
if [ -n "$san" ]; then test_jobs=$jobs; fi
test_jobs="${STATION_TEST_JOBS:-$test_jobs}"

# How many times slower than on a quiet machine of its own a whole program may go here: 1, one more
# for each core's worth of work the machine already carries (before this run builds: the load of
# the last minute or the tasks running now, whichever is more, per online core, rounded), one more
# on fewer than four cores; at most 10. The whole-program tests' waits on their program (its start
# above all: tests/support/fwk/WaitFor.h) and their ctest time-outs are stretched by it; a value
# set beforehand is kept.
if [ -z "${STATION_TEST_LOAD_FACTOR:-}" ]; then
  STATION_TEST_LOAD_FACTOR=$(awk -v cores="$jobs" -v online="$(getconf _NPROCESSORS_ONLN)" '
    { split($4, now, "/"); load = $1 > now[1] - 1 ? $1 : now[1] - 1
      f = 1 + int(load / online + 0.5); if (cores < 4) f++; if (f > 10) f = 10; print f }' /proc/loadavg)
fi
export STATION_TEST_LOAD_FACTOR STATION_TEST_JOBS="$test_jobs" STATION_TEST_CPUS="$jobs"
echo "test.sh: $jobs cores, ctest -j $test_jobs, load factor $STATION_TEST_LOAD_FACTOR" \
  "(load $(cut -d' ' -f1-3 /proc/loadavg))"

# Services the tests talk to (each script is idempotent).
if [ -x scripts/firebird.sh ]; then scripts/firebird.sh start; fi

# A new build folder is made for Ninja, which schedules the compiles of every target together (an
# existing folder keeps the generator it was made with).
gen=()
if [ ! -e "$build/CMakeCache.txt" ] && command -v ninja >/dev/null; then gen=(-G Ninja); fi
cmake -S . -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTATION_SANITIZE="$san" >/dev/null
# The benchmarks (tools/bench_*, run by hand, none by the suite) are built too on four cores or
# more; on fewer, the half hour of a small CI machine goes to the tests (cmake --build build
# --target benchmarks builds them there).
targets=(all)
if [ "$jobs" -ge 4 ]; then targets+=(benchmarks); fi
# STATION_BUILD_NICE (a nice increment) compiles at low priority on a shared machine.
nice -n "${STATION_BUILD_NICE:-0}" cmake --build "$build" -j "$jobs" --target "${targets[@]}"

if [ "$san" = "thread" ]; then
  # A child a test forks only execs (the signal tests start their program afresh): the sanitizer's
  # default stops a forked copy of a threaded program that starts threads of its own, which could
  # neither take its signals nor trust a lock another thread held at the fork.
  export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1 second_deadlock_stack=1 suppressions=$root/scripts/tsan.supp}"
fi
if [ "$san" = "address" ]; then
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1 halt_on_error=1}"
fi

# shellcheck source=xvfb.sh
. scripts/xvfb.sh
ctest --test-dir "$build" --output-on-failure -j "$test_jobs" "$@"
