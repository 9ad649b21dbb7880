#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the main tree under CTest,
# then the whole program and its tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer (scripts/sanitize.sh), then the fuzz corpus replay with a short
# fixed-seed run (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-test -j "$jobs"
# No retries: a test that fails now and then is a fault to find.
ctest --test-dir build-test -j "$jobs" --output-on-failure --timeout 600

if [[ -x scripts/sanitize.sh ]]; then
  scripts/sanitize.sh build-asan
fi
if [[ -x scripts/fuzz.sh ]]; then
  scripts/fuzz.sh --replay --runs 3000
fi
