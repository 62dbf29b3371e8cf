#!/usr/bin/env bash
# deb_package_test.sh [BUILD_DIR]
# Makes the Debian package as a packager would (a Release build of only what is installed, for
# the prefix /usr, in BUILD_DIR, build/deb by default, then `cpack -G DEB`) and checks its
# control fields and its files; installs it with apt-get and uses it as a host would, with
# nothing on the loader or search paths: the installed stlio on the installed sample, the
# example host program through find_package(STLIO) and through pkg-config; then removes it
# and checks that the system holds the same packages as before. It installs a package, so it runs
# as root, on a machine where no package stlio is installed; .ci/run runs it.
set -euo pipefail
test_name="deb package test"
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath -m "${1:-$source_dir/build/deb}")
unset LD_LIBRARY_PATH PKG_CONFIG_PATH CMAKE_PREFIX_PATH

((EUID == 0)) || fail "it installs a package: run it as root"
package_state() { dpkg-query -W -f='${db:Status-Status}' stlio 2>/dev/null || true; }
[[ $(package_state) == "" || $(package_state) == not-installed ]] ||
    fail "the package stlio is on this system already ($(package_state)); remove it first"
packages_now() { dpkg-query -W -f='${Package}:${Architecture} ${Version} ${db:Status-Status}\n'; }
packages_before=$(packages_now)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/stlio-deb-XXXXXX")
installed=0
# Whatever fails, the system is left without the package.
cleanup() {
    ((installed == 0)) || apt-get remove --purge -y -q stlio >/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

echo "== build only what is installed, for /usr, in $build, and pack it"
cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX=/usr -DSTLIO_BUILD_TESTS=OFF -DSTLIO_BUILD_BENCH=OFF \
    >"$scratch/configure.log" || { cat "$scratch/configure.log" >&2; fail "configure failed"; }
cmake --build "$build" >"$scratch/build.log" ||
    { cat "$scratch/build.log" >&2; fail "build failed"; }
rm -f "$build"/stlio_*.deb
(cd "$build" && cpack -G DEB) >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log" >&2; fail "cpack -G DEB failed"; }

version=$("$build/tools/stlio" --version)
version=${version#stlio }
arch=$(dpkg --print-architecture)
deb=$build/stlio_${version}_$arch.deb
[[ -f $deb ]] || fail "no $(basename "$deb") made: $(ls "$build"/*.deb 2>/dev/null)"

echo "== control fields: the project's version, dependencies computed by dpkg-shlibdeps"
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == stlio && $(field Version) == "$version" &&
    $(field Architecture) == "$arch" ]] ||
    fail "Package, Version, Architecture are not stlio, $version, $arch:
$(dpkg-deb -I "$deb")"
depends=$(field Depends)
for library in libc6 libstdc++6; do
    [[ $depends == *"$library (>= "* ]] ||
        fail "Depends names no $library with its version: $depends"
done

echo "== files: all under /usr, in their places, documents as Debian has them"
dpkg-deb -x "$deb" "$scratch/unpacked"
root=$scratch/unpacked
[[ $(ls -A "$root") == usr ]] || fail "the package holds more than /usr: $(ls -A "$root")"
lib=usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)
host_libraries=(libBase libGeometryDefn libGeometryAlg libVelmoModelBase libVelmoModelDefn)
private=("${host_libraries[@]/#/$lib/stlio/}")
for f in usr/bin/stlio "$lib/libSTLIO.so.1" "$lib/libSTLIO.so" "${private[@]/%/.so.1}" \
    usr/include/STLIO/stlImport.h usr/include/znBase/AppOutput.h \
    "$lib/cmake/STLIO/STLIOConfig.cmake" "$lib/pkgconfig/stlio.pc" \
    usr/share/stlio/bracket.stl usr/share/stlio/bracket-binary.stl \
    usr/share/stlio/examples/host/CMakeLists.txt usr/share/stlio/examples/host/stl_host.cpp \
    usr/share/doc/stlio/copyright usr/share/doc/stlio/changelog.gz \
    usr/share/doc/stlio/README.md.gz usr/share/man/man1/stlio.1.gz; do
    [[ -e $root/$f ]] || fail "not in the package: /$f"
done
for f in usr/share/doc/stlio/LICENSE usr/share/doc/stlio/CHANGELOG.md \
    usr/share/doc/stlio/README.md usr/share/man/man1/stlio.1; do
    [[ ! -e $root/$f ]] || fail "in the package uncompressed or under its own name: /$f"
