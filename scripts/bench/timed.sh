# Sourced by the bench scripts. timed ARGS...: runs a command line given as words, as a process
# timed from its spawn to its end (spawn-time.py), its output to $tmp/out (so writing it is timed
# too) and its errors added to $tmp/err; sets elapsed_ms (one decimal), last_status and cpu_ms
# (user + system). A command starting with gm_identify_all is gm identify -ping over the names that
# follow, in as few processes as the argument limit allows, one after the other: the time is
# their sum.
bench_scripts=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
last_status=0
timed() {
    local -a how=()
    if [[ $1 == gm_identify_all ]]; then
        how=(--fixed 3)
        set -- gm identify -ping "${@:2}"
    fi
    read -r elapsed_ms last_status cpu_ms \
        < <(python3 "$bench_scripts/spawn-time.py" "${how[@]}" "$tmp/out" "$tmp/err" -- "$@")
}

median() {
    printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"
}
