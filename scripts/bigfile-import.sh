#!/usr/bin/env bash
# Writes a binary STL file larger than 2 GiB (a streamed grid, about 45 million facets) into a
# temporary folder, imports it once with a small host program linked to a release build of the
# library, reports the time and the peak memory, and deletes the file. Not part of CI: it needs
# about 2.3 GB of disk and 3-4 GB of memory, and takes minutes.
#
#   scripts/bigfile-import.sh [FACETS]        (default 45000000)
# Environment: BIGFILE_DIR picks the folder for the file (default: $TMPDIR or /tmp);
#              STLIO_BIGFILE_BUILD the release build folder (default: build-bigfile).
set -euo pipefail

facets=${1:-45000000}
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${STLIO_BIGFILE_BUILD:-$root/build-bigfile}
parent=${BIGFILE_DIR:-${TMPDIR:-/tmp}}

need_kb=$(( (84 + 50 * facets) / 1024 + 65536 ))
free_kb=$(df -Pk "$parent" | awk 'NR == 2 { print $4 }')
if (( free_kb < need_kb )); then
    echo "not enough space in $parent: $((free_kb / 1024)) MiB free, $((need_kb / 1024)) MiB needed" >&2
    exit 1
fi

work=$(mktemp -d "$parent/stlio-bigfile-XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "== building the library (release) in $build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSTLIO_BUILD_TESTS=OFF \
    -DSTLIO_BUILD_BENCH=OFF -DSTLIO_BUILD_TOOLS=OFF >/dev/null
ninja -C "$build" STLIO >/dev/null

includes=(-I"$root/translator" -I"$build/generated" -I"$root/host/base/include"
          -I"$root/host/geometry/include" -I"$root/host/model/include" -I"$root/bench/support")
libs=(-L"$build" -L"$build/host/base" -L"$build/host/geometry" -L"$build/host/model"
      -lSTLIO -lVelmoModelDefn -lVelmoModelBase -lGeometryAlg -lGeometryDefn -lBase)
rpath="-Wl,-rpath,$build:$build/host/base:$build/host/geometry:$build/host/model"
g++ -std=c++20 -O2 -o "$work/make_big_stl" "$here/make_big_stl.cpp"
g++ -std=c++20 -O2 "${includes[@]}" -o "$work/bigfile_import" "$here/bigfile_import.cpp" \
    "${libs[@]}" "$rpath"

echo "== writing $facets facets"
start=$(date +%s%N)
"$work/make_big_stl" "$work/big.stl" "$facets"
echo "written in $(( ($(date +%s%N) - start) / 1000000 )) ms: $(du -h "$work/big.stl" | cut -f1)"

echo "== importing"
if [[ -x /usr/bin/time ]]; then
    /usr/bin/time -v "$work/bigfile_import" "$work/big.stl" 2>"$work/time.txt" || status=$?
    grep -E "Elapsed|Maximum resident" "$work/time.txt"
else
    "$work/bigfile_import" "$work/big.stl" || status=$?
fi
exit "${status:-0}"
