#!/bin/sh
# Builds the whole program and its tests with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer (and the standard library's bounds checks), and runs every test.
#   scripts/sanitize.sh [builddir] [ctest arguments...]
# (default folder: build-asan under the repository root; CMAKE_BUILD_PARALLEL_LEVEL sets the
# number of jobs, else one per core). Safe to run again: an existing build folder is reused.
#
# Every sanitizer report, from a test or from a program a test starts (the program under Xvfb,
# the probes), is written to <builddir>/sanitizer-reports/ and listed at the end: a program a test
# ends may report after the test has looked at it. The exit code is non-zero when the build fails,
# a test fails or any report was written.
#
# clang rather than g++: with the sanitizers it compiles our files in about two thirds of g++'s
# time at -O1 (a third at -O2 -g), and the whole tree with its tests fits the test command's time
# on two cores. (The fuzzing tree, scripts/fuzz.sh, is clang too; g++ and clang sanitizer objects
# never meet.) -O1 with line tables only: stack traces keep their lines, the build stays quick.
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$repo/build-asan"}
[ $# -gt 0 ] && shift
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}
reports="$build/sanitizer-reports"

# Leaks inside uninstrumented third-party libraries are suppressed by library name only
# (fuzz/lsan.supp); a leak in our own code still fails. strict_string_checks stays off:
# libxkbcommon hands strings without their terminating zero to strtol. The programs the tests
# start take the test's environment, so these reach them too.
ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1:check_initialization_order=1"
ASAN_OPTIONS="$ASAN_OPTIONS:log_path=$reports/asan:log_exe_name=1"
LSAN_OPTIONS="suppressions=$repo/fuzz/lsan.supp:print_suppressions=0"
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan:log_exe_name=1"
# The truncated and corrupted variants of every fixture run a lighter set here (ASan is slower).
VV_ROBUSTNESS_LEVEL=${VV_ROBUSTNESS_LEVEL:-light}
# Exported before the build: test discovery runs the test executables too.
export ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS VV_ROBUSTNESS_LEVEL

rm -rf "$reports"
mkdir -p "$reports"
if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S "$repo" -B "$build" -G Ninja \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
        -DVV_SANITIZE=ON -DVV_BUILD_BENCH=OFF
else
    cmake "$build" >/dev/null
fi
status=0
cmake --build "$build" -j "$jobs" || status=$?

if [ $status = 0 ]; then
    ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 900 "$@" || status=$?
fi

found=$(find "$reports" -type f | sort)
if [ -n "$found" ]; then
    echo "== sanitizer reports (each one is a fault):"
    for f in $found; do
        echo "--- $f"
        head -n 80 "$f"
    done
    [ $status != 0 ] || status=1
fi
exit $status
