#!/usr/bin/env bash
# Checks corvane.exe, the Windows window, as a person would use it: under Wine (64-bit, wine64)
# on a virtual display, beside the stand-in editor's dbx32.dll serving examples/demo.json.
#
#   1. The window shows the design; Start (clicked with the mouse) writes demo.BRD and demo.LIB,
#      byte for byte those of the Linux build's corvane-cli for the same design and date, and the
#      status lines read "Board file saved as ..." and "Library file saved as ...". The About box
#      (from the "?" menu, by keyboard) shows its texts; its System Info says it is unavailable.
#   2. A design with a selection: Start asks the selection question (Yes and No, Yes the default,
#      a question icon, titled "Corvex Message"); Yes writes the files of the selected components
#      (again those of corvane-cli), No ends the program without writing.
#   3. No design for the stand-in: the first activation's box "DBX - Connection Error" (OK only,
#      no icon), and the program ends with status 1. No dbx32.dll at all: the load error's box.
#   4. The window's tests of corvane_tests.exe that need a display (keys, focus, activation).
#
# The windows are read with corvane_window_probe.exe (tests/ui/win32), which asks the window
# system for the controls' texts and places as any other program may; corvane.exe has no hook
# of its own. Screenshots go to OUTPUT_DIR (default BUILD_WIN64_DIR/window-check):
# window-win32.png (after the run), window-win32-about.png, window-win32-selection.png,
# window-win32-no-design.png.
#
# usage: tools/win32_window_check.sh BUILD_WIN64_DIR [OUTPUT_DIR]   (from any folder)
#   BUILD_WIN64_DIR: a build with cmake/toolchain-x86_64-w64-mingw32.cmake, all targets built.
#   CORVANE_LINUX_BUILD: the Linux build folder for corvane-cli (default build-winlinux, made
#   and built here when needed).
# needs: wine64, fonts-wine (the windows' fonts), xvfb, xdotool, imagemagick (import), cmake
# and ninja for the Linux build.
set -euo pipefail

usage="usage: tools/win32_window_check.sh BUILD_WIN64_DIR [OUTPUT_DIR]"
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "$usage" >&2
  exit 2
fi
fail() {
  echo "error: $*" >&2
  exit 1
}

build=$(cd "$1" && pwd) || fail "no folder $1"
output=${2:-$build/window-check}
mkdir -p "$output"
output=$(cd "$output" && pwd)
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD
# shellcheck source=tools/virtual_display.sh
source tools/virtual_display.sh

wine=/usr/lib/wine/wine64
exe=$build/src/ui/win32/corvane.exe
dll=$build/src/standin_dll/dbx32.dll
probe_exe=$build/tests/ui/win32/corvane_window_probe.exe
for file in "$exe" "$dll" "$probe_exe"; do
  [ -f "$file" ] || fail "$file not found; build all targets of $build first"
done
for tool in "$wine" wineserver Xvfb xdotool import cmake; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done

echo "== Linux build of corvane-cli, for the reference files"
linux_build=${CORVANE_LINUX_BUILD:-$root/build-winlinux}
if [ ! -f "$linux_build/build.ninja" ]; then
  cmake -S "$root" -B "$linux_build" -G Ninja -DCORVANE_WERROR=ON -DCORVANE_BUILD_TESTS=OFF \
    -DCORVANE_BUILD_QT=OFF >/dev/null
fi
cmake --build "$linux_build" -j2 --target corvane-cli >/dev/null
linux_cli=$linux_build/src/cli/corvane-cli

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export SOURCE_DATE_EPOCH=1006265418  # 2001/11/20.14:10:18 in the files' headers
virtual_display_pid=""
app_pid=""
cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; fi
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "$virtual_display_pid" ]; then kill "$virtual_display_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "== Wine prefix (win64), made without a display"
(unset DISPLAY && timeout 300 "$wine" wineboot -i >"$work/wineboot.log" 2>&1) || fail "wineboot failed"
prepare_wine_prefix_for_display "$wine" || fail "the Wine prefix is not ready"

echo "== Virtual display"
start_virtual_display "$work/xvfb.log" || fail "no virtual display"

