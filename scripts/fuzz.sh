#!/bin/bash
# Builds and runs the libFuzzer targets of fuzz/ in build-fuzz/ (clang, ASan + UBSan).
#
#   scripts/fuzz.sh [options] [target ...]      targets: table iff msp pic img emf gem ras tiff_header (default: all)
#     --seed-corpus   add the small committed fixtures to fuzz/corpus/<target>/ first
#     --replay        run every corpus file once (what CI does)
#     --short N       fuzz each target for N seconds with a fixed seed (-seed=1)
#     --runs N        fuzz each target for N inputs with the fixed seed (the same inputs everywhere)
#     --merge         after fuzzing, merge the finds that add coverage into fuzz/corpus/<target>/
#     --build DIR     build folder (default: build-fuzz under the repository root)
#
# CI: scripts/fuzz.sh --replay --runs 3000. Long runs: scripts/fuzz.sh --short 3600 --merge pic.
# Crashes, leaks and timeouts are left in <build>/artifacts/<target>/ and make the exit code 1;
# a real one becomes a fixture in tests/fixtures/crashes/ (the robustness test replays those).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build="$repo/build-fuzz"
all_targets=(table iff msp pic img emf gem ras tiff_header)
seed_corpus=0 replay=0 seconds=0 runs=0 merge=0 targets=()

while [ $# -gt 0 ]; do
    case "$1" in
        --seed-corpus) seed_corpus=1 ;;
        --replay) replay=1 ;;
        --short) seconds=${2:?--short needs a number of seconds}; shift ;;
        --runs) runs=${2:?--runs needs a number of inputs}; shift ;;
        --merge) merge=1 ;;
        --build) build=${2:?--build needs a folder}; shift ;;
        -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
        -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
        *) targets+=("$1") ;;
    esac
    shift
done
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")
case "$seconds" in (*[!0-9]*|'') echo "fuzz.sh: --short takes whole seconds" >&2; exit 2 ;; esac
case "$runs" in (*[!0-9]*|'') echo "fuzz.sh: --runs takes a whole number" >&2; exit 2 ;; esac

jobs=$(nproc 2>/dev/null || echo 2)
if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVV_ENGINE_ONLY=ON -DVV_SANITIZE=ON -DVV_FUZZ=ON -DVV_BUILD_TESTS=OFF
else
    cmake "$build" >/dev/null
fi
cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz_}"

[ $seed_corpus = 0 ] || python3 "$repo/fuzz/seed_corpus.py"

export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$repo/fuzz/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
# Our decoders may allocate up to 1 GiB (the engine's pixel cap at 32 bits per pixel). Through
# the table GraphicsMagick's pixel cache may reserve up to its own 3 GiB memory limit for a picture
# at the cap (a few bytes of run-length data can declare one); RSS stays limited as before.
own_limits=(-rss_limit_mb=2560 -malloc_limit_mb=1200 -timeout=10)
table_limits=(-rss_limit_mb=2560 -malloc_limit_mb=3100 -timeout=10)

# The lines that tell what went wrong and where: the error, our own frames, the saved input.
summary() {
    grep -E '==[0-9]+==ERROR|ERROR: libFuzzer|SUMMARY:|codec promise|Test unit written|ALARM|out-of-memory|^ +#[0-9]+ .* in (vv::|LLVMFuzzerTestOneInput)' \
        "$1" | head -n 30
}

status=0
for t in "${targets[@]}"; do
    bin="$build/fuzz/fuzz_$t"
    corpus="$repo/fuzz/corpus/$t"
    artifacts="$build/artifacts/$t"
    if [ "$t" = table ]; then limits=("${table_limits[@]}"); else limits=("${own_limits[@]}"); fi
    rm -rf "$artifacts"  # only this run's failures are listed at the end
    mkdir -p "$corpus" "$artifacts"
    if [ $replay = 1 ]; then
        echo "== replay $t ($(ls "$corpus" | wc -l) files)"
        "$bin" "${limits[@]}" -runs=0 -artifact_prefix="$artifacts/" "$corpus" \
            >"$artifacts/replay.log" 2>&1 || { status=1; summary "$artifacts/replay.log"; }
    fi
    if [ "$seconds" -gt 0 ] || [ "$runs" -gt 0 ]; then
        # A fixed number of inputs with the fixed seed tries the same inputs on every machine;
        # a time bound tries as many as the machine's speed allows.
        if [ "$runs" -gt 0 ]; then bound=(-runs="$runs"); what="$runs inputs"; else bound=(-max_total_time="$seconds"); what="${seconds}s"; fi
        # New finds go to a scratch folder; the committed corpus changes only through --merge.
        finds="$build/finds/$t"
        rm -rf "$finds" && mkdir -p "$finds"
        echo "== fuzz $t for $what"
        if "$bin" "${limits[@]}" -seed=1 "${bound[@]}" -print_final_stats=1 \
            -artifact_prefix="$artifacts/" "$finds" "$corpus" >"$artifacts/fuzz.log" 2>&1; then
            grep -E '^stat::(number_of_executed_units|new_units_added)' "$artifacts/fuzz.log" | tr '\n' ' '; echo
        else
            status=1; summary "$artifacts/fuzz.log"
        fi
        if [ $merge = 1 ] && [ -n "$(ls -A "$finds")" ]; then
            "$bin" "${limits[@]}" -merge=1 "$corpus" "$finds" >"$artifacts/merge.log" 2>&1 \
                || { status=1; summary "$artifacts/merge.log"; }
            echo "   corpus/$t: $(ls "$corpus" | wc -l) files after merge"
        fi
    fi
done

found=$(find "$build/artifacts" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
    -o -name 'oom-*' -o -name 'slow-unit-*' \) 2>/dev/null || true)
if [ -n "$found" ]; then
    echo "== artifacts (inputs that failed):"
    echo "$found"
fi
exit $status
