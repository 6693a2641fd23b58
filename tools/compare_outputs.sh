#!/usr/bin/env bash
# Old-against-new comparison of whole runs: converts every design of a set with two builds of
# corvane-cli under several option sets and compares, byte for byte, what each run leaves: the
# board and library files, the five work tables, stdout, stderr and the exit status. A change
# that should not touch outputs must show no difference here.
#
# usage: tools/compare_outputs.sh --gather DIR [BENCH_GEN]
#          writes the design set into DIR: the bundled example, the seeds of the whole-run and
#          loader fuzzers, KiCad's demo boards when installed, and generated designs of varied
#          shape (BENCH_GEN: the corvane-bench-gen program, default build/bench/corvane-bench-gen)
#        tools/compare_outputs.sh [--once] OLD_CLI NEW_CLI PATH...
#          compares the two programs on every design PATH names (a design, or a folder of them);
#          exit 0 when all are identical. --once: the default options only, for thousands of
#          damaged descriptions (tools/damaged_descriptions.py) where what matters is the message
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

gather() {
    local out=$1 gen=${2:-$root/build/bench/corvane-bench-gen}
    mkdir -p "$out"
    cp "$root/examples/demo.json" "$out/example.json"
    local seed
    for seed in "$root"/tests/fuzz/whole_run_corpus/* "$root"/tests/fuzz/design_loader_corpus/*; do
        local name
        name=$(basename "$(dirname "$seed")")-$(basename "$seed")
        case $name in *.json | *.kicad_pcb) ;; *) name=$name.json ;; esac
        cp "$seed" "$out/$name"
    done
    if [ -d /usr/share/kicad/demos ]; then
        local board
        while IFS= read -r board; do
            cp "$board" "$out/kicad-$(basename "$board")"
        done < <(find /usr/share/kicad/demos -name '*.kicad_pcb' | sort)
    fi
    # Designs of varied shape: few or many pads, outlines of a few or many segments, and few
    # definitions so that types repeat with different heights.
    local i
    for i in $(seq 1 64); do
        "$gen" --components $((20 + (i * 37) % 400)) --pads-per-part $((1 + i % 9)) \
            --outline-segments $((4 + (i * 13) % 300)) --definitions $((2 + i % 40)) --seed "$i" \
            "$out/generated-$i.json" >/dev/null
    done
    echo "$(find "$out" -maxdepth 1 -type f | wc -l) designs in $out"
}

# Runs one program on one design with one option set; everything it leaves goes to $3.
run_one() {
    local cli=$1 design=$2 out=$3
    shift 3
    mkdir -p "$out/run" "$out/tables"
    cp "$design" "$out/run/"
    local status=0
    (cd "$out/run" && SOURCE_DATE_EPOCH=1006265418 timeout 60 "$cli" "$(basename "$design")" --tables "$out/tables" "$@" \
        >"$out/stdout" 2>"$out/stderr") || status=$?
    echo "$status" >"$out/status"
    rm -f "$out/run/$(basename "$design")"
    # The paths of the two runs differ by the folder: compare what is said, not where.
    sed -i "s#$out#OUT#g" "$out/stdout" "$out/stderr"
}

compare() {
    local old=$1 new=$2
    shift 2
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    local -a designs=()
    local path
    for path in "$@"; do
        if [ -d "$path" ]; then
            designs+=("$path"/*)
        else
            designs+=("$path")
        fi
    done
    local count=0 differ=0 design set
    for design in "${designs[@]}"; do
        [ -f "$design" ] || continue
        for set in "${optionSets[@]}"; do
            # shellcheck disable=SC2086
            run_one "$old" "$design" "$work/old" $set
            # shellcheck disable=SC2086
            run_one "$new" "$design" "$work/new" $set
            count=$((count + 1))
            if ! diff -r "$work/old" "$work/new" >"$work/diff" 2>&1; then
                differ=$((differ + 1))
                echo "DIFFERS: $design [${set:-defaults}]"
                head -20 "$work/diff" | sed 's/^/  /'
            fi
            rm -rf "$work/old" "$work/new"
        done
    done
    echo "$count runs (${#optionSets[@]} option sets): $differ differ"
    [ "$differ" -eq 0 ]
}

optionSets=(
    ""
    "--units mil --origin relative --pin1 --min-hole 20"
    "--units mil --thickness 31.5"
)
usage="usage: $0 [--once] OLD_CLI NEW_CLI PATH... | --gather DIR [BENCH_GEN]"
case ${1:-} in
--gather)
    [ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }
    gather "$2" "${3:-}"
    ;;
*)
    if [ "${1:-}" = --once ]; then
        optionSets=("")
        shift
    fi
    [ $# -ge 3 ] || { echo "$usage" >&2; exit 2; }
    old=$(realpath "$1") new=$(realpath "$2")
    shift 2
    compare "$old" "$new" "$@"
    ;;
esac
