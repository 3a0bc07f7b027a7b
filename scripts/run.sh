#!/usr/bin/env bash
# Installs what is missing, builds Korvelin and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVELIN_TESTS=OFF -DKORVELIN_BENCH=OFF
cmake --build "$root/build"
KORVELIN_DATA_DIR="${KORVELIN_DATA_DIR:-$root/build/share/korvelin}" exec "$root/build/bin/korvelin" "$@"
