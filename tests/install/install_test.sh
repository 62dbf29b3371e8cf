#!/usr/bin/env bash
# install_test.sh CMAKE BUILD_DIR CXX "FLAGS"
# Installs BUILD_DIR to a scratch prefix, then proves the installed package usable the two ways
# the README gives: the example host program through find_package(STLIO), the same source
# through pkg-config, and the installed stlio on its installed sample, also after the whole
# prefix has moved; the documents are there, the host stand-in's libraries are in their private
# folder only, libGeometryAlg keeps its internals hidden, and every target of the CMake package
# asks for C++17.
set -euo pipefail
test_name="install test"
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

cmake_command=$1
build=$2
cxx=$3
flags=${4:-}

echo "== install to a scratch prefix"
install_build "$cmake_command" "$build"

for f in include/STLIO/stlImport.h include/STLIO/stlTranslator.h include/STLIO/stlErrors.h \
    include/STLIO/host/znBase/AppOutput.h include/STLIO/host/znGeom/CompactMesh.h \
    include/STLIO/host/znModelDefn/model.h include/STLIO/host/znGeom/StandInExtension.h \
    bin/stlio share/stlio/bracket.stl share/stlio/bracket-binary.stl \
    share/stlio/examples/host/CMakeLists.txt share/doc/stlio/README.md share/doc/stlio/LICENSE \
    share/doc/stlio/CHANGELOG.md share/man/man1/stlio.1; do
    [[ -e $prefix/$f ]] || fail "not installed: $f"
done
host_libraries=(libBase libGeometryDefn libGeometryAlg libVelmoModelBase libVelmoModelDefn)
private=("${host_libraries[@]/#/stlio/}")
for f in cmake/STLIO/STLIOConfig.cmake cmake/STLIO/STLIOConfigVersion.cmake \
    cmake/STLIO/STLIOTargets.cmake libSTLIO.so libSTLIO.so.1 "${private[@]/%/.so.1}"; do
    [[ -e $libdir/$f ]] || fail "not installed: ${libdir#"$prefix"/}/$f"
done
# Nothing of the host stand-in where it could clash with another package's libraries.
for library in "${host_libraries[@]}"; do
    ! compgen -G "$libdir/$library.*" >/dev/null ||
        fail "$library is in the shared library folder ${libdir#"$prefix"/}, not in its stlio/"
done

# libGeometryAlg exports the host contract and the stand-in's extension; its own pieces, in
# znGeom::detail, stay hidden so that no host comes to link against them.
internals=$(nm -DC --defined-only "$libdir/stlio/libGeometryAlg.so.1" |
    grep -F 'znGeom::detail::') && fail "libGeometryAlg exports its internals:
$internals"

# The host's header folders only in the private include folder, where no other package's clash.
for f in include/znBase include/znGeom include/znModelDefn; do
    [[ ! -e $prefix/$f ]] || fail "installed at the top of the include folder: $f"
done

echo "== every target of the CMake package states C++17"
"$cmake_command" -S "$(dirname "$0")/exported_features" -B "$scratch/features" -G Ninja \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER="$cxx" >"$scratch/features.log" ||
    { cat "$scratch/features.log" >&2; fail "the package's targets do not state C++17"; }

echo "== the example host program through find_package(STLIO)"
# Without the build's own run paths and with nothing on the loader path, as the program is once
# installed: the prefix is not the system's, so the run paths the package gives must reach both
# libSTLIO in lib and the host libraries in lib/stlio.
"$cmake_command" -S "$prefix/share/stlio/examples/host" -B "$scratch/host" -G Ninja \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_SKIP_BUILD_RPATH=ON \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >"$scratch/configure.log" ||
    { cat "$scratch/configure.log" >&2; fail "the example does not configure"; }
"$cmake_command" --build "$scratch/host" >"$scratch/build.log" ||
    { cat "$scratch/build.log" >&2; fail "the example does not build"; }
out=$("$scratch/host/stl-host" "$prefix/share/stlio/bracket.stl" \
    2>"$scratch/host.err") || fail "stl-host failed: $(cat "$scratch/host.err")"
[[ $out == "$(example_host_output bracket)" ]] || fail "stl-host printed:
$out"
grep -q "^Importing ASCII STL file $prefix/share/stlio/bracket.stl\$" "$scratch/host.err" ||
    fail "stl-host: the importer's log line is missing"

echo "== the same source through pkg-config"
export PKG_CONFIG_PATH=$libdir/pkgconfig
[[ $(pkg-config --modversion stlio) == [0-9]*.[0-9]*.[0-9]* ]] || fail "no version in stlio.pc"
# The file names the prefix it was installed to, not one found from its own place.
[[ $(pkg-config --variable=prefix stlio) == "$prefix" ]] ||
    fail "stlio.pc names the prefix $(pkg-config --variable=prefix stlio), not $prefix"
# shellcheck disable=SC2046,SC2086
"$cxx" -std=c++17 $flags -o "$scratch/pc-host" "$prefix/share/stlio/examples/host/stl_host.cpp" \
    $(pkg-config --cflags --libs stlio) || fail "pkg-config flags do not build the example"
out=$("$scratch/pc-host" "$prefix/share/stlio/bracket-binary.stl" \
    2>"$scratch/host.err") || fail "pc-host failed: $(cat "$scratch/host.err")"
[[ $out == "$(example_host_output bracket-binary)" ]] || fail "pc-host printed:
$out"

echo "== the installed stlio on its installed sample, in place and after the prefix moved"
# The run paths of stlio, libSTLIO and the host libraries are relative to their own places.
for where in "$prefix" "$scratch/moved"; do
    [[ $where == "$prefix" ]] || mv "$prefix" "$where"
    out=$("$where/bin/stlio" --quiet) || fail "installed stlio failed in $where"
    [[ $out == "$where/share/stlio/bracket.stl"* ]] ||
        fail "installed stlio in $where did not find its sample:
$out"
    grep -qF "$sample_mesh_line" <<<"$out" ||
        fail "installed stlio in $where printed:
$out"
done

echo "install test: passed"
