#!/usr/bin/env bash
# Measures the targets of bench/README.md: generates the 10k- and 100k-component designs (once),
# converts each several times with corvane-bench-run, alternating the two sizes so that the load
# of the machine weighs on both alike, and prints the medians and the minimums of the figures
# in processor time.
#
#   bench/measure_targets.sh [BUILD_DIR] [RUNS]     (defaults: build-bench, 5)
#
# The designs go to $CORVANE_BENCH_DATA (default /tmp/corvane-bench); the converted files are
# written beside them.
set -euo pipefail

build=${1:-build-bench}
runs=${2:-5}
data=${CORVANE_BENCH_DATA:-/tmp/corvane-bench}
gen="$build/bench/corvane-bench-gen"
run="$build/bench/corvane-bench-run"
mkdir -p "$data"

[ -f "$data/d10k.json" ] ||
  "$gen" --components 10000 --pads-per-part 10 --outline-segments 1000 --definitions 2000 --seed 1 "$data/d10k.json"
[ -f "$data/d100k.json" ] ||
  "$gen" --components 100000 --pads-per-part 10 --outline-segments 10000 --definitions 20000 --seed 1 "$data/d100k.json"

: > "$data/runs-10k.txt"
: > "$data/runs-100k.txt"
for ((i = 1; i <= runs; i++)); do
  "$run" "$data/d10k.json" >> "$data/runs-10k.txt"
  "$run" "$data/d100k.json" >> "$data/runs-100k.txt"
done

# The median and the minimum of one figure over the runs of one size.
stat() {
  grep "^$2 " "$data/runs-$1.txt" | awk '{ print $2 }' | sort -g |
    awk '{ v[NR] = $1 } END { printf "%.3f %.3f", v[int((NR + 1) / 2)], v[1] }'
}

printf '%-22s %-19s %-19s\n' "figure (median min)" "10k components" "100k components"
for figure in file_mb load_s outline_s board_holes_s components_and_brd_s library_file_s whole_s \
  ratio_whole_to_load peak_mb peak_to_file whole_wall_s; do
  printf '%-22s %-19s %-19s\n' "$figure" "$(stat 10k $figure)" "$(stat 100k $figure)"
done
read -r small_median small_min <<< "$(stat 10k whole_s)"
read -r large_median large_min <<< "$(stat 100k whole_s)"
awk -v a="$small_median" -v b="$large_median" -v c="$small_min" -v d="$large_min" \
  'BEGIN { printf "scaling 10k -> 100k    %.2f (medians), %.2f (minimums)\n", b / a, d / c }'
