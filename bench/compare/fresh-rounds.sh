#!/usr/bin/env bash
# Compares the STL readers as users meet them: every import in a fresh process of its own, pinned
# to one core, the readers in alternating order from round to round (forwards, then backwards),
# so that a slow minute of the machine falls on all of them alike.
#
# Every reader is run in two states of the machine's memory, each round in both:
#   warm: the second of two runs back to back, when the memory the first freed is still ready;
#   cold: after IDLE seconds (default 8) with no import running, long enough for a virtual
#         machine that hands freed memory back to its host (free page reporting) to have done
#         so, as after a pause of the user's.
# STATES="warm" or "cold" runs one of them; STATES=fresh runs each reader once a round, as it
# comes (the older figures' form).
#
# Usage: bench/compare/fresh-rounds.sh STLIO_COMPARE FILE.stl [ROUNDS] [CORE]
#        (defaults: 9 rounds, core 1; READERS="libSTLIO|admesh" limits the readers run;
#        SESSION=K imports K times per process with other heap work between the imports, and
#        takes the median of imports 2 to K as the round's figure: imports that follow other work;
#        SMALL_PAGES=1 adds libSTLIO run with transparent huge pages disabled for its process,
#        prctl(PR_SET_THP_DISABLE), as "libSTLIO small pages": the import without its huge pages)
#
# Prints, per state and reader, the median wall, user and system time of its import call, and libSTLIO's
# time against the fastest peer and against the floor (one read of the whole file) of each round:
# the median of those per-round ratios and their range; and libSTLIO's slowest round against its
# fastest. bench/run-comparison.sh builds stlio_compare and writes the sphere files.
set -euo pipefail

compare=${1:?path to stlio_compare}
file=${2:?STL file}
rounds=${3:-9}
core=${4:-1}

