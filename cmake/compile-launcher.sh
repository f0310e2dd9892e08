#!/usr/bin/env bash
# The C++ compiler launcher of the build: runs the compile command (through ccache when the build
# found it). When the unit is a unity batch (Unity/unity_*_cxx.cxx, see station_unity in
# StationHelpers.cmake) and the compile fails on a clash of names, it adds which files the batch
# holds and how to resolve it.
unit=
for a in "$@"; do
  case "$a" in */Unity/unity_*_cxx.cxx) unit=$a ;; esac
done
if [ -z "$unit" ]; then
  exec "$@"
fi

err=$(mktemp "${TMPDIR:-/tmp}/station-unity.XXXXXX")
trap 'rm -f "$err"' EXIT
"$@" 2>"$err"
rc=$?
cat "$err" >&2
if [ $rc -ne 0 ] && grep -qE 'redefinition of|conflicting declaration|previous(ly)? (definition|declared|declaration)|is ambiguous|ambiguating new declaration' "$err"; then
  {
    echo "note: ${unit##*/} is a unity batch: these files are compiled together as one unit:"
    sed -n 's|^#include "\(.*\)"$|  \1|p' "$unit"
    echo "note: two of them declare the same file-local name (anonymous namespace, static function or"
    echo "      'using namespace'). Give one of them a name of its own, or compile the file alone by"
    echo "      listing it under NO_UNITY in its station_library(...) or station_test(...) call"
    echo "      (docs/architecture.md, unity batches)."
  } >&2
fi
exit $rc
