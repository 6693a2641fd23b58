#!/bin/sh
# Builds the libFuzzer target for the KiCad board reader and the stand-in editor over it.
#
#   tests/fuzz/build_kicad_board_fuzz.sh [output folder]      (default: build-fuzz)
#   build-fuzz/kicad_board_fuzz -max_total_time=300 -max_len=4096 -dict=tests/fuzz/kicad_board.dict \
#       build-fuzz/kicad_board_corpus tests/fuzz/kicad_board_corpus
#
# The first corpus folder collects what the run finds; the second is the seed corpus, read only.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${1:-"$root/build-fuzz"}
mkdir -p "$out/kicad_board_corpus"
clang++-14 -std=c++20 -O1 -g -fno-omit-frame-pointer \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root/src" \
    "$here/kicad_board_fuzz.cpp" \
    "$root/src/standin/kicad/sexpr_reader.cpp" \
    "$root/src/standin/kicad/kicad_geometry.cpp" \
    "$root/src/standin/kicad/kicad_shape.cpp" \
    "$root/src/standin/kicad/kicad_board_reader.cpp" \
    "$root/src/standin/design.cpp" \
    "$root/src/standin/design_loader.cpp" \
    "$root/src/standin/standin_library.cpp" \
    "$root/src/dbx/connection.cpp" \
    "$root/src/dbx/records.cpp" \
    "$root/src/dbx/number_text.cpp" \
    -o "$out/kicad_board_fuzz"
echo "built $out/kicad_board_fuzz"
