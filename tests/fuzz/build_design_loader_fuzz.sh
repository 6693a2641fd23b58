#!/bin/sh
# Builds the libFuzzer target for the design-description loader and the stand-in editor.
#
#   tests/fuzz/build_design_loader_fuzz.sh [output folder]      (default: build-fuzz)
#   build-fuzz/design_loader_fuzz -max_total_time=300 -max_len=4096 \
#       build-fuzz/design_loader_corpus tests/fuzz/design_loader_corpus
#
# The first corpus folder collects what the run finds; the second is the seed corpus, read only.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${1:-"$root/build-fuzz"}
mkdir -p "$out/design_loader_corpus"
clang++-14 -std=c++20 -O1 -g -fno-omit-frame-pointer \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root/src" \
    "$here/design_loader_fuzz.cpp" \
    "$root/src/standin/design.cpp" \
    "$root/src/standin/design_loader.cpp" \
    "$root/src/standin/standin_library.cpp" \
    "$root/src/dbx/connection.cpp" \
    "$root/src/dbx/records.cpp" \
    -o "$out/design_loader_fuzz"
echo "built $out/design_loader_fuzz"
