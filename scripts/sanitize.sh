#!/bin/sh
# Builds the image engine, its codecs and their tests with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs the tests. Usage: scripts/sanitize.sh [builddir]
# (default: build-asan under the repository root). The exit code is ctest's (or the build's,
# when the build fails). Safe to run again: an existing build folder is reused.
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$repo/build-asan"}
jobs=$(nproc 2>/dev/null || echo 2)

# Leaks inside the uninstrumented libraries (Qt's and GraphicsMagick's one-time state) are
# suppressed by name; a leak in our own code still fails the test.
ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
LSAN_OPTIONS="suppressions=$repo/fuzz/lsan.supp:print_suppressions=0"
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The truncated and corrupted variants of every fixture run a lighter set here (ASan is slower).
VV_ROBUSTNESS_LEVEL=${VV_ROBUSTNESS_LEVEL:-light}
# Exported before the build: test discovery runs the test executable too.
export ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS VV_ROBUSTNESS_LEVEL

if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S "$repo" -B "$build" -G Ninja \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVV_ENGINE_ONLY=ON -DVV_SANITIZE=ON
else
    cmake "$build" >/dev/null
fi
cmake --build "$build" -j "$jobs"

set +e
ctest --test-dir "$build" -j "$jobs" --output-on-failure
exit $?