# corvane.exe beside the stand-in dbx32.dll, as it stands beside the editor's; the designs in
# folders of drive C:, where the files are written next to them.
drive_c=$WINEPREFIX/drive_c
program=$drive_c/corvane
mkdir -p "$program" "$drive_c/alone" "$drive_c/designs" "$drive_c/selection" "$drive_c/declined"
cp "$exe" "$dll" "$program/"
cp "$exe" "$drive_c/alone/"
cp examples/demo.json "$drive_c/designs/"
# The same design with two components selected in the editor.
selection='{"selection": [{"component": "U1"}, {"component": "J1"}],'
sed "1s/^{/$selection/" examples/demo.json >"$drive_c/selection/demo.json"
cp "$drive_c/selection/demo.json" "$drive_c/declined/"
grep -q '"selection"' "$drive_c/selection/demo.json" || fail "could not add the selection to the design"

# probe ARGUMENTS...: the probe's report, without the carriage returns of Wine's console.
probe() {
  timeout 60 "$wine" "$probe_exe" "$@" 2>>"$work/probe.log" | tr -d '\r'
}
# wait_window FILE [--class CLASS] TITLE: waits for the window and writes its report to FILE.
wait_window() {
  local file=$1
  shift
  if ! probe --wait 30 "$@" >"$file"; then
    echo "corvane.exe ($app_name) said:" >&2
    cat "$work/$app_name.log" >&2 || true
    fail "no window \"${*: -1}\" appeared"
  fi
}
# gone [--class CLASS] TITLE: true when no such window is shown within about 5 seconds.
gone() {
  local tries=0
  while probe "$@" >/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -lt 10 ] || return 1
    sleep 0.5
  done
}
# answer FILE BUTTON [--class CLASS] TITLE: clicks the button of the box or dialog that FILE
# reports until the window has closed. A window that Wine has only just mapped may miss the
# first click, so up to three.
answer() {
  local file=$1 button=$2 attempt
  shift 2
  for attempt in 1 2 3; do
    click "$file" "$button"
    if gone "$@"; then return 0; fi
    echo "(${*: -1}: no reaction to click $attempt on $button)"
  done
  fail "the window \"${*: -1}\" did not close on $button"
}
# text_of FILE ID: the text of the control with that identifier. (Texts go to awk through the
# environment, as -v would turn their backslashes into escapes.)
text_of() {
  awk -F'\t' -v id="$2" '$1 == "control" && $3 == id { print $7; exit }' "$1"
}
# expect_text FILE ID TEXT: the control shows exactly that text.
expect_text() {
  local actual
  actual=$(text_of "$1" "$2")
  [ "$actual" = "$3" ] || fail "$(basename "$1"): control $2 shows \"$actual\", expected \"$3\""
}
# click FILE TEXT: clicks the middle of the control that shows TEXT.
click() {
  local at
  at=$(text=$2 awk -F'\t' '$1 == "control" && $7 == ENVIRON["text"] {
         split($5, r, " "); print int((r[1] + r[3]) / 2), int((r[2] + r[4]) / 2); exit }' "$1")
  [ -n "$at" ] || fail "$(basename "$1"): no control \"$2\" to click"
  # shellcheck disable=SC2086
  xdotool mousemove $at click 1
}
# shot NAME: the main window's area of the screen (its boxes are centred over it) as NAME.
shot() {
  local id best="" area=0 WIDTH HEIGHT X Y
  xdotool mousemove 0 0
  sleep 0.5
  for id in $(xdotool search --onlyvisible --name '^Corvane$'); do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    if [ $((WIDTH * HEIGHT)) -gt "$area" ]; then
      area=$((WIDTH * HEIGHT))
      best="${WIDTH}x${HEIGHT}+${X}+${Y}"
    fi
  done
  [ -n "$best" ] || fail "no window to take a picture of"
  import -window root -crop "$best" +repage -strip "$output/$1"
  echo "picture: $output/$1"
}
# start_window NAME FOLDER DESIGN: corvane.exe in FOLDER (of drive C:) without an argument,
# so through dbx32.dll; the stand-in serves DESIGN (a Windows path, or nothing).
start_window() {
  app_name=$1
  rm -f "$work/$1.status"
  (
    cd "$drive_c/$2"
    status=0
    CORVANE_STANDIN_DESIGN=$3 timeout 180 "$wine" corvane.exe >"$work/$1.log" 2>&1 || status=$?
    echo "$status" >"$work/$1.status"
  ) &
  app_pid=$!
}
# wait_end STATUS: the program ends by itself with that exit status.
wait_end() {
  local tries=0
  while [ ! -f "$work/$app_name.status" ]; do
    tries=$((tries + 1))
    [ "$tries" -lt 300 ] || fail "$app_name: corvane.exe did not end"
    sleep 0.1
  done
  wait "$app_pid" || true
  app_pid=""
  local status
  status=$(cat "$work/$app_name.status")
  [ "$status" = "$1" ] || fail "$app_name: corvane.exe ended with status $status, expected $1: $(cat "$work/$app_name.log")"
}
# wait_files FOLDER: both files appear in the folder of drive C:.
wait_files() {
  local tries=0
  until [ -f "$drive_c/$1/demo.BRD" ] && [ -f "$drive_c/$1/demo.LIB" ]; do
    tries=$((tries + 1))
    [ "$tries" -lt 600 ] || fail "$app_name: demo.BRD and demo.LIB did not appear in C:\\$1"
    sleep 0.1
  done
}
# wait_saved FILE FOLDER: the window's status lines report both files of C:\FOLDER.
wait_saved() {
  local tries=0
  until probe --class CorvaneDialogue Corvane >"$1" && [ -n "$(text_of "$1" 111)" ]; do
    tries=$((tries + 1))
    [ "$tries" -lt 30 ] || break
    sleep 0.5
  done
  expect_text "$1" 110 "Board file saved as c:\\$2\\demo.brd"
  expect_text "$1" 111 "Library file saved as c:\\$2\\demo.lib"
  awk -F'\t' '$1 == "control" && $3 == 113 && $6 == 0 { found = 1 } END { exit !found }' "$1" ||
    fail "$(basename "$1"): Start is still enabled after the run"
}
# same_as_linux FOLDER: the files are those of corvane-cli for the same design.
same_as_linux() {
  local reference=$work/linux/$1 file
  mkdir -p "$reference"
  cp "$drive_c/$1/demo.json" "$reference/"
  (cd "$reference" && "$linux_cli" demo.json >stdout.txt 2>stderr.txt) || fail "corvane-cli: $(cat "$reference/stderr.txt")"
  for file in demo.BRD demo.LIB; do
    cmp "$reference/$file" "$drive_c/$1/$file" || fail "$app_name: $file differs from the Linux build's"
  done
  echo "$app_name: demo.BRD and demo.LIB are those of the Linux build"
}
# expect_box FILE TEXT BUTTONS DEFAULT ICON: a message box with exactly this text, these
# buttons (separated by |), this default button and "[icon]" or "[no icon]".
expect_box() {
  local text buttons default icon
  text=$(awk -F'\t' '$1 == "control" && $2 == "Static" && $7 != "[icon]" && $7 != "[no icon]" && $7 != "" { print $7; exit }' "$1")
  buttons=$(awk -F'\t' '$1 == "control" && $2 == "Button" { printf "%s%s", sep, $7; sep = "|" }' "$1")
  default=$(awk -F'\t' '$1 == "control" && $2 == "Button" && substr($4, length($4), 1) == "1" { print $7 }' "$1")
  icon=$(awk -F'\t' '$1 == "control" && ($7 == "[icon]" || $7 == "[no icon]") { print $7; exit }' "$1")
  [ "$text" = "$2" ] || fail "$(basename "$1"): the box says \"$text\", expected \"$2\""
  [ "$buttons" = "$3" ] || fail "$(basename "$1"): the box has the buttons \"$buttons\", expected \"$3\""
  [ "$default" = "$4" ] || fail "$(basename "$1"): the default button is \"$default\", expected \"$4\""
  [ "${icon:-[no icon]}" = "$5" ] || fail "$(basename "$1"): the box shows $icon, expected $5"
}

