#!/usr/bin/env bash
# Times vv-bench against command-line tools that do the same job on the same files, each side
# as a whole process (start-up and output included), and prints one line per pair:
#   mode  ours  peer  ours/peer  target  pass|FAIL
# Usage: scripts/bench/run-peers.sh VV_BENCH DATA_DIR [PAIR...]
#   PAIR: fit thumb info decode search headers (default: all).  RUNS=n sets the timed runs per side
#   (default 5). headers: info and stats against gm identify -ping over each type of headers/ and
#   over all of them, every file named five times, and the start of the process alone.
# To time a smaller machine, pin the whole script: taskset -c 0,1 scripts/bench/run-peers.sh ...
# DATA_DIR is what scripts/bench/make-data.sh wrote. Peers: vipsthumbnail (libvips-tools),
# gm (graphicsmagick), djpeg (libjpeg-turbo-progs), find. A missed target is reported, never fatal.
set -uo pipefail

if (($# < 2)); then
    sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
bench=$(realpath "$1")
data=$(realpath "$2")
shift 2
pairs=("$@")
((${#pairs[@]})) || pairs=(fit thumb info decode search headers)
runs=${RUNS:-5}

[[ -x $bench ]] || { echo "run-peers: $bench is not executable" >&2; exit 2; }
for tool in vipsthumbnail gm djpeg; do
    command -v "$tool" >/dev/null || { echo "run-peers: $tool is missing" >&2; exit 2; }
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/vips"

# The files of a folder, sorted by name (as vv-bench reads a folder).
files_of() {
    local -n out=$1
    out=()
    local path
    for path in "$2"/*; do
        [[ -f $path ]] && out+=("$path")
    done
}

# timed, median
source "$(dirname "$(realpath "$0")")/timed.sh"

# alone NAME LIMIT_MS -- OURS... -- PEER...: like pair, but judged by our median time alone.
alone() {
    local name=$1 limit=$2
    shift 3
    local -a ours=() peer=()
    while (($#)) && [[ $1 != -- ]]; do ours+=("$1"); shift; done
    shift
    peer=("$@")
    local -a ot=() pt=()
    local i
    timed "${ours[@]}"
    timed "${peer[@]}"
    for ((i = 0; i < runs; i++)); do
        timed "${ours[@]}"
        ot+=("$elapsed_ms")
        timed "${peer[@]}"
        pt+=("$elapsed_ms")
    done
    local om pm
    om=$(median "${ot[@]}")
    pm=$(median "${pt[@]}")
    awk -v n="$name" -v o="$om" -v p="$pm" -v l="$limit" 'BEGIN {
        printf "%-7s ours %7.1f ms  peer %7.1f ms  limit  < %s ms    %s\n", n, o, p, l, (o < l + 0) ? "pass" : "FAIL"
    }'
}

# pair NAME TARGET -- OURS... -- PEER...: one warm-up run of each side (page cache), then RUNS
# timed runs each, alternating so that drift in the machine's load hits both sides alike.
pair() {
    local name=$1 target=$2
    shift 3
    local -a ours=() peer=()
    while (($#)) && [[ $1 != -- ]]; do ours+=("$1"); shift; done
    shift
    peer=("$@")

    local -a ot=() pt=()
    local i ours_failed="" peer_failed=""
    timed "${ours[@]}"
    timed "${peer[@]}"
    for ((i = 0; i < runs; i++)); do
        timed "${ours[@]}"
        ot+=("$elapsed_ms")
        ((last_status == 0)) || ours_failed=" (ours exited $last_status)"
        # Our own per-file failures make the time meaningless: say so on the line.
        local total
        total=$(grep '^total' "$tmp/out" | tail -1)
        if [[ $total =~ ([0-9]+)\ files,\ ([0-9]+)\ failed ]] && ((BASH_REMATCH[2] > 0)); then
            ours_failed=" (ours: ${BASH_REMATCH[2]} of ${BASH_REMATCH[1]} files failed)"
        fi
        timed "${peer[@]}"
        pt+=("$elapsed_ms")
        ((last_status == 0)) || peer_failed=" (peer exited $last_status)"
    done
    local om pm
    om=$(median "${ot[@]}")
    pm=$(median "${pt[@]}")
    awk -v n="$name" -v o="$om" -v p="$pm" -v t="$target" -v note="$ours_failed$peer_failed" 'BEGIN {
        r = p > 0 ? o / p : 0
        printf "%-7s ours %7.1f ms  peer %7.1f ms  ratio %6.3f  target <= %-5s %s%s\n", n, o, p, r, t,
               (p > 0 && r <= t + 0) ? "pass" : "FAIL", note
    }'
}

printf 'vv-bench %s, %d timed runs per side (median), %s cores\n' "$bench" "$runs" "$(nproc)"
declare -A folder=([fit]=photo24 [thumb]=photo12 [info]=mixed [decode]=photo24)
for p in "${pairs[@]}"; do
    if [[ -n ${folder[$p]:-} ]]; then
        files_of f "$data/${folder[$p]}"
        if ((${#f[@]} == 0)); then
            printf '%-7s skipped: no files in %s (run scripts/bench/make-data.sh)\n' "$p" "$data/${folder[$p]}"
            continue
        fi
    fi
    case $p in
        fit)
            pair fit 1.0 -- "$bench" fit 1600 1200 "${f[@]}" \
                -- vipsthumbnail --size 1600x1200 -o "$tmp/vips/%s.jpg" "${f[@]}"
            ;;
        thumb)
            pair thumb 1.0 -- "$bench" thumb 80 "${f[@]}" \
                -- vipsthumbnail --size 80 -o "$tmp/vips/%s.jpg" "${f[@]}"
            ;;
        info)
            # Ours lists the folder itself; the peer gets the names ready-made.
            pair info 0.07 -- "$bench" info "$data/mixed" \
                -- gm_identify_all "${f[@]}"
            ;;
        decode)
            pair decode 1.15 -- "$bench" decode "${f[0]}" \
                -- djpeg -outfile /dev/null "${f[0]}"
            ;;
        search)
            if [[ ! -e $data/tree/.complete ]]; then
                printf '%-7s skipped: no tree in %s (run scripts/bench/make-data.sh)\n' "$p" "$data/tree"
                continue
            fi
            # The peer gets the same case-insensitive names: the 29 types, ".jpe", ".jpeg", ".tiff".
            names=()
            for e in art bmp cur cut dib emf gem gif hrz ico iff img jpg lbm mac msp pbm pcx pgm pic \
                     png pnm ppm ras rle tga tif wmf wpg jpe jpeg tiff; do
                names+=(${names[0]+-o} -iname "*.$e")
            done
            pair search 1.3 -- "$bench" search "$data/tree" \
                -- find "$data/tree" -type f \( "${names[@]}" \)
            ;;
        headers)
            if [[ ! -d $data/headers/tif ]]; then
                printf '%-7s skipped: no headers/ in %s (run scripts/bench/make-data.sh)\n' "$p" "$data"
                continue
            fi
            # Each type alone, then all five interleaved; every file named five times. The stats
            # run writes both reports into a program folder of its own.
            export XDG_DATA_HOME=$tmp/data XDG_CONFIG_HOME=$tmp/config
            mix=()
            files_of f "$data/headers/tif"
            for ((k = 0; k < ${#f[@]}; k++)); do
                for t in tif png jpg gif bmp; do
                    mix+=("$data/headers/$t/$(basename "${f[k]}" .tif).$t")
                done
            done
            for t in tif png jpg gif bmp mix; do
                if [[ $t == mix ]]; then one=("${mix[@]}"); target=0.05; else files_of one "$data/headers/$t"; target=0.1; fi
                names=("${one[@]}" "${one[@]}" "${one[@]}" "${one[@]}" "${one[@]}")
                pair "info-$t" "$target" -- "$bench" info "${names[@]}" -- gm_identify_all "${names[@]}"
                pair "stats-$t" "$target" -- "$bench" stats "${names[@]}" -- gm_identify_all "${names[@]}"
            done
            files_of f "$data/headers/bmp"
            alone start 15 -- "$bench" info "${f[0]}" -- gm identify -ping "${f[0]}"
            ;;
        *)
            echo "run-peers: unknown pair $p" >&2
            ;;
    esac
done
