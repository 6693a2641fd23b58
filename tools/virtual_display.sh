# shellcheck shell=sh
# Sourced by the screenshot scripts: start_virtual_display LOG starts Xvfb (1024 x 768, 96 dpi) on
# the first free display number from 99 up, exports DISPLAY, leaves its process id in xvfb_pid
# and returns once the display answers.
start_virtual_display() {
    number=99
    while [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
    Xvfb ":$number" -screen 0 1024x768x24 -dpi 96 -nolisten tcp >"$1" 2>&1 &
    # shellcheck disable=SC2034 # the sourcing script's cleanup ends it
    xvfb_pid=$!
    export DISPLAY=":$number"
    tries=0
    until xdotool getdisplaygeometry >/dev/null 2>&1; do
        tries=$((tries + 1))
        [ "$tries" -lt 100 ] || { echo "error: Xvfb did not start" >&2; exit 1; }
        sleep 0.1
    done
}
