#!/usr/bin/env bash
# The whole suite under both sanitizer builds, one after the other: the address and
# undefined-behaviour build (build-address/), then the thread build (build-thread/). Run it after
# any change to threads, ownership or teardown. At the end of each build's run it prints the
# ctest summary, and every failing entry (<binary>:<suite>) with the first report its sanitizer
# made (or, for a failure no sanitizer reported, its first failure lines).
#   scripts/sanitize.sh                        both builds, the whole suite
#   STATION_TEST_JOBS=4 scripts/sanitize.sh    fewer tests at once on a shared machine
#   scripts/sanitize.sh -L db                  further arguments go to ctest
#   scripts/sanitize.sh --report LOG           only the failing entries of a ctest log kept before
# The builds compile at low priority (STATION_BUILD_NICE, default 10). Exit status 0 only when both
# runs were clean. Each run's whole output is kept in build-<sanitizer>/Testing/sanitize.log.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Prints each failing entry of a ctest log (as --output-on-failure writes it: a test's output
# follows its result line) with the first sanitizer report in its output.
report() {
  awk '
    # Template-heavy frames run to thousands of characters; the start of a line says enough.
    function cut(s) { return length(s) > 240 ? substr(s, 1, 240) "..." : s }
    function flush(   i, n, shown) {
      if (name == "") return
      printf "---- %s (%s)\n", name, result
      while (lines > 0 && body[lines] ~ /^[[:space:]]*$/) lines--
      if (lines == 0) {
        print "  (no output)"
      } else if (first == 0) {
        # No sanitizer spoke: the first failure the test framework printed, else the last lines.
        for (i = 1; i <= lines; i++)
          if (body[i] ~ /Failure$|\[  TIMEOUT \]|\[  FAILED  \]|Assertion .* failed|terminate called/) break
        if (i > lines) i = (lines > 12 ? lines - 11 : 1)
        print "  (no sanitizer report)"
        for (n = 0; n < 12 && i + n <= lines; n++) print "  " cut(body[i + n])
      } else {
        shown = 0
        for (i = first; i <= lines && shown < max; i++) {
          print "  " cut(body[i])
          shown++
          if (body[i] ~ /^SUMMARY: (Address|Thread|UndefinedBehavior|Leak)Sanitizer/) break
        }
        if (shown == max && i <= lines) print "  ... (the rest is in the log)"
      }
      name = ""
    }
    BEGIN { max = 80 }
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
      flush()
      if ($0 ~ /\*\*\*/ && $0 !~ /\*\*\*Skipped/) {
        name = $0
        sub(/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /, "", name)
        result = name
        sub(/ .*/, "", name)
        sub(/^[^ ]* +\.* */, "", result)
        sub(/ +[0-9.]+ sec$/, "", result)
        sub(/^\*+/, "", result)
        lines = 0
        first = 0
      }
      next
    }
    /^ +Start +[0-9]+: / || /^[0-9]+% tests passed/ { flush(); next }
    name != "" {
      body[++lines] = $0
      if (first == 0 && ($0 ~ /^==[0-9]+==ERROR: (Address|Leak)Sanitizer/ || $0 ~ /^WARNING: ThreadSanitizer:/ ||
                         $0 ~ /^(FATAL: )?ThreadSanitizer:/ || $0 ~ /runtime error: /))
        first = lines
    }
    END { flush() }
  ' "$1"
}

if [ "${1:-}" = "--report" ]; then
  [ -r "${2:-}" ] || { echo "sanitize: --report needs a readable ctest log" >&2; exit 2; }
  report "$2"
  exit 0
fi
cd "$root"

export STATION_BUILD_NICE="${STATION_BUILD_NICE:-10}"
status=0
summaries=()
for san in address thread; do
  log="$root/build-$san/Testing/sanitize.log"
  mkdir -p "$(dirname "$log")"
  echo "sanitize: the $san build, its whole output in $log"
  start=$SECONDS
  # scripts/test.sh builds, starts the services and a display, sets the sanitizer options and runs ctest.
  STATION_SANITIZE="$san" bash scripts/test.sh "$@" >"$log" 2>&1
  code=$?
  took=$((SECONDS - start))
  summary="$(grep -m1 -E '^[0-9]+% tests passed' "$log" || echo 'no ctest summary (the build or the start failed; see the log)')"
  summaries+=("$san: $summary; $((took / 60)) min $((took % 60)) s with the build")
  echo "sanitize: $san: $summary ($took s)"
  if [ "$code" -ne 0 ]; then
    status=1
    report "$log"
    # A build or start-up failure has no test entries: the end of the log says why.
    grep -qE '^[0-9]+% tests passed' "$log" || tail -n 30 "$log"
  fi
done
printf 'sanitize: %s\n' "${summaries[@]}"
exit "$status"
