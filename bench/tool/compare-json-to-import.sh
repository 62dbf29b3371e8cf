#!/usr/bin/env bash
# The process time of `stlio --json` on a binary sphere beside that of a program that only
# imports it (stlio_import_only), from `perf stat`, and their ratio. The
# difference is the tool's own report: the edge census, shells, winding and measures, and
# the pass over the file's records.
# Usage: bench/tool/compare-json-to-import.sh [FACETS] [RUNS]   (defaults: 1000000, 20)
# Needs a Release build in build/release (cmake --preset release) and perf.
set -euo pipefail

facets=${1:-1000000}
runs=${2:-20}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${STLIO_BUILD:-$root/build/release}
cmake --build "$build" --target stlio stlio_import_only stlio_make_sphere >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/stlio-json-XXXXXX")
trap 'rm -rf "$work"' EXIT
file="$work/sphere.stl"
"$build/bench/sphere/stlio_make_sphere" "$facets" "$file"

# Milliseconds of CPU (user and system) of one run, from perf's task clock.
cpu_ms() {
    perf stat -x, -e task-clock "$@" 2>&1 >/dev/null | awk -F, '/task-clock/ {print $1}'
}
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

"$build/bench/tool/stlio_import_only" "$file" # warm the page cache
# The two alternate, so that a change in the machine's load reaches both alike; medians.
: >"$work/import" && : >"$work/tool"
for _ in $(seq "$runs"); do
    cpu_ms "$build/bench/tool/stlio_import_only" "$file" >>"$work/import"
    cpu_ms "$build/tools/stlio" --json "$file" >>"$work/tool"
done
import=$(median <"$work/import")
tool=$(median <"$work/tool")
awk -v i="$import" -v t="$tool" -v n="$facets" -v r="$runs" 'BEGIN {
    printf "%d facets, binary; medians of %d alternating runs\n", n, r
    printf "  import only      %8.1f ms CPU\n", i
    printf "  stlio --json     %8.1f ms CPU\n", t
    printf "  ratio            %8.2f\n", t / i
}'
