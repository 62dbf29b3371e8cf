#!/usr/bin/env bash
# The two bounds of `stlio --json` against a process that only imports (stlio_import_only), side
# by side, on binary spheres: the peak resident memory (max RSS) at 1M and 10M facets, at most
# 1.25x, and the elapsed time at 1M facets, at most 1.3x. Each run is a whole process pinned to
# one core; the two alternate round by round, and each figure is the median of the per-round
# ratios with their range, user and system time apart.
# Usage: bench/tool/json-bounds.sh [ROUNDS] [CORE]   (defaults: 15, 2)
# Needs a Release build in build/release (cmake --preset release).
set -euo pipefail

rounds=${1:-15}
core=${2:-2}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${STLIO_BUILD:-$root/build/release}
cmake --build "$build" --target stlio stlio_import_only stlio_make_sphere >/dev/null
stlio=$build/tools/stlio
importOnly=$build/bench/tool/stlio_import_only

work=$(mktemp -d "${TMPDIR:-/tmp}/stlio-bounds-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Elapsed s, user s, system s and max RSS KiB of one pinned run; the elapsed time from the
# shell's clock in microseconds, as time(1) gives it only to the hundredth.
measure() {
    local start=$EPOCHREALTIME
    /usr/bin/time -f "%U %S %M" -o "$work/time" taskset -c "$core" "$@" >/dev/null 2>&1 || true
    local end=$EPOCHREALTIME
    echo "$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.4f", b - a}') $(tail -1 "$work/time")"
}
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
summary() { # FILE of numbers: median (min-max)
    printf "%s (%s-%s)" "$(median <"$1")" "$(sort -g "$1" | head -1)" "$(sort -g "$1" | tail -1)"
}

for facets in 1000000 10000000; do
    file=$work/sphere-$facets.stl
    "$build/bench/sphere/stlio_make_sphere" "$facets" "$file" binary >/dev/null
    runs=$rounds
    ((facets > 1000000)) && runs=$(((rounds + 2) / 3)) # the large sphere: the memory figure
    measure "$importOnly" "$file" >/dev/null          # warm the page cache
    for f in wall user sys peak; do : >"$work/$f"; done
    : >"$work/import-values" && : >"$work/tool-values"
    for ((r = 0; r < runs; ++r)); do
        read -r iw iu is im < <(measure "$importOnly" "$file")
        read -r tw tu ts tm < <(measure "$stlio" --json "$file")
        echo "$iw $iu $is $im" >>"$work/import-values"
        echo "$tw $tu $ts $tm" >>"$work/tool-values"
        awk -v a="$tw" -v b="$iw" 'BEGIN {printf "%.3f\n", a / b}' >>"$work/wall"
        awk -v a="$tm" -v b="$im" 'BEGIN {printf "%.3f\n", a / b}' >>"$work/peak"
    done
    col() { awk -v c="$1" '{print $c}' "$2" | median; }
    echo "$facets facets, binary; $runs alternating rounds pinned to core $core"
    printf "  %-18s wall %6.3f s  user %6.3f s  sys %6.3f s  peak %7.1f MiB\n" "import only" \
        "$(col 1 "$work/import-values")" "$(col 2 "$work/import-values")" \
        "$(col 3 "$work/import-values")" "$(col 4 "$work/import-values" | awk '{print $1 / 1024}')"
    printf "  %-18s wall %6.3f s  user %6.3f s  sys %6.3f s  peak %7.1f MiB\n" "stlio --json" \
        "$(col 1 "$work/tool-values")" "$(col 2 "$work/tool-values")" \
        "$(col 3 "$work/tool-values")" "$(col 4 "$work/tool-values" | awk '{print $1 / 1024}')"
    echo "  peak ratio  $(summary "$work/peak")   bound 1.25"
    if ((facets == 1000000)); then
        echo "  wall ratio  $(summary "$work/wall")   bound 1.3"
    else
        echo "  wall ratio  $(summary "$work/wall")   (no bound at this size)"
    fi
done
