#!/usr/bin/env bash
# tool_build_test.sh CMAKE BUILD_DIR SOURCE_DIR CXX "FLAGS"
# Installs BUILD_DIR to a scratch prefix and builds stlio from SOURCE_DIR/tools as a project of
# its own against it, through find_package(STLIO): the tool needs nothing of libSTLIO that the
# package does not install, the stand-in's extension header included. The tool so built reports
# on the installed sample byte for byte as the installed stlio does, and writes the same report
# page, with the three.js its build embeds (Debian's libjs-three, which that build needs).
set -euo pipefail
test_name="tool build test"
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

cmake_command=$1
build=$2
source_dir=$3
cxx=$4
flags=${5:-}

echo "== install to a scratch prefix"
install_build "$cmake_command" "$build"
[[ -e $prefix/include/STLIO/host/znGeom/StandInExtension.h ]] ||
    fail "not installed: include/STLIO/host/znGeom/StandInExtension.h"

echo "== stlio from tools/ against the install"
"$cmake_command" -S "$source_dir/tools" -B "$scratch/tool" -G Ninja \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >"$scratch/configure.log" ||
    { cat "$scratch/configure.log" >&2; fail "tools/ does not configure against the install"; }
"$cmake_command" --build "$scratch/tool" >"$scratch/build.log" ||
    { cat "$scratch/build.log" >&2; fail "stlio does not build against the install"; }
# Its compiler sees the tool's own folders and the installed headers, nothing of the source tree.
outside=$(include_flags "$scratch/tool/build.ninja" | grep -v "^-I$source_dir/tools/" |
    sort -u | tr '\n' ' ') || true
[[ -z $outside ]] || fail "stlio is compiled with include folders outside tools/: $outside"
# shellcheck disable=SC2016 # the pattern is awk's
libstlio=$(ldd "$scratch/tool/stlio" | awk '$1 == "libSTLIO.so.1" { print $3 }')
[[ $libstlio == "$prefix"/* ]] || fail "stlio runs with ${libstlio:-no libSTLIO}, not the installed one"

echo "== the same report on the installed sample"
sample=$prefix/share/stlio/bracket.stl
"$prefix/bin/stlio" --json --tree "$sample" >"$scratch/installed.json" ||
    fail "the installed stlio failed on its sample"
"$scratch/tool/stlio" --json --tree "$sample" >"$scratch/built.json" ||
    fail "the stlio built against the install failed on the sample"
cmp -s "$scratch/installed.json" "$scratch/built.json" || fail "the two reports differ:
$(diff "$scratch/installed.json" "$scratch/built.json" | head -20)"
# The clean-up counts come from the stand-in's extension: the installed header was used.
grep -q '"verticesMerged": 1436' "$scratch/built.json" || fail "no clean-up counts in the report"

echo "== the report page of the tool so built: three.js (libjs-three) embedded, as in the installed one"
"$scratch/tool/stlio" -q --html "$scratch/built.html" "$sample" >/dev/null ||
    fail "the stlio built against the install did not write the report page"
"$prefix/bin/stlio" -q --html "$scratch/installed.html" "$sample" >/dev/null ||
    fail "the installed stlio did not write the report page"
grep -q 'REVISION="[0-9]*"' "$scratch/built.html" || fail "no three.js in the page"
cmp -s "$scratch/installed.html" "$scratch/built.html" || fail "the two report pages differ"

echo "tool build test: passed"
