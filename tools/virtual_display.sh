# shellcheck shell=sh
# Sourced by the Wine checks (.ci/windows, tools/win32_window_check.sh) and the screenshot
# scripts: a virtual display for the windows of the programs. Plain sh, as the screenshot
# scripts are.

# start_virtual_display LOG_FILE: starts Xvfb on a display number that it picks itself (so that
# checks running at the same time never share one), waits until it accepts windows, exports
# DISPLAY and sets virtual_display_pid (and xvfb_pid, its name in the screenshot scripts), which
# the caller kills when done.
start_virtual_display() {
  local log=$1 number_file
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp 3>"$number_file" >"$log" 2>&1 &
  virtual_display_pid=$!
  # shellcheck disable=SC2034 # the screenshot scripts' cleanup ends it
  xvfb_pid=$virtual_display_pid
  local tries=0
  # Xvfb writes the number once it is ready for clients.
  until [ -s "$number_file" ] && grep -q '^[0-9][0-9]*$' "$number_file"; do
    tries=$((tries + 1))
    if [ "$tries" -ge 300 ] || ! kill -0 "$virtual_display_pid" 2>/dev/null; then
      echo "error: Xvfb did not start: $(cat "$log")" >&2
      rm -f "$number_file"
      return 1
    fi
    sleep 0.1
  done
  DISPLAY=":$(cat "$number_file")"
  export DISPLAY
  rm -f "$number_file"
}

# prepare_wine_prefix_for_display WINE: the prefix (WINEPREFIX, made without a display) draws
# its windows' frames itself. Xvfb has no window manager, and Wine would otherwise wait for one
# to withdraw each hidden window (two seconds a window). Ends with the prefix's server, so that
# the next program starts a server that has the display.
prepare_wine_prefix_for_display() {
  env -u DISPLAY timeout 60 "$1" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || {
    echo "error: could not set up the Wine prefix for a display without a window manager" >&2
    return 1
  }
  timeout 60 wineserver -w || wineserver -k
}
