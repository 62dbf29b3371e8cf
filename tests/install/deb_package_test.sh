#!/usr/bin/env bash
# deb_package_test.sh [BUILD_DIR]
# Makes the Debian packages as Debian makes them: `dpkg-buildpackage -b` from debian/, run in a
# copy of the source tree under BUILD_DIR (build/deb by default), so that the packages it writes
# beside its tree land in BUILD_DIR and nothing outside the clone. dh_missing fails that build
# when an installed file is in no package. Then it runs lintian on the .changes (no error, no
# warning, and no information tag but the ones the README explains), checks the packages' control
# fields and files; installs all four with apt-get and uses them as a host would, with nothing on
# the loader or search paths: the installed stlio on the installed sample, the example host
# program through find_package(STLIO) and through pkg-config, the README's Python example with
# the system's Python; then purges them and checks that the system holds the same packages and
# the same files in /usr/include, the library folder and Python's dist-packages as before. It
# installs packages, so it runs as root, on a machine where none of them is installed; CI runs
# it. It needs what debian/control's Build-Depends name (scripts/setup --install test installs them), and
# lintian and file. DEB_BUILD_OPTIONS passes on to the build (parallel=6 unless it says
# otherwise; nocheck leaves out the suites the build runs).
set -euo pipefail
test_name="deb package test"
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath -m "${1:-$source_dir/build/deb}")
unset LD_LIBRARY_PATH PKG_CONFIG_PATH CMAKE_PREFIX_PATH PYTHONPATH PYTHONDONTWRITEBYTECODE
export DEBIAN_FRONTEND=noninteractive

packages=(libstlio1 libstlio-dev stlio python3-stlio)
# The information tags lintian may give, each explained in the README's Packaging section.
allowed_info_tags=(no-symbols-control-file package-contains-documentation-outside-usr-share-doc
    spelling-error-in-binary)

((EUID == 0)) || fail "it installs packages: run it as root"
command -v lintian >/dev/null || fail "lintian is not installed (apt-get install lintian)"
package_state() { dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null || true; }
for package in "${packages[@]}"; do
    [[ $(package_state "$package") == "" || $(package_state "$package") == not-installed ]] ||
        fail "the package $package is on this system already ($(package_state "$package")); remove it first"