echo "== The window, a run and the About box (C:\\designs\\demo.json)"
start_window run corvane 'C:\designs\demo.json'
wait_window "$work/main.txt" --class CorvaneDialogue Corvane
expect_text "$work/main.txt" 100 "Corvane"
expect_text "$work/main.txt" 101 "Version 1.4.5"
expect_text "$work/main.txt" 102 'C:\designs\demo.json'
expect_text "$work/main.txt" 107 " 62.992125984252"
click "$work/main.txt" "&Start"
wait_files designs
wait_saved "$work/main-done.txt" designs
echo "run: $(text_of "$work/main-done.txt" 110); $(text_of "$work/main-done.txt" 111)"
same_as_linux designs
shot window-win32.png

# The "?" menu by keyboard: F10 opens the menu bar, Right goes to "?", Enter opens it and
# Enter takes its one item. The keys go to the window under the pointer.
click "$work/main-done.txt" "Open Design :  "
xdotool key F10 Right Return Return
wait_window "$work/about.txt" --class '#32770' 'About Corvane'
description='IDF 2.0 board and library files of the open PCB design\nCopyright (C) 2026\nThe Corvane developers\n\nCheck the files before use.'
for expected in "Corvane" "Version 1.4.5" "$description" "Send comments to:" "corvane@example.com" "&OK" \
  "&System Info..."; do
  text=$expected awk -F'\t' '$1 == "control" && $7 == ENVIRON["text"] { found = 1 } END { exit !found }' \
    "$work/about.txt" || fail "about.txt: the About box does not show \"$expected\""
