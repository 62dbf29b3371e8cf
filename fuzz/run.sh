#!/usr/bin/env bash
# Builds the fuzz targets in their own folder and runs one of them for a given time.
#
#   fuzz/run.sh TARGET SECONDS [extra libFuzzer flags...]
#
# TARGET is fuzz_import or fuzz_mesh. New inputs go to build-fuzz/corpus/TARGET (the committed
# seeds in fuzz/corpus/TARGET are read, never written); a crashing input lands in
# fuzz/artifacts/TARGET/, to be copied into fuzz/regressions/ once understood.
# The worker's own log is build-fuzz/logs/TARGET/fuzz-0.log and the parent's libFuzzer.log beside
# it; the terminal gets the worker's summary once (or the tail of its log after a finding).
# Environment: STLIO_FUZZ_BUILD overrides the build folder (default: build-fuzz in the checkout).
set -euo pipefail

if [[ $# -lt 2 ]]; then
    echo "usage: $0 TARGET SECONDS [libFuzzer flags...]" >&2
    exit 2
fi
target=$1
seconds=$2
shift 2

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${STLIO_FUZZ_BUILD:-$root/build-fuzz}

seeds=("$here/corpus/$target")
case "$target" in
fuzz_import)
    limits=(-max_len=4096)
    # STL files of other projects' test suites, when their Debian packages are installed.
    for folder in /usr/share/assimp/models/STL /usr/share/openscad/testdata/stl; do
        if [[ -d $folder ]]; then seeds+=("$folder"); fi
    done
    ;;
fuzz_mesh) limits=(-max_len=16384) ;;
*)
    echo "unknown target $target (fuzz_import or fuzz_mesh)" >&2
    exit 2
    ;;
esac

if [[ ! -f $build/build.ninja ]]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
fi
ninja -C "$build" "$target" >/dev/null

corpus=$build/corpus/$target
artifacts=$here/artifacts/$target
mkdir -p "$corpus" "$artifacts" "$build/logs/$target"
# With -jobs, libFuzzer writes its worker log (fuzz-0.log) into the current folder.
cd "$build/logs/$target"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
"$build/$target" "${limits[@]}" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=25 \
    -jobs=1 -workers=1 -print_final_stats=1 -artifact_prefix="$artifacts/" "$@" \
    "$corpus" "${seeds[@]}" >libFuzzer.log 2>&1 || status=$?
# The parent repeats the worker's whole log when the job ends; the worker's own log is the one
# to read (the stack of a finding, the final statistics).
if ((status != 0)); then
    tail -n 80 fuzz-0.log >&2
else
    grep -E '^(Done|stat::)' fuzz-0.log || true
fi
exit "$status"