done
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
arch=$(dpkg --print-architecture)
lib=usr/lib/$multiarch
# The module as Debian's Python finds it: in dist-packages, its core named for this Python's ABI.
python=/usr/bin/python3
[[ -x $python ]] || fail "no $python (scripts/setup --install test)"
dist_packages=usr/lib/python3/dist-packages
module=$dist_packages/stlio
core=_stlio$($python -c 'import sysconfig; print(sysconfig.get_config_var("EXT_SUFFIX"))')
python_version=$($python -c 'import sys; print(f"{sys.version_info[0]}.{sys.version_info[1]}")')
python_next=${python_version%.*}.$((${python_version#*.} + 1))
numpy_abi=$(awk '$1 == "abi" { print $2 }' /usr/share/numpy3/versions)
[[ -n $numpy_abi ]] || fail "no NumPy ABI in /usr/share/numpy3/versions (scripts/setup --install test)"
system_now() {
    dpkg-query -W -f='${Package}:${Architecture} ${Version} ${db:Status-Status}\n'
    find /usr/include "/$lib" "/$dist_packages" | sort
}
system_before=$(system_now)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/stlio-deb-XXXXXX")
installed=0
# Whatever fails, the system is left without the packages.
cleanup() {
    ((installed == 0)) || apt-get remove --purge -y -q "${packages[@]}" >/dev/null 2>&1 || true
    rm -rf "$scratch"
}
trap cleanup EXIT

echo "== dpkg-buildpackage -b in a copy of the source tree in $build"
# The files of the clone, without its builds; dpkg-buildpackage writes the packages, the
# .buildinfo and the .changes into the copy's parent, $build.
rm -rf "$build/source"
rm -f "$build"/*.deb "$build"/*.ddeb "$build"/*.changes "$build"/*.buildinfo
mkdir -p "$build/source"
if git -C "$source_dir" rev-parse --show-toplevel >/dev/null 2>&1; then
    (cd "$source_dir" && git ls-files -z -co --exclude-standard | tar --null -T - -cf -) |
        tar -xf - -C "$build/source"
else
    tar -C "$source_dir" --exclude=./build --exclude='./obj-*' -cf - . | tar -xf - -C "$build/source"
fi
version=$(dpkg-parsechangelog -l "$build/source/debian/changelog" -S Version)
[[ ${DEB_BUILD_OPTIONS:-} == *parallel=* ]] || export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-} parallel=6"
(cd "$build/source" && dpkg-buildpackage -b -us -uc) >"$build/build.log" 2>&1 ||
    { tail -n 60 "$build/build.log" >&2; fail "dpkg-buildpackage -b failed (the whole log: $build/build.log)"; }

changes=$build/stlio_${version}_$arch.changes
[[ -f $changes ]] || fail "no $(basename "$changes") made: $(ls "$build")"
debs=()
for package in "${packages[@]}"; do
    deb=$build/${package}_${version}_$arch.deb
    [[ -f $deb ]] || fail "no $(basename "$deb") made: $(ls "$build"/*.deb 2>/dev/null)"
    debs+=("$deb")
done
[[ $(find "$build" -maxdepth 1 -name '*.*deb' | wc -l) == "${#packages[@]}" ]] ||
    fail "more packages made than ${packages[*]}: $(ls "$build"/*.*deb)"

echo "== lintian on the .changes: no error, no warning, only the information tags the README explains"
lintian --display-info "$changes" >"$scratch/lintian.log" 2>"$scratch/lintian.err" || true
grep -v 'running with root privileges' "$scratch/lintian.err" >&2 || true
sed 's/^/    /' "$scratch/lintian.log"
! grep -q '^[EW]: ' "$scratch/lintian.log" || fail "lintian gives errors or warnings"
while read -r severity _ tag _; do
    [[ $severity == "I:" || $severity == "N:" ]] || continue
    [[ " ${allowed_info_tags[*]} " == *" $tag "* ]] ||
        fail "lintian's information tag $tag is not one the README explains"
done <"$scratch/lintian.log"

echo "== control fields"
field() { dpkg-deb -f "$build/${1}_${version}_$arch.deb" "$2"; }
# package, Section, Multi-Arch (dpkg reads a package without the field as "no"), what Depends
# must name
while read -r package section multi depends; do
    [[ $(field "$package" Version) == "$version" && $(field "$package" Architecture) == "$arch" &&
        $(field "$package" Section) == "$section" && $(field "$package" Multi-Arch) == "$multi" &&
        $(field "$package" Priority) == optional ]] ||
        fail "$package: not version $version, $arch, section $section, Multi-Arch $multi:
$(dpkg-deb -f "$build/${package}_${version}_$arch.deb")"
    for needed in ${depends//,/ }; do
        [[ ", $(field "$package" Depends), " == *", ${needed//_/ }"[,\ ]* ]] ||
            fail "$package: Depends names no ${needed//_/ }: $(field "$package" Depends)"
    done
    [[ $(field "$package" Description) == *$'\n'* ]] || fail "$package: no long description"
done <<EOF
libstlio1     libs     same    libc6_(>=,libstdc++6_(>=
libstlio-dev  libdevel same    libstlio1_(=_$version)
stlio         graphics foreign libstlio1_(=_$version),libc6_(>=,libstdc++6_(>=,libpng16-16_(>=
python3-stlio python   no      libstlio1_(=_$version),python3_(<<_$python_next),python3_(>=_$python_version~),python3-numpy_(>=,python3-numpy-abi$numpy_abi,libc6_(>=,libstdc++6_(>=,libpng16-16_(>=
EOF

echo "== control files of libstlio1: shlibs and the ldconfig trigger, no maintainer scripts"
dpkg-deb -e "$build/libstlio1_${version}_$arch.deb" "$scratch/control"
grep -qx "libSTLIO 1 libstlio1 (>= $version)" "$scratch/control/shlibs" ||
    fail "shlibs does not name libSTLIO: $(cat "$scratch/control/shlibs")"
grep -qx "activate-noawait ldconfig" "$scratch/control/triggers" ||
    fail "no ldconfig trigger: $(cat "$scratch/control/triggers" 2>/dev/null)"
for script in preinst postinst prerm postrm; do
    [[ ! -e $scratch/control/$script ]] || fail "libstlio1 has a $script"
done

echo "== control files of python3-stlio: the bytecode compiled in the postinst, removed in the prerm"
dpkg-deb -e "$build/python3-stlio_${version}_$arch.deb" "$scratch/python-control"
grep -qE '^\s+py3compile -p python3-stlio(:'"$arch"')?\s*$' "$scratch/python-control/postinst" ||
    fail "the postinst does not compile the module: $(cat "$scratch/python-control/postinst" 2>/dev/null)"
grep -qE '^\s+py3clean -p python3-stlio(:'"$arch"')?\s*$' "$scratch/python-control/prerm" ||
    fail "the prerm does not remove the bytecode: $(cat "$scratch/python-control/prerm" 2>/dev/null)"
for script in preinst postrm; do
    [[ ! -e $scratch/python-control/$script ]] || fail "python3-stlio has a $script"
done

echo "== files: each in its package, documents as Debian has them"
for package in "${packages[@]}"; do
    dpkg-deb -x "$build/${package}_${version}_$arch.deb" "$scratch/$package"
    [[ $(ls -A "$scratch/$package") == usr ]] ||
        fail "$package holds more than /usr: $(ls -A "$scratch/$package")"
done
host_libraries=(libBase libGeometryDefn libGeometryAlg libVelmoModelBase libVelmoModelDefn)
private=("${host_libraries[@]/#/$lib/stlio/}")
# package, then the files it holds
while read -r package files; do
    for f in $files; do
        [[ -e $scratch/$package/$f || -L $scratch/$package/$f ]] || fail "not in $package: /$f"
        for other in "${packages[@]}"; do
            [[ $other == "$package" || ! -e $scratch/$other/$f ]] || fail "in $other too: /$f"
        done
    done
done <<EOF
libstlio1 $lib/libSTLIO.so.1 ${private[*]/%/.so.1}
libstlio-dev $lib/libSTLIO.so ${private[*]/%/.so} usr/include/STLIO/stlImport.h usr/include/STLIO/host/znBase/AppOutput.h usr/include/STLIO/host/znModelDefn/all.h $lib/cmake/STLIO/STLIOConfig.cmake $lib/pkgconfig/stlio.pc
python3-stlio $module/$core $module/__init__.py $module/__init__.pyi $module/py.typed $module/_version.py $module/dask.py
stlio usr/bin/stlio usr/share/man/man1/stlio.1.gz usr/share/thumbnailers/stlio.thumbnailer usr/share/stlio/bracket.stl usr/share/stlio/bracket-binary.stl usr/share/stlio/examples/host/CMakeLists.txt usr/share/stlio/examples/host/stl_host.cpp usr/share/doc/stlio/README.md.gz usr/share/doc/stlio/CHANGELOG.md.gz
EOF
for package in "${packages[@]}"; do
    doc=$scratch/$package/usr/share/doc/$package
    grep -q '^License: Expat$' "$doc/copyright" || fail "$package: the copyright file names no licence"
    gzip -dc "$doc/changelog.gz" >"$scratch/changelog" || fail "$package: changelog.gz is not gzip data"
    [[ $(dpkg-parsechangelog -l "$scratch/changelog" -S Version) == "$version" ]] ||
        fail "$package: the change log's newest entry is not $version"
    for f in LICENSE CHANGELOG.md README.md changelog; do
        [[ ! -e $doc/$f ]] || fail "$package: uncompressed or under its own name: $f"
    done
done
# Python's bytecode is made on the machine that runs it, never shipped.
bytecode=$(cd "$scratch" && find "${packages[@]}" -name __pycache__ -o -name '*.py[co]')
[[ -z $bytecode ]] || fail "bytecode in the packages: $bytecode"
outside=$(cd "$scratch/python3-stlio" && find usr -type f ! -path "$module/*" ! -path 'usr/share/doc/python3-stlio/*')
[[ -z $outside ]] || fail "python3-stlio holds files outside /$module: $outside"
for f in usr/include/znBase usr/include/znGeom usr/include/znModelDefn "${host_libraries[@]/#/$lib/}"; do
    ! compgen -G "$scratch/libstlio*/$f*" >/dev/null || fail "outside the private folders: /$f"
done
private_runtime=("${private[@]/%/.so.1}")
binaries=(stlio/usr/bin/stlio "python3-stlio/$module/$core" "libstlio1/$lib/libSTLIO.so.1"
    "${private_runtime[@]/#/libstlio1/}")
for f in "${binaries[@]}"; do
    [[ $(file -bL "$scratch/$f") == *", stripped"* ]] || fail "not stripped: /${f#*/}"
done
if command -v groff >/dev/null; then
    warnings=$(gzip -dc "$scratch/stlio/usr/share/man/man1/stlio.1.gz" | groff -man -ww -z 2>&1) || true
    [[ -z $warnings ]] || fail "groff warns about the packaged manual page:
$warnings"
fi
# stlio.pc names /usr itself, so that pkg-config leaves out the system's folders, and gives no
# run path into the system's library folder.
pc=$scratch/libstlio-dev/$lib/pkgconfig/stlio.pc
grep -qx 'prefix=/usr' "$pc" || fail "stlio.pc does not name the prefix /usr: $(grep prefix= "$pc")"

echo "== apt-get install ${packages[*]}"
installed=1
apt-get install -y -q "${debs[@]}" >"$scratch/apt.log" 2>&1 ||
    { cat "$scratch/apt.log" >&2; fail "apt-get install failed"; }
for package in "${packages[@]}"; do
    [[ $(package_state "$package") == installed ]] || fail "$package is not installed after apt-get install"
done
ldconfig -p | grep -q "libSTLIO.so.1 .*=> .*/$multiarch/libSTLIO.so.1$" ||
    fail "the loader's cache does not name libSTLIO after the trigger"

echo "== the installed stlio on the installed sample"
[[ $(command -v stlio) == /usr/bin/stlio ]] || fail "stlio on the path is $(command -v stlio)"
[[ $(stlio --version) == "stlio $version" ]] || fail "the installed stlio is $(stlio --version), the packages $version"
out=$(stlio --quiet) || fail "the installed stlio failed:
$out"
{ [[ $out == /usr/share/stlio/bracket.stl* ]] && grep -qF "$sample_mesh_line" <<<"$out"; } ||
    fail "the installed stlio printed:
$out"

echo "== the installed thumbnailer entry, run as a file manager runs it"
# Its Exec line with the size, the input and the output put in, as a word list.
exec_line=$(sed -n 's/^Exec=//p' /usr/share/thumbnailers/stlio.thumbnailer)
[[ -n $exec_line ]] || fail "/usr/share/thumbnailers/stlio.thumbnailer has no Exec line"
read -r -a words <<<"$exec_line"
thumb=$scratch/thumbnail.png
for i in "${!words[@]}"; do
    case ${words[$i]} in
    %s) words[i]=128 ;;
    %i) words[i]=/usr/share/stlio/bracket.stl ;;
    %o) words[i]=$thumb ;;
    esac