done
shot window-win32-about.png
click "$work/about.txt" "&System Info..."
wait_window "$work/sysinfo.txt" --class '#32770' Corvane
expect_box "$work/sysinfo.txt" "System Information Is Unavailable At This Time" "OK" "OK" "[no icon]"
answer "$work/sysinfo.txt" "OK" --class '#32770' Corvane
answer "$work/about.txt" "&OK" --class '#32770' 'About Corvane'
echo "about: texts shown, System Info unavailable, closed by OK"
click "$work/main-done.txt" "E&xit"
wait_end 0

echo "== The selection question (C:\\selection\\demo.json, U1 and J1 selected)"
question='Some objets are selected on PCB!\nContinue with only these selected components?'
start_window selection corvane 'C:\selection\demo.json'
wait_window "$work/selection.txt" --class CorvaneDialogue Corvane
click "$work/selection.txt" "&Start"
wait_window "$work/question.txt" --class '#32770' 'Corvex Message'
expect_box "$work/question.txt" "$question" "&Yes|&No" "&Yes" "[icon]"
shot window-win32-selection.png
answer "$work/question.txt" "&Yes" --class '#32770' 'Corvex Message'
wait_files selection
wait_saved "$work/selection-done.txt" selection
same_as_linux selection
click "$work/selection-done.txt" "E&xit"
wait_end 0

start_window declined corvane 'C:\declined\demo.json'
wait_window "$work/declined.txt" --class CorvaneDialogue Corvane
click "$work/declined.txt" "&Start"
wait_window "$work/question-no.txt" --class '#32770' 'Corvex Message'
answer "$work/question-no.txt" "&No" --class '#32770' 'Corvex Message'
wait_end 0
if ls "$drive_c/declined"/demo.BRD* "$drive_c/declined"/demo.LIB* >/dev/null 2>&1; then
  fail "declined: a file was written after No"
fi
echo "selection: Yes writes the files of the selection, No ends the program without writing"

echo "== The failed first activation (no design for the stand-in)"
start_window no-design corvane ''
wait_window "$work/no-design.txt" --class '#32770' Corvane
expect_box "$work/no-design.txt" "DBX - Connection Error" "OK" "OK" "[no icon]"
shot window-win32-no-design.png
answer "$work/no-design.txt" "OK" --class '#32770' Corvane
wait_end 1
echo "no design: \"DBX - Connection Error\", then the program ended with status 1"

echo "== No dbx32.dll beside the program"
start_window no-library alone ''
wait_window "$work/no-library.txt" --class '#32770' Corvane
box_text=$(awk -F'\t' '$1 == "control" && $2 == "Static" && $7 ~ /^Could not load/ { print $7; exit }' \
  "$work/no-library.txt")
case $box_text in
  "Could not load the DBX library dbx32.dll (looked in C:\\alone"*) ;;
  *) fail "no-library.txt: the box says \"$box_text\"" ;;
esac
answer "$work/no-library.txt" "OK" --class '#32770' Corvane
wait_end 1
echo "no library: \"${box_text:0:60}...\", then the program ended with status 1"

echo "== The window's tests that need a display (DialogueWindowTest of corvane_tests.exe)"
tests_exe=$build/tests/corvane_tests.exe
[ -f "$tests_exe" ] || fail "$tests_exe not found; build all targets of $build first"
(cd "$build/tests" && timeout 300 "$wine" corvane_tests.exe --gtest_filter='DialogueWindowTest.*' \
  --gtest_brief=1 --gtest_output="xml:Z:${work//\//\\}\\window-tests.xml" >"$work/window-tests.log" 2>&1) || {
  tr -d '\r' <"$work/window-tests.log" >&2
  fail "the window's tests failed"
}
grep -a '^\[  PASSED' "$work/window-tests.log" | tr -d '\r'
# None may skip on the virtual display; any that does is named.
"$root/.ci/skipped-tests" "the window's tests" "$work/window-tests.xml" || fail "the window's tests were skipped"

echo "== corvane.exe under Wine: all checks passed"
