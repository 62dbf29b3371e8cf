#!/usr/bin/env bash
# Builds Release, writes the UV sphere as a binary STL file and as ASCII STL files in the three
# number forms exporters write (%.9g, %e, %f), all of FACETS facets, and a binary file of
# BIG_FACETS facets, into a temporary folder, and prints the import tables of libSTLIO and the
# installed peer readers, every import in a fresh process pinned to one core, in alternating
# rounds (bench/compare/fresh-rounds.sh).
# Usage: bench/run-comparison.sh [FACETS] [ROUNDS] [BIG_FACETS]
#        (defaults: 1000000 facets, 7 rounds, 10000000 facets; BIG_FACETS 0 leaves that file out)
# The peers are optional: apt-get install libocct-data-exchange-dev libtbb-dev libassimp-dev
# libadmesh-dev
set -euo pipefail

facets=${1:-1000000}
rounds=${2:-7}
big=${3:-10000000}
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
    "$root/bench/compare/fresh-rounds.sh" "$build/bench/compare/stlio_compare" "$file" "$rounds"
    echo
done