mapfile -t all < <("$compare" --list)
names=()
peers=()
for line in "${all[@]}"; do
    name=${line%%$'\t'*}
    kind=${line##*$'\t'}
    if [ -n "${READERS:-}" ] && [[ "|$READERS|" != *"|$name|"* ]]; then
        continue
    fi
    names+=("$name")
    [ "$kind" = peer ] && peers+=("$name")
done
if [ -n "${SMALL_PAGES:-}" ]; then
    names+=("libSTLIO small pages")
fi

# Runs one reader's process; "libSTLIO small pages" is libSTLIO's with huge pages disabled, which
# its children inherit through exec.
runReader() {
    local name=$1
    shift
    if [ "$name" = "libSTLIO small pages" ]; then
        python3 -c 'import ctypes, os, sys
if ctypes.CDLL(None).prctl(41, 1, 0, 0, 0) != 0:  # PR_SET_THP_DISABLE
    sys.exit("prctl(PR_SET_THP_DISABLE) failed")
os.execvp(sys.argv[1], sys.argv[1:])' "$@" --reader libSTLIO --session "${SESSION:-1}" "$file" |
            sed "s/^libSTLIO\t/libSTLIO small pages\t/"
    else
        "$@" --reader "$name" --session "${SESSION:-1}" "$file"
    fi
}

states=${STATES:-cold warm}
idle=${IDLE:-8}
results=$(mktemp)
trap 'rm -f "$results"' EXIT
# One recorded run of a reader in a state: cold after the idle time, warm after a first run.
runInState() {
    local state=$1 name=$2 round=$3
    case $state in
    cold) sleep "$idle" ;;
    warm) runReader "$name" taskset -c "$core" "$compare" >/dev/null || true ;;
    esac
    runReader "$name" taskset -c "$core" "$compare" | sed "s/^/$state\t$round\t/" >>"$results" ||
        echo "$name failed on $file in round $round ($state)" >&2
}
for ((round = 0; round < rounds; ++round)); do
    order=("${names[@]}")
    if ((round % 2)); then
        order=()
        for ((i = ${#names[@]} - 1; i >= 0; --i)); do order+=("${names[i]}"); done
    fi
    for state in $states; do
        for name in "${order[@]}"; do
            runInState "$state" "$name" "$round"
        done
    done
done

peerList=$(IFS='|'; echo "${peers[*]:-}")
for state in $states; do
python3 - "$results" "$file" "$peerList" "${SESSION:-1}" "$state" "$idle" <<'PY'
import statistics, sys
peers = set(sys.argv[3].split("|")) - {""}
session = int(sys.argv[4])
state = sys.argv[5]
rows = [line.rstrip("\n").split("\t") for line in open(sys.argv[1]) if line.strip()]
runs = {}
for state_, round_, name, ms, user, system, ok in rows:
    if state_ == state:
        runs.setdefault((int(round_), name), []).append((float(ms), float(user), float(system)))
told = {"cold": f"cold: each run after {sys.argv[6]} s with no import running",
        "warm": "warm: each run the second of two back to back",
        "fresh": "each import in a fresh process"}[state]
by_reader, by_round, cpu_round, first = {}, {}, {}, {}
for (round_, name), imports in runs.items():
    # In a session, the imports that follow other work; otherwise the one import.
    later = imports[1:] or imports
    figure = tuple(statistics.median(t[k] for t in later) for k in range(3))
    by_reader.setdefault(name, []).append(figure)
    by_round.setdefault(round_, {})[name] = figure[0]
    cpu_round.setdefault(round_, {})[name] = figure[1] + figure[2]
    first.setdefault(name, []).append(imports[0][0])
if session > 1:
    print(f"{sys.argv[2]}, {told}: {len(by_round)} rounds, {session} imports per process with "
          f"other heap work between them; imports 2 to {session} (first: the first import's median)")
    print("| reader | median ms | range ms | user ms | system ms | first ms |")
    print("|---|---|---|---|---|---|")
else:
    print(f"{sys.argv[2]}, {told}: {len(by_round)} rounds")
    print("| reader | median ms | range ms | user ms | system ms |")
    print("|---|---|---|---|---|")
for name, times in by_reader.items():
    wall = [t[0] for t in times]
    row = (f"| {name} | {statistics.median(wall):.1f} | {min(wall):.1f}-{max(wall):.1f} "
           f"| {statistics.median(t[1] for t in times):.1f} "
           f"| {statistics.median(t[2] for t in times):.1f} |")
    if session > 1:
        row += f" {statistics.median(first[name]):.1f} |"
    print(row)


# Wall time, and user plus system time: on a loaded machine a process also waits for its core,
# which the wall time counts and the CPU time does not.
def ratio_line(label, against):
    for kind, table in (("wall", by_round), ("cpu", cpu_round)):
        ratios = []
        for names in table.values():
            base = against(names)
            if base and "libSTLIO" in names:
                ratios.append(names["libSTLIO"] / base)
        if ratios:
            print(f"libSTLIO / {label}, {kind}: median {statistics.median(ratios):.2f} "
                  f"(rounds {min(ratios):.2f} to {max(ratios):.2f})")


ratio_line("fastest peer of each round",
           lambda names: min((ms for name, ms in names.items() if name in peers), default=None))
# The floor: one read of the whole file into fresh memory.
ratio_line("read whole file of each round", lambda names: names.get("read whole file"))
for name in ("libSTLIO", "libSTLIO small pages"):
    if len(by_reader.get(name, [])) > 1:
        wall = [t[0] for t in by_reader[name]]
        cpu = [t[1] + t[2] for t in by_reader[name]]
        print(f"{name} slowest / fastest round: wall {max(wall) / min(wall):.2f}, "
              f"cpu {max(cpu) / min(cpu):.2f}")
if "libSTLIO small pages" in by_reader:
    ratio_line("libSTLIO small pages of each round", lambda names: names.get("libSTLIO small pages"))
print()
PY
done
