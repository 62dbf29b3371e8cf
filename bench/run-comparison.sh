#!/usr/bin/env bash
# Builds Release, writes the 1-million-facet UV sphere as binary and ASCII STL into a temporary
# folder, and prints the side-by-side import table of libSTLIO and the installed peer readers.
# Usage: bench/run-comparison.sh [FACETS] [ROUNDS]   (defaults: 1000000 facets, 7 rounds)
# The peers are optional: apt-get install libocct-data-exchange-dev libtbb-dev libassimp-dev
# libadmesh-dev
set -euo pipefail

facets=${1:-1000000}
rounds=${2:-7}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${STLIO_COMPARE_BUILD:-$root/build/compare}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSTLIO_BUILD_BENCH=ON -DSTLIO_BUILD_COMPARISON=ON -DSTLIO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target stlio_compare stlio_make_sphere

work=$(mktemp -d "${TMPDIR:-/tmp}/stlio-compare-XXXXXX")
trap 'rm -rf "$work"' EXIT

"$build/bench/tools/stlio_make_sphere" "$facets" "$work/sphere-binary.stl"
"$build/bench/tools/stlio_make_sphere" "$facets" "$work/sphere-ascii.stl" --ascii

"$build/bench/compare/stlio_compare" --rounds "$rounds" \
    "$work/sphere-binary.stl" "$work/sphere-ascii.stl"
