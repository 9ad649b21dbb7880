#!/usr/bin/env bash
# Times a paste of a copied photo into another program that asks for PNG: an X server of its
# own (Xvfb) with openbox, Vistrel-View started on the photo with temporary XDG folders, Edit >
# Copy Image (Ctrl+C), then vv-bench-paste asking for image/png (and image/bmp) a few times.
# Usage: scripts/bench/clipboard-paste.sh [PHOTO] [REPEAT]
#   PHOTO   default: the first picture of bench/data/photo24 (scripts/bench/make-data.sh)
#   BUILD   the build folder, from the environment (default: build)
#   PROGRAM the program to time, from the environment (default: BUILD/app/vistrel-view)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${BUILD:-$root/build}
photo=${1:-$(ls "$root"/bench/data/photo24/*.jpg 2>/dev/null | head -n 1 || true)}
repeat=${2:-3}
program=${PROGRAM:-$build/app/vistrel-view}
[[ -n $photo && -f $photo ]] || { echo "clipboard-paste: no photo (run scripts/bench/make-data.sh)" >&2; exit 1; }
for tool in Xvfb openbox xdotool; do
    command -v "$tool" >/dev/null || { echo "clipboard-paste: $tool is missing" >&2; exit 1; }
done
for exe in "$program" "$build/bench/vv-bench-paste"; do
    [[ -x $exe ]] || { echo "clipboard-paste: $exe is not built" >&2; exit 1; }
done

tmp=$(mktemp -d)
pids=()
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT

# Xvfb picks a free display number and writes it to the descriptor it is given.
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$tmp/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 50); do [[ -s $tmp/display ]] && break; sleep 0.2; done
[[ -s $tmp/display ]] || { echo "clipboard-paste: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n 1 "$tmp/display")
openbox --sm-disable 2>/dev/null &
pids+=($!)
sleep 1

for var in XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR; do
    mkdir -p -m 700 "$tmp/$var"
    export "$var=$tmp/$var"
done
HOME=$tmp VISTREL_VIEW_SPLASH_MS=0 QT_QPA_PLATFORM=xcb "$program" "$photo" 2>/dev/null &
pids+=($!)

main=""
for _ in $(seq 100); do
    main=$(xdotool search --onlyvisible --name '^Morvane-Software Vistrel-View$' 2>/dev/null | head -n 1 || true)
    [[ -n $main ]] && break
    sleep 0.2
done
[[ -n $main ]] || { echo "clipboard-paste: the main window did not show" >&2; exit 1; }
sleep 2 # the photo is decoded and shown
xdotool windowactivate --sync "$main" key ctrl+c
sleep 1

echo "photo: $photo"
for target in image/png image/bmp; do
    "$build/bench/vv-bench-paste" --target "$target" --repeat "$repeat" --out "$tmp/pasted" || true
done
