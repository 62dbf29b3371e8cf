#!/usr/bin/env bash
# stlio on a collection: the packaged test files (the .stl files of the Debian packages
# assimp-testmodels and openscad-testing-data) repeated to FILES files as links in a temporary
# folder, imported with -j 1 and with -j JOBS in alternating rounds, each run a whole process.
# Prints the elapsed, user and system time of each round, the median ratio of -j JOBS to -j 1
# with its range, and whether it meets the bound: at most 1/5 of -j 1's time with 8 jobs on a
# machine of 8 cores or more. On fewer cores it says so and shows the speed-up it has.
# Usage: bench/tool/collection-speedup.sh [FILES] [JOBS] [ROUNDS]   (defaults: 5000, 8, 5)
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

work=$(mktemp -d "${TMPDIR:-/tmp}/stlio-collection-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/files"
for ((i = 0; i < count; ++i)); do
    source=${packaged[i % ${#packaged[@]}]}
    ln -s "$source" "$work/files/$(printf %05d "$i")-$(basename "$source")"
done

cores=$(nproc)
# Elapsed, user and system seconds of one whole run, its output thrown away.
timed() {
    /usr/bin/time -f "%e %U %S" -o "$work/time" "$stlio" "$@" >/dev/null 2>&1 || true
    tail -1 "$work/time" # after the line on a non-zero exit status
}
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

timed -j 1 "$work/files" >/dev/null # warm the page cache
echo "$count files (${#packaged[@]} packaged files repeated), $cores cores, load $(cut -d' ' -f1 /proc/loadavg); $rounds alternating rounds"
# "cores" is the CPU time of -j JOBS over its elapsed time: below JOBS, the machine's other load
# kept cores from it.
printf "%6s  %-22s %-22s %-6s %s\n" round "-j 1 wall/user/sys s" "-j $jobs wall/user/sys s" cores ratio
: >"$work/ratios"
for ((r = 1; r <= rounds; ++r)); do
    read -r w1 u1 s1 < <(timed -j 1 "$work/files")
    read -r wn un sn < <(timed -j "$jobs" "$work/files")
    ratio=$(awk -v a="$wn" -v b="$w1" 'BEGIN {printf "%.3f", a / b}')
    echo "$ratio" >>"$work/ratios"
    used=$(awk -v w="$wn" -v u="$un" -v s="$sn" 'BEGIN {printf "%.1f", (u + s) / w}')
    printf "%6d  %-22s %-22s %-6s %s\n" "$r" "$w1/$u1/$s1" "$wn/$un/$sn" "$used" "$ratio"
done
mid=$(median <"$work/ratios")
low=$(sort -g "$work/ratios" | head -1)
high=$(sort -g "$work/ratios" | tail -1)
echo "-j $jobs / -j 1 elapsed: median $mid (range $low-$high), a speed-up of $(awk -v m="$mid" 'BEGIN {printf "%.1f", 1 / m}')x"
if ((cores >= 8 && jobs >= 8)); then
    awk -v m="$mid" 'BEGIN {exit !(m <= 0.2)}' && echo "bound met: at most 1/5 of -j 1" ||
        echo "bound NOT met: more than 1/5 of -j 1"
else
    echo "this machine has $cores cores: the bound of 1/5 with -j 8 needs 8 or more; the speed-up above is what it allows"
fi
