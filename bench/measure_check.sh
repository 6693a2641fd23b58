#!/usr/bin/env bash
# The check and the picture of the 100,000-component design against its conversion: generates the
# design once (seed 1, as measure_targets.sh does), converts it with corvane-cli, then runs
# corvane-check on the written files, with the text report and with the picture, several times
# each, alternating. Prints the median and minimum processor time (user + system) and peak memory
# of each, and the check / conversion ratio.
#
#   bench/measure_check.sh BUILD_DIR [RUNS]
set -euo pipefail
build=${1:?usage: measure_check.sh BUILD_DIR [RUNS]}
runs=${2:-5}
work=${CORVANE_BENCH_WORK:-/tmp/corvane-bench}
mkdir -p "$work"
design=$work/d100k.json
if [ ! -s "$design" ]; then
  "$build/bench/corvane-bench-gen" --components 100000 --pads-per-part 10 --outline-segments 10000 \
    --definitions 20000 --seed 1 "$design"
fi
measure() {  # measure NAME COMMAND...: appends "seconds peak_kib" to $work/NAME.times
  local name=$1
  shift
  /usr/bin/time -f "%U %S %M" -o "$work/time.out" "$@" > /dev/null 2> "$work/$name.err" || [ $? -eq 5 ]
  awk '/^[0-9.]+ [0-9.]+ [0-9]+$/ { printf "%.3f %d\n", $1 + $2, $3 }' "$work/time.out" >> "$work/$name.times"
}
rm -f "$work"/*.times
for _ in $(seq "$runs"); do
  measure convert "$build/src/cli/corvane-cli" "$design"
  measure check "$build/src/check_cli/corvane-check" "$work/d100k.BRD"
  measure check-json "$build/src/check_cli/corvane-check" "$work/d100k.BRD" --check-format json
  measure preview "$build/src/check_cli/corvane-check" "$work/d100k.BRD" --preview "$work/d100k.svg"
done
"$build/src/check_cli/corvane-check" "$work/d100k.BRD" | tail -1 || true
echo "picture: $(stat -c %s "$work/d100k.svg") bytes"
median() { sort -n "$work/$1.times" | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }
for name in convert check check-json preview; do
  sort -n "$work/$name.times" | awk -v name="$name" -v convert="$(median convert)" '{ t[NR] = $1; m[NR] = $2 }
    END { printf "%-10s median %.3f s, min %.3f s, peak %.1f MiB", name, t[int((NR + 1) / 2)], t[1], m[NR] / 1024
          if (name != "convert") printf ", %.2f x the conversion", t[int((NR + 1) / 2)] / convert
          printf "\n" }'
done