done
(cd / && env -u DISPLAY "${words[@]}") || fail "the thumbnailer's command failed: ${words[*]}"
# A picture of few colours is a palette PNG, transparency and all; others are RGBA.
[[ $(file -b "$thumb") =~ ^"PNG image data, 128 x 128, 8-bit"(/color\ RGBA|\ colormap) ]] ||
    fail "the thumbnail is not a 128 x 128 PNG: $(file -b "$thumb")"

echo "== the example host program through find_package(STLIO), and through pkg-config"
# Without the build's run paths, as once installed: the packages' own run path finds the host
# libraries, the system's library folder libSTLIO.
examples=/usr/share/stlio/examples/host
{ cmake -S $examples -B "$scratch/host" -G Ninja -DCMAKE_SKIP_BUILD_RPATH=ON &&
    cmake --build "$scratch/host"; } >"$scratch/host.log" ||
    { cat "$scratch/host.log" >&2; fail "the example does not build through find_package"; }
out=$("$scratch/host/stl-host" /usr/share/stlio/bracket.stl 2>"$scratch/host.err") ||
    fail "stl-host failed: $(cat "$scratch/host.err")"
[[ $out == "$(example_host_output bracket)" ]] || fail "stl-host printed:
$out"
# pkg-config leaves out the system's folders, and gives a run path only to the private one.
[[ $(pkg-config --cflags stlio) == "-I/usr/include/STLIO -I/usr/include/STLIO/host"* ]] ||
    fail "pkg-config --cflags stlio gives $(pkg-config --cflags stlio)"
