#!/bin/sh
# Builds the libFuzzer targets with clang 14, AddressSanitizer and UndefinedBehaviorSanitizer:
# design_loader_fuzz, kicad_board_fuzz, record_decoder_fuzz, whole_run_fuzz, vrml_reader_fuzz and
# idf_compare_fuzz.
#
#   tests/fuzz/build_fuzz_targets.sh [build folder]      (default: build-fuzz)
#
# The core and the stand-in editor are compiled once, instrumented, for all of them.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${1:-"$root/build-fuzz"}
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_C_FLAGS_DEBUG="-O1 -g" \
    -DCORVANE_BUILD_FUZZ=ON -DCORVANE_BUILD_TESTS=OFF -DCORVANE_BUILD_QT=OFF >/dev/null
cmake --build "$out" -j2 --target design_loader_fuzz kicad_board_fuzz record_decoder_fuzz whole_run_fuzz \
    vrml_reader_fuzz idf_compare_fuzz
for name in design_loader kicad_board record_decoder whole_run vrml_reader idf_compare; do
  ln -sf "tests/fuzz/${name}_fuzz" "$out/${name}_fuzz"
  mkdir -p "$out/${name}_corpus"
done
echo "built the fuzz targets in $out"
