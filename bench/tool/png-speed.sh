#!/usr/bin/env bash
# The cost of a picture: `stlio -q --png out.png` (256 x 256) on the 1M-facet binary sphere beside
# `stlio -q` on the same file, at most 1.5x; and, as an anchor where it is installed (apt-get
# install openscad), OpenSCAD's PNG export of the same STL (`openscad -o out.png one.scad` with
# `import("sphere.stl");`, under xvfb-run where there is no display and it needs one). Each run
# is a whole process pinned to one core; the programs alternate round by round, and each figure
# is the median of the per-round ratios with their range, user and system time apart.
# Usage: bench/tool/png-speed.sh [ROUNDS] [CORE] [FACETS]   (defaults: 15, 2, 1000000)
# Needs a Release build in build/release (cmake --preset release).
set -euo pipefail

rounds=${1:-15}
core=${2:-2}
facets=${3:-1000000}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${STLIO_BUILD:-$root/build/release}
cmake --build "$build" --target stlio stlio_make_sphere >/dev/null
stlio=$build/tools/stlio

work=$(mktemp -d "${TMPDIR:-/tmp}/stlio-png-XXXXXX")
trap 'rm -rf "$work"' EXIT
file=$work/sphere.stl
"$build/bench/sphere/stlio_make_sphere" "$facets" "$file" binary >/dev/null

# Elapsed s, user s and system s of one pinned run, the elapsed time from the shell's clock.
measure() {
    local start=$EPOCHREALTIME
    /usr/bin/time -f "%U %S" -o "$work/time" taskset -c "$core" "$@" >/dev/null 2>&1 || true
    local end=$EPOCHREALTIME
    echo "$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.4f", b - a}') $(tail -1 "$work/time")"
}
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
summary() { # FILE of numbers: median (min-max)
    printf "%s (%s-%s)" "$(median <"$1")" "$(sort -g "$1" | head -1)" "$(sort -g "$1" | tail -1)"
}

# OpenSCAD beside them where it runs here: its own display-less export, or under xvfb-run.
openscad=()
if command -v openscad >/dev/null; then
    printf 'import("%s");\n' "$file" >"$work/one.scad"
    # In a shell of its own, which takes the crash of a build that needs a display quietly.
    if bash -c 'openscad -o "$1" --imgsize=256,256 "$2"; exit $?' _ "$work/o.png" \
        "$work/one.scad" >/dev/null 2>&1; then
        openscad=(openscad -o "$work/o.png" --imgsize=256,256 "$work/one.scad")
    elif command -v xvfb-run >/dev/null &&
        xvfb-run -a openscad -o "$work/o.png" --imgsize=256,256 "$work/one.scad" >/dev/null 2>&1; then
        openscad=(xvfb-run -a openscad -o "$work/o.png" --imgsize=256,256 "$work/one.scad")
    fi
fi

measure "$stlio" -q "$file" >/dev/null # warm the page cache
for f in plain png scad; do : >"$work/$f-values"; done
for f in wall user sys scad-wall; do : >"$work/$f"; done
for ((r = 0; r < rounds; ++r)); do
    read -r pw pu ps < <(measure "$stlio" -q "$file")
    read -r gw gu gs < <(measure "$stlio" -q --png "$work/s.png" "$file")
    echo "$pw $pu $ps" >>"$work/plain-values"
    echo "$gw $gu $gs" >>"$work/png-values"
    awk -v a="$gw" -v b="$pw" 'BEGIN {printf "%.3f\n", a / b}' >>"$work/wall"
    awk -v a="$gu" -v b="$pu" 'BEGIN {printf "%.3f\n", (b > 0) ? a / b : 1}' >>"$work/user"
    if ((${#openscad[@]} > 0)); then
        read -r ow ou os < <(measure "${openscad[@]}")
        echo "$ow $ou $os" >>"$work/scad-values"
        awk -v a="$ow" -v b="$pw" 'BEGIN {printf "%.3f\n", a / b}' >>"$work/scad-wall"
    fi
done
col() { awk -v c="$1" '{print $c}' "$2" | median; }
row() {
    printf "  %-26s wall %6.3f s  user %6.3f s  sys %6.3f s\n" "$1" "$(col 1 "$2")" \
        "$(col 2 "$2")" "$(col 3 "$2")"
}
echo "$facets facets, binary; $rounds alternating rounds pinned to core $core"
row "stlio -q" "$work/plain-values"
row "stlio -q --png (256x256)" "$work/png-values"
echo "  wall ratio  $(summary "$work/wall")   bound 1.5"
echo "  user ratio  $(summary "$work/user")"
if ((${#openscad[@]} > 0)); then
    row "openscad -o out.png" "$work/scad-values"
    echo "  openscad wall / stlio -q  $(summary "$work/scad-wall")"
else
    echo "  openscad: not installed or does not export here (apt-get install openscad xvfb)"
fi
