#!/usr/bin/env bash
# Installs what is missing, builds, and starts Vistrel-View (arguments go to the program).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVV_BUILD_TESTS=OFF >/dev/null
cmake --build build --target vistrel-view
exec build/app/vistrel-view "$@"
