# shellcheck shell=bash
# Sourced by the install tests. `install_build CMAKE BUILD_DIR` installs the build to a fresh
# scratch prefix, removed on exit, and sets `scratch`, `prefix` and `libdir` (the folder that
# holds pkgconfig/stlio.pc).

fail() {
    echo "${test_name:-install test}: $*" >&2
    exit 1
}

install_build() {
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/stlio-install-XXXXXX")
    trap 'rm -rf "$scratch"' EXIT
    prefix=$scratch/prefix
    "$1" --install "$2" --prefix "$prefix" >"$scratch/install.log" ||
        { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }
    local pc
    pc=$(find "$prefix" -name stlio.pc -print -quit)
    [[ -n $pc ]] || fail "no stlio.pc installed"
    # shellcheck disable=SC2034 # read by the scripts that source this file
    libdir=$(dirname "$(dirname "$pc")")
}

# What the example host program prints for the sample part NAME (bracket or bracket-binary),
# and the line of stlio's report on the sample's mesh.
example_host_output() {
    printf 'product stlProduct\nshape %s (geometric_shape_representation)\nmesh %s: %s' \
        "$1" "$1" "280 vertices, 572 triangles"
}
# shellcheck disable=SC2034 # read by the scripts that source this file
sample_mesh_line="after clean-up  280 vertices, 572 triangles"

# The -I flags of the compile commands in the build.ninja FILE, one a line: only whole flags, not
# a "-I" inside a path (a scratch folder of mktemp may be named stlio-install-IXXXXX).
include_flags() {
    grep -oE -- '(^| )-I[^ ]+' "$1" | sed 's/^ //' || true
}