done
for f in "${host_libraries[@]/#/$lib/}"; do
    ! compgen -G "$root/$f.*" >/dev/null || fail "in the shared library folder, not in stlio/: /$f"
done
grep -q '^License: Expat$' "$root/usr/share/doc/stlio/copyright" ||
    fail "the copyright file names no licence"
for f in usr/share/doc/stlio/changelog.gz usr/share/doc/stlio/README.md.gz \
    usr/share/man/man1/stlio.1.gz; do
    gzip -t "$root/$f" || fail "not gzip data: /$f"
done
for f in usr/bin/stlio "$lib/libSTLIO.so.1" "${private[@]/%/.so.1}"; do
    [[ $(file -bL "$root/$f") == *", stripped"* ]] || fail "not stripped: /$f"
done
if command -v groff >/dev/null; then
    warnings=$(gzip -dc "$root/usr/share/man/man1/stlio.1.gz" | groff -man -ww -z 2>&1) || true
    [[ -z $warnings ]] || fail "groff warns about the packaged manual page:
$warnings"
fi

echo "== apt-get install $(basename "$deb")"
installed=1
apt-get install -y -q "$deb" >"$scratch/apt.log" 2>&1 ||
    { cat "$scratch/apt.log" >&2; fail "apt-get install failed"; }
[[ $(package_state) == installed ]] || fail "stlio is not installed after apt-get install"

echo "== the installed stlio on the installed sample"
[[ $(command -v stlio) == /usr/bin/stlio ]] || fail "stlio on the path is $(command -v stlio)"
out=$(stlio --quiet) || fail "the installed stlio failed:
$out"
{ [[ $out == /usr/share/stlio/bracket.stl* ]] && grep -qF "$sample_mesh_line" <<<"$out"; } ||
    fail "the installed stlio printed:
$out"

echo "== the example host program through find_package(STLIO), and through pkg-config"
# Without the build's run paths, as once installed: the package's own run path finds the host
# libraries, the system's library folder libSTLIO.
examples=/usr/share/stlio/examples/host
{ cmake -S $examples -B "$scratch/host" -G Ninja -DCMAKE_SKIP_BUILD_RPATH=ON &&
    cmake --build "$scratch/host"; } >"$scratch/host.log" ||
    { cat "$scratch/host.log" >&2; fail "the example does not build through find_package"; }
out=$("$scratch/host/stl-host" /usr/share/stlio/bracket.stl 2>"$scratch/host.err") ||
    fail "stl-host failed: $(cat "$scratch/host.err")"
[[ $out == "$(example_host_output bracket)" ]] || fail "stl-host printed:
$out"
# shellcheck disable=SC2046
g++ -std=c++17 -o "$scratch/pc-host" $examples/stl_host.cpp $(pkg-config --cflags --libs stlio) ||
    fail "the example does not build with the flags of pkg-config"
out=$("$scratch/pc-host" /usr/share/stlio/bracket-binary.stl 2>"$scratch/host.err") ||
    fail "pc-host failed: $(cat "$scratch/host.err")"
[[ $out == "$(example_host_output bracket-binary)" ]] || fail "pc-host printed:
$out"

echo "== apt-get remove --purge stlio"
# The package's postrm runs ldconfig, and dpkg keeps the record of a package with a postrm
# after a plain remove (state config-files); the purge takes the record too.
apt-get remove --purge -y -q stlio >"$scratch/apt.log" 2>&1 ||
    { cat "$scratch/apt.log" >&2; fail "apt-get remove failed"; }
installed=0
[[ $(package_state) == "" || $(package_state) == not-installed ]] ||
    fail "stlio is still on the system after apt-get remove: $(package_state)"
for f in /usr/bin/stlio "/$lib/libSTLIO.so.1" "/$lib/stlio" /usr/include/STLIO /usr/share/stlio \
    /usr/share/doc/stlio; do
    [[ ! -e $f ]] || fail "still there after apt-get remove: $f"
done
! ldconfig -p | grep -q libSTLIO || fail "the loader's cache still names libSTLIO"
[[ $(packages_now) == "$packages_before" ]] || fail "the system's packages changed:
$(diff <(echo "$packages_before") <(packages_now))"

echo "deb package test: passed ($(basename "$deb"), Depends: $depends)"
