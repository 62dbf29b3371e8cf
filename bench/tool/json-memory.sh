#!/usr/bin/env bash
# The peak resident memory (max RSS) of stlio's three reports on a file of many shells: a binary
# soup of FACETS separate triangles (no two share a vertex or an edge, so every triangle is a
# shell of its own, and the JSON reports list them all), reported as text, --jsonl and --json.
# Each run is a whole process pinned to one core; the three alternate round by round, and each
# figure is the median of the rounds with their range, the ratios to the text report median of
# the per-round ratios. Then the same three with -j JOBS over JOBS copies of the soup, once: the
# reports waiting for their turn are what -j adds.
# Usage: bench/tool/json-memory.sh [FACETS] [ROUNDS] [CORE] [JOBS]   (defaults: 200000, 5, 3, 8)
# Needs a Release build in build/release (cmake --preset release); STLIO_TOOL=PATH measures
# another stlio program instead (a build of an earlier commit, say).
set -euo pipefail

facets=${1:-200000}
rounds=${2:-5}
core=${3:-3}
jobs=${4:-8}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${STLIO_BUILD:-$root/build/release}
if [[ -z ${STLIO_TOOL:-} ]]; then
    cmake --build "$build" --target stlio >/dev/null
fi
stlio=${STLIO_TOOL:-$build/tools/stlio}

work=$(mktemp -d "${TMPDIR:-/tmp}/stlio-json-memory-XXXXXX")
trap 'rm -rf "$work"' EXIT
soup=$work/soup.stl

# Triangle k lies alone in its cell of a grid of 2 by 2: whole-number corners, no corner within
# the merge tolerance of another triangle's.
python3 - "$facets" "$soup" <<'EOF'
import struct, sys
count, path = int(sys.argv[1]), sys.argv[2]
record = struct.Struct("<12fH")
with open(path, "wb") as out:
    out.write(b"separate triangles".ljust(80, b" "))
    out.write(struct.pack("<I", count))
    for k in range(count):
        x, y = float(k % 1000 * 2), float(k // 1000 * 2)
        out.write(record.pack(0, 0, 1, x, y, 0, x + 1, y, 0, x, y + 1, 0, 0))
EOF

forms=(text jsonl json)
flags() { case $1 in text) ;; jsonl) echo --jsonl ;; json) echo --json ;; esac; }

# Max RSS KiB, user s and system s of one pinned run, its output thrown away.
measure() {
    /usr/bin/time -f "%M %U %S" -o "$work/time" taskset -c "$core" "$@" >/dev/null 2>&1 || true
    tail -1 "$work/time"
}
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
summary() { # FILE of numbers: median (min-max)
    printf "%s (%s-%s)" "$(median <"$1")" "$(sort -g "$1" | head -1)" "$(sort -g "$1" | tail -1)"
}
mib() { awk '{printf "%.1f\n", $1 / 1024}'; }

"$stlio" "$soup" >/dev/null 2>&1 || true # warm the page cache
for form in "${forms[@]}"; do : >"$work/$form" && : >"$work/$form-ratio"; done
for ((r = 0; r < rounds; ++r)); do
    for form in "${forms[@]}"; do
        # shellcheck disable=SC2046
        measure "$stlio" $(flags "$form") "$soup" >>"$work/$form"
    done
    text=$(tail -1 "$work/text" | cut -d' ' -f1)
    for form in jsonl json; do
        awk -v a="$(tail -1 "$work/$form" | cut -d' ' -f1)" -v b="$text" \
            'BEGIN {printf "%.3f\n", a / b}' >>"$work/$form-ratio"
    done
done

echo "$facets separate triangles ($facets shells), binary; $rounds alternating rounds pinned to core $core"
for form in "${forms[@]}"; do
    awk '{print $1}' "$work/$form" | mib >"$work/$form-mib"
    printf "  %-14s peak %s MiB  user %s s  sys %s s" "stlio $(flags "$form")" \
        "$(summary "$work/$form-mib")" "$(awk '{print $2}' "$work/$form" | median)" \
        "$(awk '{print $3}' "$work/$form" | median)"
    if [[ $form != text ]]; then
        printf "  peak/text %s" "$(summary "$work/$form-ratio")"
    fi
    echo
done
echo "  bound: --json peak at most 1.5 times the text report's"

# -j JOBS over JOBS copies: every worker imports a soup of its own at once.
copies=()
for ((i = 0; i < jobs; ++i)); do
    ln -s "$soup" "$work/copy-$i.stl"
    copies+=("$work/copy-$i.stl")
done
echo "-j $jobs over $jobs copies of the soup, one run each (not pinned)"
for form in "${forms[@]}"; do
    # shellcheck disable=SC2046
    read -r peak user sys < <(/usr/bin/time -f "%M %U %S" -o "$work/time" \
        "$stlio" -j "$jobs" $(flags "$form") "${copies[@]}" >/dev/null 2>&1 || true
        tail -1 "$work/time")
    printf "  %-14s peak %s MiB  user %s s  sys %s s\n" "stlio $(flags "$form")" \
        "$(echo "$peak" | mib)" "$user" "$sys"
done
