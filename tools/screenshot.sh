#!/bin/sh
# Takes a picture of the main window as a person sees it after a run on the example design:
# starts a virtual X display, opens examples/demo.json in the desktop program, presses Start
# (Alt+S), waits for both IDF files and captures the window.
#
# usage: tools/screenshot.sh BUILD_DIR [OUTPUT.png]     (run from the repository's top folder)
# needs: Xvfb (xvfb), import (imagemagick), xdotool, the fonts fonts-liberation2 and
#        fonts-dejavu-core.
set -eu

build=${1:?usage: tools/screenshot.sh BUILD_DIR [OUTPUT.png]}
output=${2:-docs/images/window-after-run.png}
program="$build/src/ui/qt/corvane"
[ -x "$program" ] || { echo "error: $program not found; build the corvane target first" >&2; exit 2; }

# The design is copied to a folder of its own, so that the files land there and the window
# shows the same paths on every machine.
work=/tmp/corvane-screenshot
rm -rf "$work"
mkdir -p "$work"
cp examples/demo.json "$work/demo.json"


xvfb_pid=""
app_pid=""
cleanup() {
    if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT

. "$(dirname "$0")/virtual_display.sh"
start_virtual_display "$work/xvfb.log"

# A fixed date in the files' headers; the window's own look does not depend on it.
SOURCE_DATE_EPOCH=1767225600 LC_ALL=C.UTF-8 "$program" "$work/demo.json" >"$work/corvane.log" 2>&1 &
app_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Corvane$' | head -n 1)
[ -n "$window" ] || { echo "error: the window did not appear" >&2; exit 1; }
sleep 1

xdotool key --clearmodifiers alt+s
tries=0
until [ -f "$work/demo.BRD" ] && [ -f "$work/demo.LIB" ]; do
    tries=$((tries + 1))
    [ "$tries" -lt 200 ] || { echo "error: the run wrote no files; see $work/corvane.log" >&2; exit 1; }
    sleep 0.1
done
# Away from the controls, so that no button is drawn as hovered.
xdotool mousemove 0 0
sleep 1

mkdir -p "$(dirname "$output")"
import -window "$window" -strip "$output"
xdotool key Escape
wait "$app_pid" || true
app_pid=""
echo "$output"
