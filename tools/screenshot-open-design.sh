#!/bin/sh
# Takes the pictures of opening a design in the window, under Xvfb:
#   docs/images/window-open-dialog.png    a start without a design: the open dialog over the window;
#   docs/images/window-dropped-board.png  the window over the example design after a KiCad board
#                                          was dragged onto it from another program and converted.
# The drag comes from BUILD_DIR/tests/ui/qt/corvane_qt_drag_source, moved by xdotool as a person
# moves the mouse, so the window gets a real drop from the window system.
#
# usage: tools/screenshot-open-design.sh BUILD_DIR [OUTPUT_FOLDER]   (from the repository's top folder)
# needs: Xvfb (xvfb), import (imagemagick), xdotool, fonts-dejavu-core.
set -eu

build=${1:?usage: tools/screenshot-open-design.sh BUILD_DIR [OUTPUT_FOLDER]}
output=${2:-docs/images}
program="$build/src/ui/qt/corvane"
source="$build/tests/ui/qt/corvane_qt_drag_source"
for needed in "$program" "$source"; do
    [ -x "$needed" ] || { echo "error: $needed not found; build the corvane and corvane_qt_drag_source targets" >&2; exit 2; }
done

# A home of its own: the dialog starts there (no folder remembered yet) and the paths shown are
# the same on every machine.
work=/tmp/corvane-open-design
rm -rf "$work"
mkdir -p "$work/home" "$output"
cp examples/demo.json "$work/home/demo.json"
cp tests/standin/kicad/boards/two_sided.kicad_pcb "$work/home/two_sided.kicad_pcb"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" LC_ALL=C.UTF-8 SOURCE_DATE_EPOCH=1767225600

xvfb_pid=""
app_pid=""
source_pid=""
cleanup() {
    for pid in $source_pid $app_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

. "$(dirname "$0")/virtual_display.sh"
start_virtual_display "$work/xvfb.log"

# 1. Without a design: the open dialog, in the home folder.
"$program" >"$work/dialog.log" 2>&1 &
app_pid=$!
dialog=$(timeout 20 xdotool search --sync --onlyvisible --name '^Open Design$' | head -n 1)
[ -n "$dialog" ] || { echo "error: the open dialog did not appear" >&2; exit 1; }
sleep 1
xdotool mousemove 1000 760
import -window root -strip "$output/window-open-dialog.png"
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""

# 2. The example design, then the board dragged onto the window and Start.
"$program" "$HOME/demo.json" >"$work/drop.log" 2>&1 &
app_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Corvane$' | head -n 1)
[ -n "$window" ] || { echo "error: the window did not appear" >&2; exit 1; }
"$source" "$HOME/two_sided.kicad_pcb" 780 650 >"$work/source.log" 2>&1 &
source_pid=$!
timeout 20 xdotool search --sync --onlyvisible --name '^drag-source$' >/dev/null
sleep 1

eval "$(xdotool getwindowgeometry --shell "$window")"
target_x=$((X + WIDTH / 2))
target_y=$((Y + HEIGHT / 3))
xdotool mousemove 880 690 mousedown 1
for step in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((880 + (target_x - 880) * step / 10)) $((690 + (target_y - 690) * step / 10))
    sleep 0.1
done
sleep 0.5
xdotool mouseup 1
sleep 1
kill "$source_pid"
source_pid=""

xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
xdotool key --clearmodifiers alt+s
tries=0
until [ -f "$HOME/two_sided.BRD" ] && [ -f "$HOME/two_sided.LIB" ]; do
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || { echo "error: the dropped board was not converted; see $work/drop.log" >&2; exit 1; }
    sleep 0.1
done
xdotool mousemove 0 0
sleep 1
import -window "$window" -strip "$output/window-dropped-board.png"
xdotool key Escape
wait "$app_pid" || true
app_pid=""
echo "$output/window-open-dialog.png $output/window-dropped-board.png"
