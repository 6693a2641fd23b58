#!/usr/bin/env bash
# Runs two builds of corvane-cli over the same design descriptions and compares what each does:
# stderr, the exit status and the files written, byte for byte. Each file is converted as
# "design.json" in a folder of its own, so both messages name it alike. Prints every input whose
# outcome differs, then the number of inputs and of differences; the exit status is 1 when any
# differs.
#
#   tools/compare_loader_messages.sh OLD_CLI NEW_CLI FILES...
#
# tools/damaged_descriptions.py writes damaged and hostile descriptions to compare on.
set -uo pipefail
old=${1:?usage: compare_loader_messages.sh OLD_CLI NEW_CLI FILES...}
new=${2:?usage: compare_loader_messages.sh OLD_CLI NEW_CLI FILES...}
shift 2
old=$(realpath "$old")
new=$(realpath "$new")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export SOURCE_DATE_EPOCH=1006265418  # the same date in both runs' file headers

outcome() {  # outcome CLI FILE FOLDER: prints the exit status, stderr and the files written
  rm -rf "$3"
  mkdir -p "$3"
  cp "$2" "$3/design.json"
  (cd "$3" && timeout 60 "$1" --units mil design.json > /dev/null 2> stderr.txt)
  echo "exit $?"
  cat "$3/stderr.txt"
  for written in "$3"/*.BRD "$3"/*.LIB; do
    [ -f "$written" ] && { echo "== $(basename "$written")"; cat "$written"; }
  done
}

inputs=0
differences=0
for file in "$@"; do
  inputs=$((inputs + 1))
  outcome "$old" "$file" "$work/old" > "$work/old.txt"
  outcome "$new" "$file" "$work/new" > "$work/new.txt"
  if ! cmp -s "$work/old.txt" "$work/new.txt"; then
    differences=$((differences + 1))
    echo "differs: $file"
    diff "$work/old.txt" "$work/new.txt" | head -c 2000
    echo
  fi
done
echo "inputs: $inputs, differences: $differences"
[ "$differences" = 0 ]
