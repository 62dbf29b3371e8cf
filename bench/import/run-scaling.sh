#!/usr/bin/env bash
# The scaling table: a default import of the UV sphere at each facet count, binary and ASCII
# `%.9g`, each run in a fresh process (stlio_import_memory) pinned to one core, ROUNDS times in
# turn; prints the median and the fastest time per facet (on a shared machine the fastest is the
# steadier figure), the median user and system time per facet, and the median peak memory per
# facet above the process's own, as a Markdown table. Each file is written, imported and deleted
# before the next one.
#
#   bench/import/run-scaling.sh [ROUNDS] [FACETS...]   (default 5; 100000 1000000 10000000)
# (45000000 facets is the size of scripts/bigfile-import.sh's grid: 2.25 GB binary)
# Environment: STLIO_BUILD the release build folder (default: build/release, built already);
#              STLIO_SCALING_DIR the folder for the files (default: $TMPDIR or /tmp);
#              STLIO_SCALING_FORMS the forms (default: "binary g9"; also e, f);
#              STLIO_SCALING_CORE the core (default 1).
set -euo pipefail

rounds=${1:-5}
shift || true
counts=("$@")
((${#counts[@]})) || counts=(100000 1000000 10000000)
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${STLIO_BUILD:-$root/build/release}
make_sphere=$build/bench/sphere/stlio_make_sphere
import=$build/bench/import/stlio_import_memory
for program in "$make_sphere" "$import"; do
    [[ -x $program ]] || { echo "missing $program: build the release preset first" >&2; exit 1; }
done
work=$(mktemp -d "${STLIO_SCALING_DIR:-${TMPDIR:-/tmp}}/stlio-scaling-XXXXXX")
trap 'rm -rf "$work"' EXIT

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "| facets | form | file MB | ns/facet, median | fastest | user ns/facet | system ns/facet | peak B/facet | peak / soup |"
echo "|---|---|---|---|---|---|---|---|---|"
for form in ${STLIO_SCALING_FORMS:-binary g9}; do
    for facets in "${counts[@]}"; do
        file=$work/sphere.stl
        "$make_sphere" "$facets" "$file" "$form" >/dev/null
        megabytes=$(( $(stat -c %s "$file") / 1000000 ))
        : >"$work/times"
        : >"$work/peaks"
        : >"$work/user"
        : >"$work/system"
        for ((round = 0; round < rounds; ++round)); do
            taskset -c "${STLIO_SCALING_CORE:-1}" "$import" "$file" >"$work/out"
            sed -n 's/^cpu: user \(.*\) ms, system .*/\1/p' "$work/out" >>"$work/user"
            sed -n 's/^cpu: user .* ms, system \(.*\) ms$/\1/p' "$work/out" >>"$work/system"
            sed -n 's/^import: .*, \(.*\) ns\/facet$/\1/p' "$work/out" >>"$work/times"
            sed -n 's/^whole import .* \([0-9.]*\) B\/facet.*/\1/p' "$work/out" >>"$work/peaks"
        done
        rm -f "$file"
        ns=$(median <"$work/times")
        fastest=$(sort -g "$work/times" | head -1)
        bytes=$(median <"$work/peaks")
        user=$(median <"$work/user")
        system=$(median <"$work/system")
        printf "| %d | %s | %d | %.0f | %.0f | %.0f | %.0f | %.1f | %.3f |\n" "$facets" "$form" \
            "$megabytes" "$ns" "$fastest" "$(echo "$user * 1000000 / $facets" | bc -l)" \
            "$(echo "$system * 1000000 / $facets" | bc -l)" "$bytes" "$(echo "$bytes / 48" | bc -l)"
    done
done
