#!/usr/bin/env bash
# Builds Release, writes the UV sphere as a binary STL file and as ASCII STL files in the three
# number forms exporters write (%.9g, %e, %f), all of FACETS facets, and a binary file of
# BIG_FACETS facets, into a temporary folder, and prints the import tables of libSTLIO and the
# installed peer readers, every import in a fresh process pinned to one core, in alternating
# rounds, with the machine's memory warm and cold (bench/compare/fresh-rounds.sh).
# Usage: bench/run-comparison.sh [FACETS] [ROUNDS] [BIG_FACETS] [GRID_FACETS]
#        (defaults: 1000000 facets, 7 rounds, 10000000 facets; BIG_FACETS 0 leaves that file out;
#        GRID_FACETS, 0 by default, adds the square grid of scripts/make_big_stl.cpp, read by
#        libSTLIO, admesh and Open CASCADE only, in 3 rounds: 45000000 facets make a 2.25 GB file,
#        whose import takes about 3 GB)
# CORE (default 1) is the core every import is pinned to; STATES and IDLE are fresh-rounds.sh's.
# The peers are optional: apt-get install libocct-data-exchange-dev libtbb-dev libassimp-dev
# libadmesh-dev
set -euo pipefail

facets=${1:-1000000}
rounds=${2:-7}
big=${3:-10000000}
grid=${4:-0}
core=${CORE:-1}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${STLIO_COMPARE_BUILD:-$root/build/compare}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSTLIO_BUILD_BENCH=ON -DSTLIO_BUILD_COMPARISON=ON -DSTLIO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target stlio_compare stlio_make_sphere

work=$(mktemp -d "${TMPDIR:-/tmp}/stlio-compare-XXXXXX")
trap 'rm -rf "$work"' EXIT

make_sphere="$build/bench/sphere/stlio_make_sphere"
files=()
for form in binary g9 e f; do
    "$make_sphere" "$facets" "$work/sphere-$form.stl" "$form"
    files+=("$work/sphere-$form.stl")
done
if [ "$big" -gt 0 ]; then
    "$make_sphere" "$big" "$work/sphere-binary-big.stl" binary
    files+=("$work/sphere-binary-big.stl")
fi

for file in "${files[@]}"; do
    "$root/bench/compare/fresh-rounds.sh" "$build/bench/compare/stlio_compare" "$file" "$rounds" \
        "$core"
done
if [ "$grid" -gt 0 ]; then
    # The other files go first: only one large file is held at a time.
    rm -f "${files[@]}"
    g++ -std=c++20 -O2 -o "$work/make_big_stl" "$root/scripts/make_big_stl.cpp"
    "$work/make_big_stl" "$work/grid.stl" "$grid"
    READERS="libSTLIO|read whole file|admesh|Open CASCADE" \
        "$root/bench/compare/fresh-rounds.sh" "$build/bench/compare/stlio_compare" \
        "$work/grid.stl" 3 "$core"
fi
