#!/usr/bin/env bash
# Builds the bench data sets (reproducibly: every random picture has a fixed seed):
#   photo24/  8 photo-like 6000x4000 JPEGs
#   photo12/  200 photo-like 4000x3000 JPEGs (lossless crops of a few larger bases)
#   mixed/    10,000 small-to-medium files of the common types (a few hundred distinct
#             pictures, copied under new names)
#   tree/     100,000 empty files in 10,000 folders, 30,000 of them named as pictures of all
#             the types in mixed case (the folder search walks names only)
#   headers/  400 files each of TIF, PNG, JPG, GIF and BMP in a folder per type, written by
#             convert from 320x240 photo-like pictures as it writes them by default (16-bit TIF
#             and PNG, the TIF's directory at its end): measuring many files
# Usage: scripts/bench/make-data.sh [DATA_DIR [SET...]]   (default: bench/data, ignored by git;
#        every set)
# Needs ImageMagick's convert and jpegtran (libjpeg-turbo-progs). Files that already exist
# are kept, so a second run only fills gaps; every file is written under a temporary name
# and renamed, so an interrupted run leaves no half-written picture behind.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
data=${1:-"$here/../../bench/data"}
(($#)) && shift
sets=" ${*:-photo24 photo12 mixed tree headers} "
want() { [[ $sets == *" $1 "* ]]; }
jobs=$(nproc 2>/dev/null || echo 2)

for tool in convert jpegtran; do
    command -v "$tool" >/dev/null || { echo "make-data: $tool is missing" >&2; exit 1; }
done

mkdir -p "$data"/{photo24,photo12,mixed,tree,headers,.work}
data=$(cd "$data" && pwd)
work=$data/.work

# 24 MP pictures need more than ImageMagick's default memory allowance to stay off the disk cache.
export MAGICK_MEMORY_LIMIT=4GiB MAGICK_MAP_LIMIT=8GiB MAGICK_AREA_LIMIT=1GP
# Each convert runs single-threaded; the parallelism comes from running several at once.
export MAGICK_THREAD_LIMIT=1

# Smooth fractal colour fields, enlarged (the costly plasma step runs at a quarter of the size)
# and given fine grain, compress like camera pictures: about 0.45 bytes a pixel at quality 90
# with 4:2:0 chroma.
photo() { # seed width height quality out
    local seed=$1 w=$2 h=$3 q=$4 out=$5
    [[ -s $out ]] && return 0
    convert -seed "$seed" -size "$((w / 4))x$((h / 4))" plasma:fractal -filter Lanczos -resize "${w}x${h}!" \
        -attenuate 0.4 +noise Gaussian -sampling-factor 2x2,1x1,1x1 -quality "$q" "JPG:$out.tmp"
    mv -f "$out.tmp" "$out"
}

crop() { # base geometry out
    [[ -s $3 ]] && return 0
    jpegtran -copy none -crop "$2" -outfile "$3.tmp" "$1"
    mv -f "$3.tmp" "$3"
}

# One distinct mixed-folder picture: a source picture written as one type variant. Palette
# variants skip dithering and use a shallow colour tree: five times faster, and no reader cares.
variant() { # source variant out
    local src=$1 v=$2 out=$3
    [[ -s $out ]] && return 0
    local -a args
    case $v in
        jpg85)   args=(-quality 85 "JPG:$out.tmp") ;;
        jpg92)   args=(-quality 92 -sampling-factor 1x1 "JPG:$out.tmp") ;;
        jpg75)   args=(-quality 75 "JPG:$out.tmp") ;;
        jpgprog) args=(-quality 85 -interlace Plane "JPG:$out.tmp") ;;
        jpggrey) args=(-colorspace Gray -quality 85 "JPG:$out.tmp") ;;
        png24)   args=("PNG24:$out.tmp") ;;
        png8)    args=(+dither -treedepth 4 -colors 64 "PNG8:$out.tmp") ;;
        png32)   args=(-alpha set -channel A -evaluate set 80% +channel "PNG32:$out.tmp") ;;
        pnggrey) args=(-colorspace Gray -depth 8 "PNG:$out.tmp") ;;
        gif)     args=(+dither -treedepth 4 -colors 256 "GIF:$out.tmp") ;;
        gif16)   args=(+dither -treedepth 4 -colors 16 "GIF:$out.tmp") ;;
        bmp24)   args=(-type TrueColor "BMP3:$out.tmp") ;;
        bmp8)    args=(+dither -treedepth 4 -colors 200 -type Palette "BMP3:$out.tmp") ;;
        tiflzw)  args=(-compress LZW "TIFF:$out.tmp") ;;
        tifnone) args=(-compress None "TIFF:$out.tmp") ;;
        pcx)     args=(+dither -treedepth 4 -colors 256 -type Palette "PCX:$out.tmp") ;;
        tga)     args=(-compress RLE "TGA:$out.tmp") ;;
        ppm)     args=("PPM:$out.tmp") ;;
        *) echo "make-data: unknown variant $v" >&2; return 1 ;;
    esac
    convert "$src" "${args[@]}"
    mv -f "$out.tmp" "$out"
}

