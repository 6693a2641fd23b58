#!/usr/bin/env bash
# The description loader's peak memory against the size of the file, on valid descriptions and on
# hostile ones: deep nesting (closed and left open), long runs of numbers and of empty lists where
# objects belong, an object of many keys, one component of a million pads, one polygon of a million
# points, and the 100k design of measure_targets.sh when it is there. Each file is converted once
# with corvane-cli (whose peak covers the whole run: the loader's share is at most that); prints the
# file's size, the peak resident memory (GNU time's %M) and their ratio.
#
#   bench/measure_loader_memory.sh BUILD_DIR [SIZE_MB]     (default 10: the hostile files' size)
set -euo pipefail
build=${1:?usage: measure_loader_memory.sh BUILD_DIR [SIZE_MB]}
size_mb=${2:-10}
work=${CORVANE_BENCH_WORK:-/tmp/corvane-bench}/loader-memory
mkdir -p "$work"
cli=$(cd "$build/src/cli" && pwd)/corvane-cli

python3 - "$work" "$size_mb" <<'PY'
import sys
work, size = sys.argv[1], int(sys.argv[2]) * 1_000_000
def write(name, text):
    with open(f"{work}/{name}.json", "w") as f:
        f.write(text)
component = '{"refDes": "U1", "type": "T", "pattern": "P", "at": [0, 0], '
write("deep-closed", '{"components": [{"pads": ' + "[" * (size // 2) + "]" * (size // 2) + "}]}")
write("deep-open", '{"components": [{"pads": ' + "[" * size)
write("deep-objects", '{"components": [' + component + '"x": ' + '{"a": ' * (size // 6) + "1" + "}" * (size // 6) + "}]}")
write("numbers-for-pads", '{"components": [{"pads": [' + "0," * (size // 2) + "0]}]}")
write("empty-lists-for-pads", '{"components": [{"pads": [' + "[]," * (size // 3) + "[]]}]}")
write("numbers-for-a-point", '{"relativeOrigin": [' + "0," * (size // 2) + "0]}")
keys = ",".join(f'"k{i}": 0' for i in range(size // 12))
write("many-keys", '{"components": [' + component + '"x": {' + keys + "}}]}")
pads = ",".join(f'{{"style": 1, "at": [{i * 100}, {i * 7}], "pin": {i}}}' for i in range(1_000_000))
write("million-pads", '{"padStyles": [{"id": 1, "name": "P", "holeDiameter": 100}], "components": ['
      + component + '"pads": [' + pads + "]}]}")
points = ",".join(f"[{i}, {i * 3}]" for i in range(1_000_000))
write("million-points", '{"layers": [{"id": 3, "name": "BOARD"}], "items": [{"type": "polygon", "layer": 3, '
      '"kind": 1, "points": [' + points + "]}]}")
PY
design=${CORVANE_BENCH_WORK:-/tmp/corvane-bench}/d100k.json
[ -f "$design" ] && cp "$design" "$work/d100k.json"

printf '%-22s %10s %10s %7s  %s\n' "description" "file MiB" "peak MiB" "ratio" "outcome"
for file in "$work"/*.json; do
  name=$(basename "$file" .json)
  (cd "$work" && /usr/bin/time -f "%M" -o time.out "$cli" --units mil "$name.json" > /dev/null 2> err.txt) || true
  bytes=$(stat -c %s "$file")
  peak_kib=$(tail -1 "$work/time.out")
  outcome=$( (grep -v "^$" "$work/err.txt" || true) | head -1 | cut -c1-60)
  awk -v n="$name" -v b="$bytes" -v p="$peak_kib" -v o="${outcome:-converted}" \
    'BEGIN { printf "%-22s %10.1f %10.1f %7.2f  %s\n", n, b / 1048576, p / 1024, p * 1024 / b, o }'
done
