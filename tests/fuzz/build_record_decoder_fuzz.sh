#!/bin/sh
# Builds the libFuzzer target for the DBX record images.
#
#   tests/fuzz/build_record_decoder_fuzz.sh [output folder]      (default: build-fuzz)
#   build-fuzz/record_decoder_fuzz -max_total_time=300 -max_len=12000 \
#       build-fuzz/record_decoder_corpus tests/fuzz/record_decoder_corpus
#
# The first corpus folder collects what the run finds; the second is the seed corpus, read only.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${1:-"$root/build-fuzz"}
mkdir -p "$out/record_decoder_corpus"
clang++-14 -std=c++20 -O1 -g -fno-omit-frame-pointer \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root/src" \
    "$here/record_decoder_fuzz.cpp" \
    "$root/src/dbx/records.cpp" \
    "$root/src/dbx/number_text.cpp" \
    "$root/src/dbx/units.cpp" \
    -o "$out/record_decoder_fuzz"
echo "built $out/record_decoder_fuzz"
