#!/usr/bin/env bash
# Times two builds of vv-bench on the same files in one run, so a change can be shown to make
# nothing slower: each mode runs the two in turn (one warm-up each, then RUNS each), and prints
# the medians of the whole process's wall time and their ratio. The step mode prints its own
# in-process figures for each build instead (the time from "next picture" to the painted pane).
# Usage: scripts/bench/before-after.sh BEFORE_BENCH AFTER_BENCH DATA_DIR [MODE...]
#   MODE: fit thumb decode page step info search stats headers (default: fit thumb decode page
#   step info). RUNS=n (default 5). search walks tree/; stats scans mixed/ and writes its reports.
#   headers: info and stats of both builds beside gm identify -ping over each type of headers/
#   and over all of them (every file named five times), in turns within one run: medians of the
#   wall time and of the CPU time (user + system), and each build's ratio to gm.
# DATA_DIR is what scripts/bench/make-data.sh wrote (photo24, photo12, mixed, headers).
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

# timed, median
source "$(dirname "$(realpath "$0")")/timed.sh"

# headers: per type and on the mix, info and stats of both builds and gm, in turns.
headers() {
    local names_file=$tmp/names
    local -a one mix=() f
    files_of f "$data/headers/tif"
    local k t base
    for ((k = 0; k < ${#f[@]}; k++)); do
        base=${f[k]##*/}
        base=${base%.tif}
        for t in tif png jpg gif bmp; do
            mix+=("$data/headers/$t/$base.$t")
        done
    done
    printf '%-10s %9s %9s %9s %9s %9s %9s %9s   %s\n' set gm-ms i.bef i.aft s.bef s.aft "" "" \
        "ratios to gm: info before/after, stats before/after; cpu-ms medians in brackets"
    for t in tif png jpg gif bmp mix; do
        if [[ $t == mix ]]; then one=("${mix[@]}"); else files_of one "$data/headers/$t"; fi
        local -a names=("${one[@]}" "${one[@]}" "${one[@]}" "${one[@]}" "${one[@]}")
        local -A wall=() cpu=()
        local side i
        local -a sides=(gm ib ia sb sa)
        for ((i = 0; i <= runs; i++)); do
            for side in "${sides[@]}"; do
                case $side in
                    gm) timed gm_identify_all "${names[@]}" ;;
                    ib) timed "$before" info "${names[@]}" ;;
                    ia) timed "$after" info "${names[@]}" ;;
                    sb) timed "$before" stats "${names[@]}" ;;
                    sa) timed "$after" stats "${names[@]}" ;;
                esac
                # The first round warms the page cache and is not counted.
                ((i == 0)) && continue
                wall[$side]+="$elapsed_ms "
                cpu[$side]+="$cpu_ms "
            done
        done
        local -A wm=() cm=()
        for side in "${sides[@]}"; do
            # shellcheck disable=SC2086
            wm[$side]=$(median ${wall[$side]})
            # shellcheck disable=SC2086
            cm[$side]=$(median ${cpu[$side]})
        done
        awk -v t="$t" -v g="${wm[gm]}" -v ib="${wm[ib]}" -v ia="${wm[ia]}" -v sb="${wm[sb]}" -v sa="${wm[sa]}" \
            -v cg="${cm[gm]}" -v cib="${cm[ib]}" -v cia="${cm[ia]}" -v csb="${cm[sb]}" -v csa="${cm[sa]}" 'BEGIN {
            printf "%-10s %9.1f %9.1f %9.1f %9.1f %9.1f   info %.3f -> %.3f  stats %.3f -> %.3f\n", t, g, ib, ia, sb, sa,
                   ib / g, ia / g, sb / g, sa / g
            printf "%-10s %9s %9s %9s %9s %9s\n", "  cpu", "[" cg "]", "[" cib "]", "[" cia "]", "[" csb "]", "[" csa "]"
        }'
    done
    # The start of the process alone: one small file.
    files_of f "$data/headers/bmp"
    compare start info "${f[0]}"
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
        printf "%-8s before %7.1f ms  after %7.1f ms  after/before %6.3f\n", n, b, a, (b > 0 ? a / b : 0) }'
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
        search) compare search search "$data/tree" ;;
        stats) compare stats stats "$data/mixed" ;;
        headers) headers ;;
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
