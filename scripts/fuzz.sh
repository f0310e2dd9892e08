#!/usr/bin/env bash
# Builds the drivers' libFuzzer targets (tests/fuzz/, clang with ASan and UBSan, in build-fuzz/) and
# runs each for a bounded time from the tests' seed corpus. Not part of scripts/test.sh or CI: the
# suite replays the seeds and a fixed set of their mutations (fuzz_replay_tests) instead.
#
# Usage: bash scripts/fuzz.sh [SECONDS] [TARGET...]
#   SECONDS  how long each target runs (default 60, or FUZZ_SECONDS)
#   TARGET   id003_frame, id003_status, ict_bytes, sas_framer, sas_classify, sas_exception_text,
#            sas_codecs, sas_host_answer, board_link_frame, brexav6_status, brexav6_answer,
#            cntswbat_frame, cntswbat_switches, ebds_frame, mei_notes, ssp_frame, ssp_poll,
#            gen2_status, ithaca_status, gen2_compose, ithaca_compose, galax_reply, galax_touch,
#            xorg_config, pyrit_reply, onewire_rom, elo_packet, microtouch_message, keydeck_frame,
#            keydeck_status, dunel_frame, lomb_frame, velto_status, sas_ticket_parsers, sas_responders,
#            sas_aft_transfer, sas_aft_registration, sas_aft_lock, sas_aft_transaction_text (default: all)
# A crashing input is kept in build-fuzz/crashes/<target>/ and the script ends with status 1; the
# corpus each run grew stays in build-fuzz/corpus/<target>/ for the next run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
. scripts/env.sh
seconds="${1:-${FUZZ_SECONDS:-60}}"
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(id003_frame id003_status ict_bytes sas_framer sas_classify sas_exception_text sas_codecs sas_host_answer
  board_link_frame brexav6_status brexav6_answer cntswbat_frame cntswbat_switches ebds_frame mei_notes ssp_frame ssp_poll
  gen2_status ithaca_status gen2_compose ithaca_compose galax_reply galax_touch xorg_config pyrit_reply
  onewire_rom elo_packet microtouch_message keydeck_frame keydeck_status dunel_frame lomb_frame velto_status
  sas_ticket_parsers sas_responders sas_aft_transfer sas_aft_registration sas_aft_lock sas_aft_transaction_text)
case "$seconds" in ''|*[!0-9]*) echo "fuzz.sh: SECONDS must be a whole number, not '$seconds'" >&2; exit 2 ;; esac
command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is missing (bash scripts/install-deps.sh)" >&2; exit 1; }

build="$root/build-fuzz"
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSTATION_FUZZ=ON -DSTATION_SANITIZE=address -DSTATION_BUILD_BENCHMARKS=OFF >"$build.configure.log" 2>&1 \
    || { tail -n 20 "$build.configure.log" >&2; exit 1; }
fi
cmake --build "$build" -j3 $(printf -- '--target fuzz_%s ' "${targets[@]}")

failed=0
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t" crashes="$build/crashes/$t"
  mkdir -p "$corpus" "$crashes"
  echo "fuzz.sh: $t for ${seconds}s"
  if ! ASAN_OPTIONS=abort_on_error=1 "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 \
      -artifact_prefix="$crashes/" -print_final_stats=1 "$corpus" "tests/fuzz/corpus/$t" >"$build/$t.log" 2>&1; then
    echo "fuzz.sh: $t FAILED; input kept in $crashes/ (log: $build/$t.log)" >&2
    tail -n 15 "$build/$t.log" >&2
    failed=1
  else
    echo "fuzz.sh: $t clean: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build/$t.log" | grep -o '[0-9]*$') runs"
  fi
done
exit "$failed"
