#!/usr/bin/env bash
# The process time of `stlio --json` on a binary sphere beside that of a program that only
# imports it (stlio_import_only), from `perf stat` over several runs, and their ratio. The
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
"$build/bench/tools/stlio_make_sphere" "$facets" "$file"

# Milliseconds of CPU (user and system) per run, from perf's task clock.
cpu_ms() {
    perf stat -x, -e task-clock -r "$runs" "$@" 2>&1 >/dev/null | awk -F, '/task-clock/ {print $1}'
}
"$build/bench/tool/stlio_import_only" "$file" # warm the page cache
import=$(cpu_ms "$build/bench/tool/stlio_import_only" "$file")
tool=$(cpu_ms "$build/tools/stlio" --json "$file")
awk -v i="$import" -v t="$tool" -v n="$facets" 'BEGIN {
    printf "%d facets, binary\n", n
    printf "  import only      %8.1f ms CPU\n", i
    printf "  stlio --json     %8.1f ms CPU\n", t
    printf "  ratio            %8.2f\n", t / i
}'
