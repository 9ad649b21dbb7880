#!/usr/bin/env bash
# Times two builds of vv-bench on the same files in one run, so a change can be shown to make
# nothing slower: each mode runs the two in turn (one warm-up each, then RUNS each), and prints
# the medians of the whole process's wall time and their ratio. The step mode prints its own
# in-process figures for each build instead (the time from "next picture" to the painted pane).
# Usage: scripts/bench/before-after.sh BEFORE_BENCH AFTER_BENCH DATA_DIR [MODE...]
#   MODE: fit thumb decode page step info (default: all). RUNS=n (default 5).
# DATA_DIR is what scripts/bench/make-data.sh wrote (photo24, photo12, mixed).
set -uo pipefail

if (($# < 3)); then
    sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
before=$(realpath "$1")
after=$(realpath "$2")
data=$(realpath "$3")
shift 3
modes=("$@")
((${#modes[@]})) || modes=(fit thumb decode page step info)
runs=${RUNS:-5}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_DATA_HOME=$tmp/data XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp/runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

timed() {
    local t0=$EPOCHREALTIME
    "$@" >"$tmp/out" 2>>"$tmp/err"
    local t1=$EPOCHREALTIME
    elapsed_ms=$(( (10#${t1//[.,]/} - 10#${t0//[.,]/}) / 1000 ))
}

median() {
    printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"
}

# compare NAME ARGS...: the two builds with the same arguments, in turn.
compare() {
    local name=$1
    shift
    local -a bt=() at=()
    local i
    timed "$before" "$@"
    timed "$after" "$@"
    for ((i = 0; i < runs; i++)); do
        timed "$before" "$@"
        bt+=("$elapsed_ms")
        timed "$after" "$@"
        at+=("$elapsed_ms")
    done
    local bm am
    bm=$(median "${bt[@]}")
    am=$(median "${at[@]}")
    awk -v n="$name" -v b="$bm" -v a="$am" 'BEGIN {
        printf "%-8s before %7d ms  after %7d ms  after/before %6.3f\n", n, b, a, (b > 0 ? a / b : 0) }'
}

files_of() {
    local -n out=$1
    out=()
    local path
    for path in "$2"/*; do
        [[ -f $path ]] && out+=("$path")
    done
}

echo "before $before"
echo "after  $after"
echo "$runs timed runs per side (median), $(nproc) cores"
for m in "${modes[@]}"; do
    case "$m" in
        fit) compare fit fit 1920 1080 "$data/photo24" ;;
        thumb) compare thumb thumb 160 "$data/photo12" ;;
        decode) compare decode decode "$data/photo24" ;;
        info) compare info info "$data/mixed" ;;
        page)
            files_of f "$data/photo12"
            compare page page 200 "${f[@]}"
            ;;
        step)
            files_of f "$data/photo24"
            for side in before after; do
                bench=$before
                [[ $side == after ]] && bench=$after
                "$bench" step "${f[@]}" 2>/dev/null | sed "s/^/step ($side)  /"
            done
            ;;
        *) echo "before-after: unknown mode $m" >&2 ;;
    esac
done