libs=$(pkg-config --libs stlio)
[[ $libs != *"-L/$lib "* && $libs != *"-rpath,/$lib "* && $libs == *"-rpath,/$lib/stlio "* ]] ||
    fail "pkg-config --libs stlio gives $libs"
# shellcheck disable=SC2046
g++ -std=c++17 -o "$scratch/pc-host" $examples/stl_host.cpp $(pkg-config --cflags --libs stlio) ||
    fail "the example does not build with the flags of pkg-config"
out=$("$scratch/pc-host" /usr/share/stlio/bracket-binary.stl 2>"$scratch/host.err") ||
    fail "pc-host failed: $(cat "$scratch/host.err")"
[[ $out == "$(example_host_output bracket-binary)" ]] || fail "pc-host printed:
$out"

echo "== the README's Python example with the system's Python, from a folder of no project"
# The postinst has compiled the module as Debian's Python packages are compiled.
compgen -G "/$module/__pycache__/__init__.cpython-*.pyc" >/dev/null ||
    fail "the postinst did not compile the module: $(ls -A "/$module")"
mkdir "$scratch/neutral"
out=$(cd "$scratch/neutral" && $python -c "import stlio; m = stlio.read('/usr/share/stlio/bracket.stl'); print(m.vertices.shape, m.triangles.shape)" 2>&1) ||
    fail "the README's Python example failed:
$out"
[[ $out == "(280, 3) (572, 3)" ]] || fail "the README's Python example printed:
$out"
where=$(cd "$scratch/neutral" && $python -c 'import stlio; print(stlio.__file__, stlio.__version__)')
[[ $where == "/$module/__init__.py $version" ]] || fail "the system's Python imports stlio as $where"

echo "== apt-get remove --purge ${packages[*]}"
apt-get remove --purge -y -q "${packages[@]}" >"$scratch/apt.log" 2>&1 ||
    { cat "$scratch/apt.log" >&2; fail "apt-get remove failed"; }
installed=0
for package in "${packages[@]}"; do
    [[ $(package_state "$package") == "" || $(package_state "$package") == not-installed ]] ||
        fail "$package is still on the system after apt-get remove: $(package_state "$package")"
done
! ldconfig -p | grep -q libSTLIO || fail "the loader's cache still names libSTLIO"
[[ ! -e /$module ]] || fail "/$module is left after the purge: $(find "/$module")"
[[ $(system_now) == "$system_before" ]] || fail "the system's packages or files changed:
$(diff <(echo "$system_before") <(system_now))"

echo "deb package test: passed (${packages[*]} $version)"
