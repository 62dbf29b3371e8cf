#!/usr/bin/env bash
# man_page_test.sh CMAKE BUILD_DIR
# The installed manual page stlio(1) and the installed `stlio --help` name the same options
# and the same exit statuses, and the page carries the tool's version: whichever of the two
# changes, the other must follow.
set -euo pipefail
test_name="man page test"
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

install_build "$1" "$2"
page=$prefix/share/man/man1/stlio.1
[[ -f $page ]] || fail "not installed: share/man/man1/stlio.1"
help=$("$prefix/bin/stlio" --help) || fail "stlio --help failed"

# From the help text: the names that begin the lines of the "Positionals:" block, and '-'
# where a description there names it ("('-' for standard input)").
help_arguments=$(awk '/^[^ ]/ { block = $0 } block == "Positionals:" && /^ / { print $1 }
    block == "Positionals:" && /^ / && /'"'"'-'"'"'/ { print "-" }' <<<"$help" | sort -u)
# The names before the description on each line of the "Options:" block
# ("  -q,--quiet   Leave out ..."), and the numbers that begin the lines of "Exit status:".
help_options=$(awk '/^[^ ]/ { block = $0 } block == "Options:" && $1 ~ /^-/ { print $1 }' \
    <<<"$help" | tr ',' '\n' | sort -u)
help_statuses=$(awk '/^[^ ]/ { block = $0 } block == "Exit status:" && $1 ~ /^[0-9]+$/ { print $1 }' \
    <<<"$help" | sort -u)

# From the page: the tag line after each .TP of the OPTIONS and EXIT STATUS sections, with the
# roff escapes for a minus and for fonts and the font macros taken off.
tags_of_section() {
    sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' "$page" |
        awk -v section="$1" '
            /^\.SH/ { sub(/^\.SH +/, ""); gsub(/"/, ""); current = $0; next }
            current != section { next }
            tag { sub(/^\.[BIR]+ +/, ""); print; tag = 0; next }
            /^\.TP/ { tag = 1 }'
}
page_arguments=$(tags_of_section ARGUMENTS | awk '{ print $1 }' | sort -u)
page_options=$(tags_of_section OPTIONS | tr -s ', ' '\n' | grep '^-' | sort -u)
page_statuses=$(tags_of_section "EXIT STATUS" | awk '{ print $1 }' | sort -u)

[[ -n $help_arguments && -n $help_options && -n $help_statuses ]] ||
    fail "found no positional arguments, options or exit statuses in:
$help"
[[ $page_arguments == "$help_arguments" ]] || fail "the positional arguments differ (< stlio --help, > stlio.1):
$(diff <(echo "$help_arguments") <(echo "$page_arguments"))"
[[ $page_options == "$help_options" ]] || fail "the options differ (< stlio --help, > stlio.1):
$(diff <(echo "$help_options") <(echo "$page_options"))"
[[ $page_statuses == "$help_statuses" ]] || fail "the exit statuses differ (< stlio --help, > stlio.1):
$(diff <(echo "$help_statuses") <(echo "$page_statuses"))"

version=$("$prefix/bin/stlio" --version) || fail "stlio --version failed"
grep -q "^\.TH STLIO 1 .* \"libSTLIO ${version#stlio }\"" "$page" ||
    fail "the page's title line does not name $version: $(grep '^\.TH' "$page")"

# Where groff is installed, the page must also format without a warning.
if command -v groff >/dev/null; then
    warnings=$(groff -man -ww -z "$page" 2>&1) || true
    [[ -z $warnings ]] || fail "groff warns about the page:
$warnings"
fi

echo "man page test: passed ($(wc -w <<<"$help_arguments") arguments, $(wc -w <<<"$help_options") options, $(wc -w <<<"$help_statuses") exit statuses)"
