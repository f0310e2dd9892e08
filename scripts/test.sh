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
# six take the suite's wall time a third below four's, while on eight, 24 at once start so many
# whole station programs together that some outwait their start (scripts/stress-tests.sh shows
# the suite holds at three times the cores, with half of them taken by a CPU hog); the sanitizer
# builds' tests are CPU-bound and run one per core.
test_jobs=$((2 * jobs > 6 ? 2 * jobs : 6))
if [ -n "$san" ]; then test_jobs=$jobs; fi
test_jobs="${STATION_TEST_JOBS:-$test_jobs}"

# Services the tests talk to (each script is idempotent).
if [ -x scripts/firebird.sh ]; then scripts/firebird.sh start; fi

# A new build folder is made for Ninja, which schedules the compiles of every target together (an
# existing folder keeps the generator it was made with).
gen=()
if [ ! -e "$build/CMakeCache.txt" ] && command -v ninja >/dev/null; then gen=(-G Ninja); fi
cmake -S . -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTATION_SANITIZE="$san" >/dev/null
# STATION_BUILD_NICE (a nice increment) compiles at low priority on a shared machine.
nice -n "${STATION_BUILD_NICE:-0}" cmake --build "$build" -j "$jobs"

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
