#!/usr/bin/env bash
# The zoom viewer's first view, side by side for two builds: for 12 and 24 MP JPEGs, a 24 MP PNG
# and a 6000 x 4000 TIFF, the main view's fitted decode of the file and the time from the open
# command to the viewer's first paint (and until the whole picture is held), in a program that
# already shows the file; then the peak memory (VmHWM) of a run over 50 photos at one step each
# STEP_MS (default 500), read at the last step, and with the viewer open on a 24 MP photo.
# Usage: scripts/bench/zoom-first-view.sh AFTER [BEFORE]
#   AFTER, BEFORE: vv-bench-zoom executables (build/bench/vv-bench-zoom of each tree).
#   RUNS=n sets the runs per file (default 5); DATA=dir keeps the pictures there (default: a
#   temporary folder, removed at the end). Offscreen unless QT_QPA_PLATFORM says otherwise.
# Needs ImageMagick's convert.
set -euo pipefail

if (($# < 1)); then
    sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
benches=("$(realpath "$1")")
names=(after)
if (($# > 1)); then
    benches=("$(realpath "$2")" "${benches[0]}")
    names=(before after)
fi
runs=${RUNS:-5}
step_ms=${STEP_MS:-500}
command -v convert >/dev/null || { echo "zoom-first-view: convert is missing" >&2; exit 2; }

data=${DATA:-}
if [[ -z $data ]]; then
    data=$(mktemp -d)
fi
mkdir -p "$data/steps"
# Each test run gets folders of its own: the program keeps settings and a lock there.
xdg=$(mktemp -d)
trap 'rm -rf "$xdg"; [[ -z ${DATA:-} ]] && rm -rf "$data"' EXIT
export XDG_DATA_HOME=$xdg/data XDG_CONFIG_HOME=$xdg/config XDG_RUNTIME_DIR=$xdg/run
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# Photo-like pictures (a smooth fractal field with fine grain, as a camera's), made reproducibly.
export MAGICK_MEMORY_LIMIT=4GiB MAGICK_MAP_LIMIT=8GiB MAGICK_AREA_LIMIT=1GP
photo() { # seed width height out
    [[ -s $4 ]] && return 0
    convert -seed "$1" -size "$(($2 / 4))x$(($3 / 4))" plasma:fractal -filter Lanczos -resize "$2x$3!" \
        -attenuate 0.4 +noise Gaussian -sampling-factor 2x2,1x1,1x1 -quality 90 "JPG:$4.tmp"
    mv -f "$4.tmp" "$4"
}
photo 11 4000 3000 "$data/p12.jpg"
for i in 1 2 3 4 5 6 7 8; do photo "$i" 6000 4000 "$data/p24_$i.jpg"; done
[[ -s $data/p24.png ]] || { convert "$data/p24_1.jpg" "PNG:$data/p24.png.tmp" && mv -f "$data/p24.png.tmp" "$data/p24.png"; }
[[ -s $data/p24.tif ]] || { convert "$data/p24_1.jpg" "TIFF:$data/p24.tif.tmp" && mv -f "$data/p24.tif.tmp" "$data/p24.tif"; }
steps=()
for i in $(seq 1 50); do
    f=$data/steps/s$(printf %02d "$i").jpg
    [[ -e $f ]] || ln "$data/p24_$(((i - 1) % 8 + 1)).jpg" "$f" 2>/dev/null || cp "$data/p24_$(((i - 1) % 8 + 1)).jpg" "$f"
    steps+=("$f")
done

quiet() { grep -v 'propagateSizeHints\|^screen ' || true; }
for k in "${!benches[@]}"; do
    echo "== ${names[$k]}: ${benches[$k]}"
    "${benches[$k]}" first --runs "$runs" "$data/p12.jpg" "$data/p24_1.jpg" "$data/p24.png" "$data/p24.tif" 2>&1 | quiet
done
for k in "${!benches[@]}"; do
    echo "== ${names[$k]}: memory"
    "${benches[$k]}" steps --step-ms "$step_ms" "${steps[@]}" 2>&1 | quiet
    "${benches[$k]}" open "$data/p24_1.jpg" 2>&1 | quiet
done