mixsource() { # seed size out
    [[ -s $3 ]] && return 0
    convert -seed "$1" -size "$2" plasma:fractal -attenuate 0.3 +noise Gaussian -depth 8 "PPM:$3.tmp"
    mv -f "$3.tmp" "$3"
}

headsource() { # seed out
    [[ -s $2 ]] && return 0
    convert -seed "$1" -size 80x60 plasma:fractal -filter Lanczos -resize '320x240!' -attenuate 0.4 \
        +noise Gaussian "PNG:$2.tmp"
    mv -f "$2.tmp" "$2"
}

convert1() { # source out: the type the out's suffix names, with convert's defaults
    [[ -s $2 ]] && return 0
    convert "$1" "${2##*.}:$2.tmp"
    mv -f "$2.tmp" "$2"
}

export -f photo crop variant mixsource headsource convert1

# job FUNCTION ARG... OUT: one task, NUL-separated so paths may hold blanks; left out when OUT
# exists already (starting a process costs more than the check).
job() { [[ -s ${!#} ]] || printf '%s\0' "$@"; }
# run N: runs the tasks on stdin (N words each) on all cores; fails when any task failed.
run() {
    xargs -0 -r -n "$1" -P "$jobs" bash -c '"$@"' _
}

if want photo24; then
    echo "make-data: photo24 (8 x 6000x4000)"
    for i in {1..8}; do
        job photo "$i" 6000 4000 90 "$data/photo24/p24_0$i.jpg"
    done | run 6
fi

if want photo12; then
    echo "make-data: photo12 (200 x 4000x3000) after ${SECONDS}s"
    # Eight 4400x3300 bases, cut at 25 iMCU-aligned offsets each: every file is exactly 4000x3000
    # and differs from the others, without 200 encodes.
    for b in {1..8}; do
        job photo "$((100 + b))" 4400 3300 "$((86 + b % 2 * 6))" "$work/base12_$b.jpg"
    done | run 6
    n=0
    for b in {1..8}; do
        for x in 0 96 192 288 400; do
            for y in 0 64 144 224 288; do
                n=$((n + 1))
                printf -v name p12_%03d.jpg "$n"
                job crop "$work/base12_$b.jpg" "4000x3000+$x+$y" "$data/photo12/$name"
            done
        done
    done | run 4
fi

if want mixed; then
    echo "make-data: mixed (10000 files) after ${SECONDS}s"
    sizes=(64x64 96x72 128x96 160x120 200x150 256x192 320x240 400x300 640x480 800x600)
    # (printf -v, not $(...): a subshell per name would cost more than the checks.)
    for s in {0..39}; do
        printf -v name mix_%02d.ppm "$s"
        job mixsource "$((1000 + s))" "${sizes[s % 10]}" "$work/$name"
    done | run 4
    # Twenty type variants in the proportions of a picture folder: JPG 35 %, PNG 20 %, GIF, BMP
    # and TIF 10 % each, PCX, TGA and PPM 5 % each. Each variant is written from 20 of the 40
    # sources, two of every size.
    variants=(jpg85 png24 jpg92 gif bmp24 jpgprog tiflzw png8 jpggrey pcx
              jpg75 png32 bmp8 jpg85 tga gif16 tifnone pnggrey jpg92 ppm)
    declare -A ext=([jpg85]=jpg [jpg92]=jpg [jpg75]=jpg [jpgprog]=jpg [jpggrey]=jpg [png24]=png [png8]=png
                    [png32]=png [pnggrey]=png [gif]=gif [gif16]=gif [bmp24]=bmp [bmp8]=bmp [tiflzw]=tif
                    [tifnone]=tif [pcx]=pcx [tga]=tga [ppm]=ppm)
    distinct=()
    for v in "${!variants[@]}"; do
        for s in {0..19}; do
            printf -v name d_%02d_%02d.%s "$v" "$s" "${ext[${variants[v]}]}"
            distinct+=("$work/$name")
        done
    done
    for v in "${!variants[@]}"; do
        for s in {0..19}; do
            printf -v name mix_%02d.ppm $(( (s * 2 + v + s / 10) % 40 ))
            job variant "$work/$name" "${variants[v]}" "${distinct[v * 20 + s]}"
        done
    done | run 4
    # File k is a copy of variant k mod 20 (of source k / 20 mod 20), so neighbours in name order
    # differ in type. One process does the 10,000 copies (a process each would cost more than the
    # copying).
    python3 - "$data/mixed" "${distinct[@]}" <<'PY'
import os, shutil, sys
dest, distinct = sys.argv[1], sys.argv[2:]
for k in range(10000):
    src = distinct[(k % 20) * 20 + (k // 20) % 20]
    dst = os.path.join(dest, "m%05d%s" % (k, os.path.splitext(src)[1]))
    if os.path.exists(dst) and os.path.getsize(dst) > 0:
        continue
    shutil.copyfile(src, dst + ".tmp")
    os.replace(dst + ".tmp", dst)
PY
fi

if want tree; then
    echo "make-data: tree (100000 files in 10000 folders) after ${SECONDS}s"
    # 10 top folders with 9 sub-folders each, each of those with 110: 10,000 folders, 10 files in
    # each, of which 3 are pictures (".jpeg", ".tiff" and mixed case included). A marker file at
    # the end says the tree is complete, so a second run leaves it alone.
    python3 - "$data/tree" <<'PY'
import os, sys
root = sys.argv[1]
done = os.path.join(root, ".complete")
if not os.path.exists(done):
    pictures = ["JPG", "jpg", "Jpeg", "png", "PNG", "gif", "bmp", "TIF", "tiff", "pcx", "tga", "ppm",
                "ico", "art", "cur", "cut", "dib", "emf", "gem", "hrz", "iff", "img", "lbm", "mac",
                "msp", "pbm", "pgm", "pic", "pnm", "ras", "rle", "wmf", "wpg", "jpe"]
    others = ["txt", "doc", "mp3", "html", "c", "xml", "json", "", "jpgx", "png.bak", "log", "pdf"]
    n = 0
    def fill(folder):
        global n
        os.makedirs(folder, exist_ok=True)
        for i in range(10):
            if i < 3:
                ext = pictures[n % len(pictures)]
            else:
                ext = others[n % len(others)]
            name = "f%06d" % n + ("." + ext if ext else "")
            open(os.path.join(folder, name), "wb").close()
            n += 1
    for a in range(10):
        top = os.path.join(root, "dir%02d" % a)
        fill(top)
        for b in range(9):
            mid = os.path.join(top, "sub%d" % b)
            fill(mid)
            for c in range(110):
                fill(os.path.join(mid, "leaf%03d" % c))
    open(done, "wb").close()
PY
fi

if want headers; then
    echo "make-data: headers (5 x 400 files of 320x240) after ${SECONDS}s"
    # Twenty 320x240 photo-like pictures, kept at the 16 bits a sample that convert's plasma
    # gives, each written once as every type with convert's defaults, then copied under 20 names
    # each: 400 files of a type, the header of each as convert writes it.
    types=(tif png jpg gif bmp)
    for s in {0..19}; do
        printf -v name head_%02d.png "$s"
        job headsource "$((2000 + s))" "$work/$name"
    done | run 3
    for s in {0..19}; do
        for t in "${types[@]}"; do
            printf -v name head_%02d.%s "$s" "$t"
            job convert1 "$work/head_$(printf %02d "$s").png" "$work/$name"
        done
    done | run 3
    python3 - "$data/headers" "$work" "${types[@]}" <<'PY'
import os, shutil, sys
dest, work, types = sys.argv[1], sys.argv[2], sys.argv[3:]
for t in types:
    os.makedirs(os.path.join(dest, t), exist_ok=True)
    for k in range(400):
        src = os.path.join(work, "head_%02d.%s" % (k % 20, t))
        dst = os.path.join(dest, t, "h%03d.%s" % (k, t))
        if os.path.exists(dst) and os.path.getsize(dst) > 0:
            continue
        shutil.copyfile(src, dst + ".tmp")
        os.replace(dst + ".tmp", dst)
PY
fi

echo "make-data: done after ${SECONDS}s"
for d in photo24 photo12 mixed; do
    printf 'make-data: %-8s %6d files, %s\n' "$d" "$(find "$data/$d" -maxdepth 1 -type f | wc -l)" \
        "$(du -sh "$data/$d" | cut -f1)"
done
for t in tif png jpg gif bmp; do
    [[ -d $data/headers/$t ]] || continue
    printf 'make-data: %-12s %6d files, %s\n' "headers/$t" "$(find "$data/headers/$t" -type f | wc -l)" \
        "$(du -sh "$data/headers/$t" | cut -f1)"
done
printf 'make-data: %-8s %6d files in %d folders\n' tree "$(find "$data/tree" -type f ! -name .complete | wc -l)" \
    "$(find "$data/tree" -mindepth 1 -type d | wc -l)"
