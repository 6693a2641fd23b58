#!/bin/sh
# Takes the picture of the preview, under Xvfb: docs/images/window-preview.png, the window after a
# run on a real board (KiCad's StickHub demonstration board, from Debian's kicad-demos) with its
# preview beside it and one of the check's findings chosen, centred and marked.
#
# usage: tools/screenshot-preview.sh BUILD_DIR [OUTPUT_FOLDER]   (from the repository's top folder)
# needs: Xvfb (xvfb), import (imagemagick), xdotool, fonts-dejavu-core, kicad-demos.
set -eu

build=${1:?usage: tools/screenshot-preview.sh BUILD_DIR [OUTPUT_FOLDER]}
output=${2:-docs/images}
program="$build/src/ui/qt/corvane"
board=/usr/share/kicad/demos/stickhub/StickHub.kicad_pcb
[ -x "$program" ] || { echo "error: $program not found; build the corvane target" >&2; exit 2; }
[ -f "$board" ] || { echo "error: $board not found; install kicad-demos" >&2; exit 2; }

work=/tmp/corvane-preview-shot
rm -rf "$work"
mkdir -p "$work/home" "$output"
cp "$board" "$work/home/StickHub.kicad_pcb"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" LC_ALL=C.UTF-8 SOURCE_DATE_EPOCH=1767225600

xvfb_pid=""
app_pid=""
cleanup() {
    for pid in $app_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

. "$(dirname "$0")/virtual_display.sh"
start_virtual_display "$work/xvfb.log"

"$program" "$HOME/StickHub.kicad_pcb" >"$work/program.log" 2>&1 &
app_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Corvane$' | head -n 1)
[ -n "$window" ] || { echo "error: the window did not appear" >&2; exit 1; }
xdotool windowmove "$window" 0 0
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
xdotool key --clearmodifiers alt+s
tries=0
until [ -f "$HOME/StickHub.BRD" ] && [ -f "$HOME/StickHub.LIB" ]; do
    tries=$((tries + 1))
    [ "$tries" -lt 200 ] || { echo "error: the board was not converted; see $work/program.log" >&2; exit 1; }
    sleep 0.1
done
sleep 1
xdotool key --clearmodifiers alt+p
preview=$(timeout 20 xdotool search --sync --onlyvisible --name '^Preview - ' | head -n 1)
[ -n "$preview" ] || { echo "error: the preview did not appear" >&2; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool windowsize "$preview" 1024 $((768 - HEIGHT))
xdotool windowmove "$preview" 0 "$HEIGHT"
sleep 1
# The findings list, then its third finding: the view centres on it and marks it.
xdotool windowactivate --sync "$preview" 2>/dev/null || xdotool windowfocus "$preview"
xdotool key --clearmodifiers alt+i Down Down
sleep 1
xdotool mousemove 1023 767
import -window root -strip "$output/window-preview.png"
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""
echo "$output/window-preview.png"
