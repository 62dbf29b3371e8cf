#!/usr/bin/env bash
# stlio --html on a collection: the packaged test files (the .stl files of the Debian packages
# assimp-testmodels and openscad-testing-data) repeated to FILES files as links in a temporary
# folder, reported with `-j JOBS --jsonl` and with `-j JOBS --html PAGE` (the same report, and the
# page beside it) in alternating rounds, each run a whole process pinned to the same JOBS cores.
# Prints the elapsed, user and system time of each round, the median ratio of --html to --jsonl
# with its range, whether it meets the bound of 1.3, and the page's size.
# Usage: bench/tool/page-speed.sh [FILES] [JOBS] [ROUNDS]   (defaults: 5000, 8, 5)
# Needs a Release build in build/release (cmake --preset release).
set -euo pipefail

count=${1:-5000}
jobs=${2:-8}
rounds=${3:-5}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${STLIO_BUILD:-$root/build/release}
cmake --build "$build" --target stlio >/dev/null
stlio=$build/tools/stlio

mapfile -t packaged < <(dpkg -L assimp-testmodels openscad-testing-data 2>/dev/null |
    grep -i '\.stl$' | sort)
((${#packaged[@]} > 0)) || { echo "no packaged test files: install assimp-testmodels and openscad-testing-data" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/stlio-page-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/files"
for ((i = 0; i < count; ++i)); do
    source=${packaged[i % ${#packaged[@]}]}
    ln -s "$source" "$work/files/$(printf %05d "$i")-$(basename "$source")"
done

cores=$(nproc)
pinned=0-$((jobs < cores ? jobs - 1 : cores - 1))
# Elapsed, user and system seconds of one whole run, its output thrown away.
timed() {
    /usr/bin/time -f "%e %U %S" -o "$work/time" taskset -c "$pinned" "$stlio" "$@" >/dev/null 2>&1 || true
    tail -1 "$work/time" # after the line on a non-zero exit status
}
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

timed -j "$jobs" --jsonl "$work/files" >/dev/null # warm the page cache
echo "$count files (${#packaged[@]} packaged files repeated), cores $pinned of $cores, load $(cut -d' ' -f1 /proc/loadavg); $rounds alternating rounds"
printf "%6s  %-22s %-22s %s\n" round "--jsonl wall/user/sys s" "--html wall/user/sys s" ratio
: >"$work/ratios"
for ((r = 1; r <= rounds; ++r)); do
    read -r w1 u1 s1 < <(timed -j "$jobs" --jsonl "$work/files")
    read -r wn un sn < <(timed -j "$jobs" --jsonl --html "$work/page.html" "$work/files")
    ratio=$(awk -v a="$wn" -v b="$w1" 'BEGIN {printf "%.3f", a / b}')
    echo "$ratio" >>"$work/ratios"
    printf "%6d  %-22s %-22s %s\n" "$r" "$w1/$u1/$s1" "$wn/$un/$sn" "$ratio"
done
mid=$(median <"$work/ratios")
low=$(sort -g "$work/ratios" | head -1)
high=$(sort -g "$work/ratios" | tail -1)
echo "--html / --jsonl elapsed: median $mid (range $low-$high)"
awk -v m="$mid" 'BEGIN {exit !(m <= 1.3)}' && echo "bound met: at most 1.3 times --jsonl" ||
    echo "bound NOT met: more than 1.3 times --jsonl"
size=$(stat -c %s "$work/page.html")
echo "the page: $size bytes ($(awk -v s="$size" 'BEGIN {printf "%.1f", s / 1e6}') MB) for $count files"
