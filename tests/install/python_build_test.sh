#!/usr/bin/env bash
# python_build_test.sh CMAKE BUILD_DIR SOURCE_DIR CXX PYTHON
# Installs BUILD_DIR to a scratch prefix and builds the Python module from SOURCE_DIR/python as a
# project of its own against it, through find_package(STLIO), with the stlio tool's floors from
# SOURCE_DIR/tools: the module needs nothing of libSTLIO that the package does not install. The
# module so built reads the installed sample, and reports on it and on a file it refuses as the
# installed stlio does.
set -euo pipefail
test_name="python build test"
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

cmake_command=$1
build=$2
source_dir=$3
cxx=$4
python=$5

echo "== install to a scratch prefix"
install_build "$cmake_command" "$build"

echo "== the module from python/ against the install"
"$cmake_command" -S "$source_dir/python" -B "$scratch/python" -G Ninja \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER="$cxx" \
    -DPython3_EXECUTABLE="$python" >"$scratch/configure.log" ||
    { cat "$scratch/configure.log" >&2; fail "python/ does not configure against the install"; }
"$cmake_command" --build "$scratch/python" >"$scratch/build.log" ||
    { cat "$scratch/build.log" >&2; fail "the module does not build against the install"; }
# Its compiler sees its own folder, the tool's and the installed headers, nothing else of the
# source tree.
outside=$(include_flags "$scratch/python/build.ninja" |
    grep -v -e "^-I$source_dir/python/" -e "^-I$source_dir/tools/" | sort -u | tr '\n' ' ') || true
[[ -z $outside ]] ||
    fail "the module is compiled with include folders outside python/ and tools/: $outside"
module=$(find "$scratch/python/stlio" -name '_stlio*.so' -print -quit)
[[ -n $module ]] || fail "no compiled core _stlio in $scratch/python/stlio"
# shellcheck disable=SC2016 # the pattern is awk's
libstlio=$(ldd "$module" | awk '$1 == "libSTLIO.so.1" { print $3 }')
[[ $libstlio == "$prefix"/* ]] ||
    fail "the module runs with ${libstlio:-no libSTLIO}, not the installed one"

echo "== read() and report() on the installed sample, and a refusal, as the installed stlio"
sample=$prefix/share/stlio/bracket.stl
printf 'solid x\n' >"$scratch/short.stl"
"$prefix/bin/stlio" --json "$sample" "$scratch/short.stl" >"$scratch/installed.json" || true
cat >"$scratch/check.py" <<'CHECK'
import json, sys
import stlio
sample, short, installed = sys.argv[1:]
tool = json.load(open(installed))["files"]
mesh = stlio.read(sample)
assert mesh.vertices.shape == (280, 3) and mesh.triangles.shape == (572, 3), mesh
assert mesh.title == "bracket", mesh.title
assert stlio.report(sample) == tool[0]
try:
    stlio.read(short)
    raise AssertionError("a file of 8 bytes was read")
except stlio.StlOpenError as refused:
    assert refused.reason == tool[1]["error"]["reason"], (refused.reason, tool[1]["error"])
CHECK
PYTHONPATH=$scratch/python "$python" "$scratch/check.py" "$sample" "$scratch/short.stl" \
    "$scratch/installed.json" >"$scratch/python.log" 2>&1 ||
    { cat "$scratch/python.log" >&2; fail "the module built against the install does not do as \
the installed stlio"; }

echo "python build test: passed"
