#!/usr/bin/env bash
# Installs what is missing, builds and starts the local installation and the station.
set -euo pipefail
echo "The station program does not exist yet: only its framework libraries and tests are built so far." >&2
echo "Use scripts/test.sh to build and test what is there." >&2
exit 1
