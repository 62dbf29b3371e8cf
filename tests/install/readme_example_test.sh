#!/usr/bin/env bash
# readme_example_test.sh CMAKE BUILD_DIR README CXX "FLAGS"
# Builds the host program that README shows under the marker line below against the installed
# package, through pkg-config, as C++17 and as C++20, and runs it on a complete, a malformed
# and a missing file: the example a host developer copies stays one that compiles and tells
# the three outcomes apart.
set -euo pipefail
test_name="README example test"
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

readme=$3
cxx=$4
flags=${5:-}
marker='<!-- tests/install/readme_example_test.sh builds this program -->'

install_build "$1" "$2"
# The first ```cpp block after the marker.
awk -v marker="$marker" '
    $0 == marker { found = 1; next }
    found == 1 && /^```cpp$/ { found = 2; next }
    found == 2 && /^```$/ { exit }
    found == 2 { print }' "$readme" >"$scratch/example.cpp"
[[ -s $scratch/example.cpp ]] || fail "no \`\`\`cpp block after the marker line in $readme"

export PKG_CONFIG_PATH=$libdir/pkgconfig
for std in c++17 c++20; do
    # shellcheck disable=SC2046,SC2086
    "$cxx" -std=$std -Wall -Wextra -Werror $flags -o "$scratch/example-$std" \
        "$scratch/example.cpp" $(pkg-config --cflags --libs stlio) ||
        fail "the README's example does not build as $std"
done
# From a prefix that is not the system's, with nothing on the loader path, as the README says:
# the run paths of stlio.pc find libSTLIO and the host libraries.
example=$scratch/example-c++17
unset LD_LIBRARY_PATH

# run FILE STATUS OUTPUT: the example on FILE exits with STATUS and prints OUTPUT on standard
# output; its standard error goes to $scratch/err.
run() {
    local out status=0
    out=$("$example" "$1" 2>"$scratch/err") || status=$?
    [[ $status == "$2" && $out == "$3" ]] || fail "on $1: status $status (not $2), printed:
$out
$(cat "$scratch/err")"
}

sample=$prefix/share/stlio/bracket.stl
run "$sample" 0 "$sample: 280 vertices, 572 triangles"

# Two vertices in a facet: the file opens as ASCII STL, the model has no product.
{
    echo "solid broken"
    echo "  facet normal 0 0 1"
    echo "    outer loop"
    echo "      vertex 0 0 0"
    echo "      vertex 1 0 0"
    echo "    endloop"
    echo "  endfacet"
    echo "endsolid broken"
} >"$scratch/broken.stl"
run "$scratch/broken.stl" 2 ""
grep -q "malformed" "$scratch/err" || fail "no word of malformed data: $(cat "$scratch/err")"

run "$scratch/missing.stl" 1 ""
grep -q "error 3" "$scratch/err" || fail "the missing file's error code is not told: $(cat "$scratch/err")"

echo "README example test: passed"
