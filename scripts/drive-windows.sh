#!/usr/bin/env bash
# Drives a built vistrel-view under Xvfb and openbox through its windows as a user would (menus
# and shortcuts, xdotool), closing each one again, and ends it: File > Exit, or SIGTERM during the
# slide show with END=term. Screenshots and a log go to OUT_DIR; the program's output too. Run it
# on the sanitizer build (scripts/sanitize.sh) with ASAN_OPTIONS=log_path=... to see that no
# window reports anything. Private XDG folders; the user's own are never touched.
# Usage: scripts/drive-windows.sh APP_BINARY OUT_DIR [DISPLAY_NUMBER] [SIZE]   (default :71, 1366x768)
# Needs Xvfb, openbox, xdotool and ImageMagick (scripts/install-deps.sh --bench).
set -uo pipefail
app=$(realpath "$1"); out=$2; dn=${3:-71}; size=${4:-1366x768}
mkdir -p "$out"; out=$(realpath "$out")
tmp=$(mktemp -d)
export XDG_DATA_HOME=$tmp/data XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp/run XDG_CACHE_HOME=$tmp/cache HOME=$tmp/home
mkdir -p "$XDG_RUNTIME_DIR" "$HOME" "$tmp/pics" && chmod 700 "$XDG_RUNTIME_DIR"
Xvfb :$dn -screen 0 ${size}x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
sleep 1
export DISPLAY=:$dn
openbox >/dev/null 2>&1 & wm=$!
sleep 1
# Pictures: a few photos and small files of other types.
for i in 1 2 3 4; do convert -size 1600x1200 -seed $i plasma:fractal -quality 90 "$tmp/pics/p12_00$i.jpg" 2>/dev/null; done
convert -size 320x240 plasma:fractal "$tmp/pics/small.png" 2>/dev/null
convert -size 320x240 gradient:red-blue "$tmp/pics/grad.bmp" 2>/dev/null
convert -size 200x150 xc:green "$tmp/pics/flat.gif" 2>/dev/null
prog="$XDG_DATA_HOME/Morvane-Software/Vistrel-View"
mkdir -p "$prog"
{
  printf '[File List]\r\n'
  n=$(ls "$tmp/pics" | wc -l)
  printf 'No. Of Pictures=%d\r\nCurrent Index=1\r\n' "$n"
  j=0; for f in "$tmp/pics"/*; do printf '%d =| %s\r\n' "$j" "$f"; j=$((j+1)); done
  printf '*** End of List ***\r\n'
} > "$prog/Vistrel-Viewer.Lst"

log=$out/drive.log; : > "$log"
say() { echo "$(date +%T) $*" | tee -a "$log"; }
shot() { import -window root "$out/$1.png" 2>/dev/null; }
visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
wait_for() { # title, seconds
  local t=$(( ${2:-15} * 10 )); while ((t-- > 0)); do w=$(visible "$1"); [[ -n $w ]] && { echo "$w"; return 0; }; sleep 0.1; done; return 1; }
wait_gone() { local t=$(( ${2:-10} * 10 )); while ((t-- > 0)); do [[ -z $(visible "$1") ]] && return 0; sleep 0.1; done; return 1; }
main_focus() { local w; w=$(visible '^Morvane-Software Vistrel-View$'); [[ -n $w ]] && xdotool windowactivate --sync "$w" 2>/dev/null; sleep 0.3; }
close_win() { # title regex; Escape first, then the window manager's close
  local w; w=$(visible "$1") || true
  [[ -z $w ]] && return 0
  xdotool windowactivate --sync "$w" 2>/dev/null; sleep 0.2; xdotool key Escape; sleep 0.5
  if [[ -n $(visible "$1") ]]; then w=$(visible "$1"); xdotool windowactivate --sync "$w" 2>/dev/null; xdotool key alt+F4; fi
  wait_gone "$1" 10 || say "  still up: $1"
}
step() { # name, keys..., title to expect
  local name=$1 title=${@: -1}; shift; set -- "${@:1:$(($#-1))}"
  main_focus; say "$name: $*"; xdotool key "$@"
  if w=$(wait_for "$title" 15); then sleep 1; shot "$name"; close_win "$title"; say "  ok"; else say "  NOT SHOWN: $title"; shot "$name-missing"; fi
}

cd "$tmp"
"$app" > "$out/app.out" 2>&1 & pid=$!
say "started $pid"
# Start-up: splash, then tips (modal) over the main window.
if wait_for 'Tip of the Day' 40 >/dev/null; then sleep 1; shot 00-start; close_win 'Tip of the Day'; fi
wait_for '^Morvane-Software Vistrel-View$' 20 >/dev/null || say "main window not shown"
sleep 6 # the splash's minimum time
shot 01-main
main_focus; xdotool key ctrl+l; sleep 2; shot 02-list
step 03-directory ctrl+d 'Select File Directory'
step 04-saveas ctrl+a 'Save Image As'
step 05-savethumb ctrl+t 'Save Thumbnail'
step 06-zoom ctrl+i 'Full Screen Zoom Viewer'
step 07-thumbs ctrl+m 'ThumbNail Viewer'
step 08-properties ctrl+p 'File Properties'
main_focus; say "09-stats: ctrl+f, scan, report"; xdotool key ctrl+f
if w=$(wait_for 'File Stats' 15); then
  xdotool windowactivate --sync "$w"; sleep 0.5; xdotool key alt+s; sleep 4; shot 09-stats-scanned
  xdotool key alt+r
  if wait_for 'Information Report' 15 >/dev/null; then sleep 1; shot 09b-report; close_win 'Information Report'; say "  report ok"; else say "  NOT SHOWN: report"; fi
  close_win 'File Stats'; say "  ok"
else say "  NOT SHOWN: File Stats"; fi
step 10-options alt+t Down Return 'Preferences'
step 10b-options-types alt+t Down Down Down Down Down Return 'Preferences'
step 11-about alt+h Down Down Down Return 'About'
step 12-tip alt+h Down Down Return 'Tip of the Day'
step 13-userlist ctrl+o 'Load Vistrel Image List'
# Edit menu: contrast/brightness and colour balance (the last two items).
step 14-contrast alt+e Up Up Return 'Contrast'
step 15-balance alt+e Up Return 'Balance'
main_focus; say "rotate, flip, zoom steps, next/previous"
xdotool key alt+e; sleep 0.3; xdotool key Escape
main_focus; xdotool key ctrl+n; sleep 1; xdotool key ctrl+n; sleep 1; xdotool key ctrl+v; sleep 1; shot 16-stepped
step 17-interval alt+s Up Return 'Slide'
main_focus; xdotool key ctrl+c; sleep 0.5
say "slide show"
main_focus; xdotool key alt+s Down Return; sleep 4; shot 19-slideshow
if [[ ${END:-exit} == term ]]; then
  say "SIGTERM during the slide show"; kill -TERM $pid
else
  main_focus; xdotool key alt+s Down Return; sleep 1
  say "full-screen slide show"; main_focus; xdotool key alt+s Return; sleep 4; shot 20-fullscreen-show
  xdotool key Escape; sleep 2; shot 21-after-fullscreen
  say "exit"; main_focus; xdotool key ctrl+x
fi
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.2; done
if kill -0 $pid 2>/dev/null; then say "STILL RUNNING after exit"; shot 99-hang; kill -KILL $pid; fi
wait $pid; say "exit status $?"
kill $wm $xvfb 2>/dev/null; wait 2>/dev/null
rm -rf "$tmp"
