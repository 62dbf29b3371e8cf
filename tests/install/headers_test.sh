#!/usr/bin/env bash
# headers_test.sh CMAKE BUILD_DIR CXX...
# Compiles every installed header alone, as the only include of a translation unit, as C++17
# and as C++20, with each compiler named: a host may include any one of them first, in either
# language version, with its warnings as errors. The include folders are the ones stlio.pc
# gives a host.
set -euo pipefail
test_name="header test"
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

cmake_command=$1
build=$2
shift 2
(($# > 0)) || fail "no compiler named"

install_build "$cmake_command" "$build"
STLIO_CFLAGS=$(PKG_CONFIG_PATH=$libdir/pkgconfig pkg-config --cflags stlio)
export STLIO_CFLAGS

# Each header by the name a host writes, relative to the include folder of stlio.pc that holds
# it (the host's folders lie inside libSTLIO's: the deeper folder names the header); a header
# outside all of them could not be included at all.
mapfile -t include_dirs < <(for flag in $STLIO_CFLAGS; do [[ $flag != -I* ]] || echo "${flag#-I}"; done |
    awk '{ print length, $0 }' | sort -rn | cut -d' ' -f2-)
((${#include_dirs[@]} > 0)) || fail "stlio.pc gives no include folder: $STLIO_CFLAGS"
headers=()
while IFS= read -r path; do
    name=""
    for dir in "${include_dirs[@]}"; do
        [[ $path != "$dir"/* ]] || { name=${path#"$dir"/}; break; }
    done
    [[ -n $name ]] || fail "$path is in no include folder of stlio.pc ($STLIO_CFLAGS)"
    headers+=("$name")
done < <(find "$prefix/include" -name '*.h' | sort)
((${#headers[@]} > 0)) || fail "no headers installed under $prefix/include"

compile_alone() { # CXX STD HEADER
    # shellcheck disable=SC2086
    printf '#include <%s>\n' "$3" |
        "$1" -std="$2" -Wall -Wextra -Wpedantic -Werror -fsyntax-only $STLIO_CFLAGS -x c++ - \
            2>&1 || { echo "FAILED: $3 alone with $1 -std=$2"; return 1; }
}
export -f compile_alone

echo "== ${#headers[@]} headers, each alone, with $* as C++17 and C++20"
for cxx in "$@"; do
    for std in c++17 c++20; do
        for header in "${headers[@]}"; do
            echo "$cxx $std $header"
        done
    done
done | xargs -P "$(nproc)" -L 1 bash -c 'compile_alone "$@"' _ >"$scratch/compile.log" ||
    { cat "$scratch/compile.log" >&2; fail "an installed header does not compile alone"; }

echo "header test: passed"
