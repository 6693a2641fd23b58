#!/usr/bin/env bash
# The description loader against the simdjson pass, side by side: for each design, alternating,
# RUNS times, one simdjson On-Demand pass that touches every value (corvane-bench-simdjson-pass)
# and one whole conversion with corvane-cli --units mil. Prints the medians of processor time
# (user + system) and peak memory of each, and the ratio of the medians. The designs: the 100k
# design (seed 1, as measure_targets.sh makes it), the same with one \u escape, and with
# --large the 1M design. A KiCad board given with --kicad BOARD is converted alone, and its
# 50-times copy (bench/kicad_copies.py) too.
#
#   bench/measure_loader.sh BUILD_DIR [RUNS] [--large] [--kicad BOARD]
set -euo pipefail
build=${1:?usage: measure_loader.sh BUILD_DIR [RUNS] [--large] [--kicad BOARD]}
shift
runs=5
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then runs=$1; shift; fi
large=0
kicad=
while [ $# -gt 0 ]; do
  case $1 in
    --large) large=1 ;;
    --kicad) kicad=$2; shift ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
  shift
done
here=$(cd "$(dirname "$0")" && pwd)
work=${CORVANE_BENCH_WORK:-/tmp/corvane-bench}/loader
mkdir -p "$work"
build=$(cd "$build" && pwd)
gen=$build/bench/corvane-bench-gen
pass=$build/bench/corvane-bench-simdjson-pass
cli=$build/src/cli/corvane-cli

design() {  # design NAME COMPONENTS
  [ -s "$work/$1.json" ] || "$gen" --components "$2" --pads-per-part 10 --outline-segments $(($2 / 10)) \
    --definitions $(($2 / 5)) --seed 1 "$work/$1.json" > /dev/null
}
design d100k 100000
# The same design with its first refDes written with a \u escape, as JSON writers do for a name
# that is not ASCII.
[ -s "$work/d100k-u.json" ] ||
  perl -0777 -pe 's/"refDes": "(.)/sprintf(q{"refDes": "\\u%04x}, ord($1))/e' "$work/d100k.json" > "$work/d100k-u.json"
names="d100k d100k-u"
if [ "$large" = 1 ]; then design d1m 1000000; names="$names d1m"; fi
if [ -n "$kicad" ]; then
  cp "$kicad" "$work/board.kicad_pcb"
  [ -s "$work/board50.kicad_pcb" ] || python3 "$here/kicad_copies.py" "$work/board.kicad_pcb" 50 "$work/board50.kicad_pcb"
fi

measure() {  # measure FILE COMMAND...: appends "seconds peak_kib" to FILE
  local out=$1
  shift
  /usr/bin/time -f "%U %S %M" -o "$work/time.out" "$@" > /dev/null 2>&1 || true
  awk '/^[0-9.]+ [0-9.]+ [0-9]+$/ { printf "%.3f %d\n", $1 + $2, $3 }' "$work/time.out" >> "$out"
}
median() {  # median FILE COLUMN
  awk -v c="$2" '{ print $c }' "$1" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
rm -f "$work"/*.times
for _ in $(seq "$runs"); do
  for name in $names; do
    measure "$work/$name.pass.times" "$pass" "$work/$name.json"
    measure "$work/$name.cli.times" "$cli" --units mil "$work/$name.json"
  done
  if [ -n "$kicad" ]; then
    measure "$work/board.cli.times" "$cli" --units mil "$work/board.kicad_pcb"
    measure "$work/board50.cli.times" "$cli" --units mil "$work/board50.kicad_pcb"
  fi
done
printf '%-10s %9s %12s %12s %12s %7s %9s\n' design "file MiB" "pass s" "whole run s" "run / pass" "peak MiB" "peak/file"
for name in $names; do
  bytes=$(stat -c %s "$work/$name.json")
  p=$(median "$work/$name.pass.times" 1)
  c=$(median "$work/$name.cli.times" 1)
  m=$(median "$work/$name.cli.times" 2)
  awk -v n="$name" -v b="$bytes" -v p="$p" -v c="$c" -v m="$m" 'BEGIN {
    printf "%-10s %9.1f %12.3f %12.3f %12.2f %7.1f %9.2f\n", n, b / 1048576, p, c, c / p, m / 1024, m * 1024 / b }'
done
for name in board board50; do
  [ -f "$work/$name.cli.times" ] || continue
  bytes=$(stat -c %s "$work/$name.kicad_pcb")
  c=$(median "$work/$name.cli.times" 1)
  m=$(median "$work/$name.cli.times" 2)
  awk -v n="$name" -v b="$bytes" -v c="$c" -v m="$m" 'BEGIN {
    printf "%-10s %9.1f %12s %12.3f %12s %7.1f %9.2f\n", n, b / 1048576, "-", c, "-", m / 1024, m * 1024 / b }'
done
