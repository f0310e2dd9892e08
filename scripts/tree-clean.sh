#!/usr/bin/env bash
# Whether the test suite left the checkout as it found it: nothing a test, tool or benchmark
# writes belongs in the tree (they write under run/, the build folder or a temporary folder).
#
#   tree-clean.sh record SNAPSHOT [ROOT]    notes what git reports of ROOT now (before the suite)
#   tree-clean.sh compare SNAPSHOT [ROOT]   fails naming every entry git reports now that it did not
#                                           report when the snapshot was taken (after the suite)
#
# An entry is a line of `git status --porcelain` (new, changed or deleted files; ignored ones such as
# build*/ and run/ are not listed), so a tree that already held work of its own is compared with
# itself, not with a clean one. A checkout without git metadata (an unpacked archive) or a machine
# without git cannot be compared: the check says so and passes. The suite runs "record" first and
# "compare" after every other test (the ctest fixture "checkout" of tests/tree/).
set -uo pipefail
say() { echo "tree-clean: $*"; }

[ $# -ge 2 ] || { echo "usage: tree-clean.sh record|compare SNAPSHOT [ROOT]" >&2; exit 2; }
action="$1" snapshot="$2"
root="${3:-$(dirname "${BASH_SOURCE[0]}")/..}"
root="$(cd "$root" 2>/dev/null && pwd)" || { say "no folder ${3:-}"; exit 2; }

if ! command -v git >/dev/null 2>&1; then
  say "git is not installed: the checkout $root cannot be compared (passed unchecked)"
  exit 0
fi
# Only the checkout's own metadata counts: a folder without any, even inside another repository's
# work tree, is not compared with that repository.
# (safe.directory: a clone owned by another user than the one running the suite is still read.)
git_() { git -c safe.directory='*' -C "$root" "$@"; }
top="$(git_ rev-parse --show-toplevel 2>/dev/null)" || top=""
if [ -z "$top" ] || [ "$(cd "$top" && pwd -P)" != "$(cd "$root" && pwd -P)" ]; then
  say "$root has no git metadata of its own (not a clone): nothing to compare (passed unchecked)"
  exit 0
fi

status_now() { git_ status --porcelain=v1 --untracked-files=all --ignore-submodules=none; }

case "$action" in
  record)
    now="$(status_now)" || { say "git status failed in $root"; exit 1; }
    mkdir -p "$(dirname "$snapshot")" || exit 1
    printf '%s' "$now" > "$snapshot" || { say "cannot write $snapshot"; exit 1; }
    if [ -n "$now" ]; then
      say "the checkout holds $(printf '%s\n' "$now" | wc -l) changed or new entries before the suite; only further ones will count"
    else
      say "the checkout is clean before the suite"
    fi
    ;;
  compare)
    now="$(status_now)" || { say "git status failed in $root"; exit 1; }
    before=""
    if [ -f "$snapshot" ]; then
      before="$(cat "$snapshot")"
    else
      say "no snapshot $snapshot (the suite's first step did not run): compared with a clean checkout"
    fi
    added="$(comm -13 <(printf '%s\n' "$before" | sort -u) <(printf '%s\n' "$now" | sort -u) | sed '/^$/d')"
    if [ -n "$added" ]; then
      say "the suite left these in the checkout $root (a test, tool or benchmark wrote into the tree,"
      say "or the tree was edited while the suite ran); write under run/, the build folder or a temporary folder:"
      printf '%s\n' "$added" | sed 's/^/  /'
      exit 1
    fi
    say "the checkout is as the suite found it"
    ;;
  *)
    echo "usage: tree-clean.sh record|compare SNAPSHOT [ROOT]" >&2
    exit 2
    ;;
esac
