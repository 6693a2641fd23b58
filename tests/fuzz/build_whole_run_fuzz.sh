#!/bin/sh
# Builds the libFuzzer target that converts a fuzzed design with the whole program.
#
#   tests/fuzz/build_whole_run_fuzz.sh [output folder]      (default: build-fuzz)
#   build-fuzz/whole_run_fuzz -max_total_time=300 -max_len=8192 -dict=tests/fuzz/design_loader.dict \
#       build-fuzz/whole_run_corpus tests/fuzz/whole_run_corpus
#
# The first corpus folder collects what the run finds; the second is the seed corpus, read only.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${1:-"$root/build-fuzz"}
mkdir -p "$out/whole_run_corpus"
# Every source of the core and of the stand-in editor, the design readers included.
sources=$(ls "$root"/src/dbx/*.cpp "$root"/src/collect/*.cpp "$root"/src/idf/*.cpp "$root"/src/app/*.cpp \
    "$root"/src/standin/*.cpp "$root"/src/standin/kicad/*.cpp)
# shellcheck disable=SC2086
clang++-14 -std=c++20 -O1 -g -fno-omit-frame-pointer \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root/src" -I"$root/tests" \
    "$here/whole_run_fuzz.cpp" \
    "$root/tests/robustness/idf_file_check.cpp" \
    $sources \
    -o "$out/whole_run_fuzz"
echo "built $out/whole_run_fuzz"
