#!/usr/bin/env bash
# Installs what is missing, builds and starts the local installation and the station.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
# shellcheck source=env.sh
. scripts/env.sh

# The build writes the demo artwork (images, fonts, sounds) into build/resources, the resource
# directory the station reads its pictures from.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
export STATION_RESOURCE_DIR="$root/build/resources"
echo "Demo artwork: $STATION_RESOURCE_DIR"

echo "The station program does not exist yet: only its libraries, tools and tests are built so far." >&2
echo "Use scripts/test.sh to build and test what is there." >&2
exit 1
