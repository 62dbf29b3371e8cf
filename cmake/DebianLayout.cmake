# Run by cpack after it has staged each component's install and before it packs them. Every
# Debian package carries the documents in the form Debian gives them, in its own
# /usr/share/doc/PACKAGE: the licence as the copyright file (in the machine-readable format), the
# change log in Debian's format as changelog.gz, the other documents and the manual pages
# compressed with gzip -9n (the same bytes on every architecture). The binaries lose the sections that Debian's
# own stripping removes too. A plain `cmake --install` and the other generators keep it all as
# it is.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()

function(gzip_in_place file)
    execute_process(COMMAND gzip -9nf ${file} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# copyright: the licence text as the body of its one "License: Expat" field, a line ' .' for
# each empty line.
file(READ ${CPACK_STLIO_LICENSE} licence)
if(NOT licence MATCHES "Copyright \\(c\\) ([^\n]+)")
    message(FATAL_ERROR "no copyright line in ${CPACK_STLIO_LICENSE}")
endif()
set(holders ${CMAKE_MATCH_1})
string(STRIP "${licence}" body)
string(REPLACE "\n" "\n " body " ${body}")
string(REPLACE "\n \n" "\n .\n" body "${body}")
set(copyright "\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: libSTLIO

Files: *
Copyright: ${holders}
License: Expat
${body}
")

# The packages are native ones, made by the project itself: their change log, changelog.gz, is
# CHANGELOG.md in Debian's format, an entry for each released version ("## 1.0.0 - 2026-12-23"),
# newest first, its subsections ("### Library") as items and their points as sub-items, wrapped
# at 80 columns. A version not yet released takes the "Unreleased" section, dated by
# SOURCE_DATE_EPOCH or the time of packing. The project's CHANGELOG.md, with its notes beside the
# versions, stays in the documents of the package stlio.

# wrap(TEXT FIRST REST OUT): TEXT in lines of at most 80 columns, the first one led by FIRST,
# the others by REST.
function(wrap text first rest out)
    string(REPLACE ";" "\\;" text "${text}")
    string(REGEX REPLACE "[ \t]+" ";" words "${text}")
    set(result "")
    set(line "${first}")
    set(empty TRUE)
    foreach(word IN LISTS words)
        if(word STREQUAL "")
            continue()
        endif()
        string(LENGTH "${line} ${word}" length)
        if(empty)
            string(APPEND line "${word}")
            set(empty FALSE)
        elseif(length GREATER 80)
            string(APPEND result "${line}\n")
            set(line "${rest}${word}")
        else()
            string(APPEND line " ${word}")
        endif()
    endforeach()
    set(${out} "${result}${line}\n" PARENT_SCOPE)
endfunction()

function(debian_date when out)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C date -u -R -d "${when}"
        OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(${out} "${date}" PARENT_SCOPE)
endfunction()

file(STRINGS ${CPACK_STLIO_CHANGELOG} lines)
file(STRINGS ${CPACK_STLIO_CHANGELOG} released
    REGEX "^## ${CPACK_DEBIAN_PACKAGE_VERSION} - [0-9]+-[0-9]+-[0-9]+$")
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    debian_date("@$ENV{SOURCE_DATE_EPOCH}" unreleased_date)
else()
    debian_date(now unreleased_date)
endif()
set(debian_changelog "")
set(entry "")      # the version of the entry being written, empty outside one
set(item "")       # the text of the point being gathered
set(item_first "") # and how its first line is led
# Ends the point being gathered, then, given END, the entry.
macro(flush_item)
    if(NOT item STREQUAL "")
        string(LENGTH "${item_first}" indent)
        string(REPEAT " " ${indent} rest)
        wrap("${item}" "${item_first}" "${rest}" wrapped)
        string(APPEND debian_changelog "${wrapped}")
        set(item "")
    endif()
endmacro()
macro(flush_entry)
    flush_item()
    if(NOT entry STREQUAL "")
        string(APPEND debian_changelog
            "\n -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${entry_date}\n\n")
        set(entry "")
    endif()
endmacro()
foreach(line IN LISTS lines)
    if(line MATCHES "^## ")
        flush_entry()
        if(line MATCHES "^## ([0-9][0-9.]*) - ([0-9]+-[0-9]+-[0-9]+)$")
            set(entry ${CMAKE_MATCH_1})
            debian_date("${CMAKE_MATCH_2} 12:00 UTC" entry_date)
        elseif(line STREQUAL "## Unreleased" AND NOT released)
            set(entry ${CPACK_DEBIAN_PACKAGE_VERSION})
            set(entry_date "${unreleased_date}")
        endif()
        if(NOT entry STREQUAL "")
            string(APPEND debian_changelog
                "${CPACK_DEBIAN_PACKAGE_SOURCE} (${entry}) unstable; urgency=medium\n\n")
        endif()
    elseif(entry STREQUAL "")
        continue()
    elseif(line MATCHES "^### (.+)$")
        flush_item()
        string(APPEND debian_changelog "  * ${CMAKE_MATCH_1}:\n")
    elseif(line MATCHES "^- (.+)$")
        flush_item()
        set(item "${CMAKE_MATCH_1}")
        set(item_first "    - ")
    elseif(line MATCHES "^ +(.+)$" AND NOT item STREQUAL "")
        string(APPEND item " ${CMAKE_MATCH_1}")
    elseif(line MATCHES "^(.+)$")
        if(item STREQUAL "")
            set(item "${CMAKE_MATCH_1}")
            set(item_first "  * ")
        else()
            string(APPEND item " ${CMAKE_MATCH_1}")
        endif()
    else()
        flush_item()
    endif()
endforeach()
flush_entry()
if(NOT debian_changelog MATCHES "^[^ ]+ \\(${CPACK_DEBIAN_PACKAGE_VERSION}\\) ")
    message(FATAL_ERROR "${CPACK_STLIO_CHANGELOG} has no section for version "
        "${CPACK_DEBIAN_PACKAGE_VERSION} and no Unreleased section first")
endif()
string(REGEX REPLACE "\n+$" "\n" debian_changelog "${debian_changelog}")

# The sections dh_strip removes as well: the compiler's .comment and the .note section.
function(strip_like_debian root)
    file(GLOB_RECURSE files LIST_DIRECTORIES false ${root}/*)
    foreach(file ${files})
        if(IS_SYMLINK ${file})
            continue()
        endif()
        file(READ ${file} magic LIMIT 4 HEX)
        if(NOT magic STREQUAL "7f454c46")
            continue()
        endif()
        set(unneeded "")
        if(file MATCHES "\\.so(\\.[0-9]+)*$")
            set(unneeded --strip-unneeded)
        endif()
        execute_process(COMMAND ${CPACK_STLIO_STRIP} --remove-section=.comment
            --remove-section=.note ${unneeded} ${file} COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
endfunction()

foreach(entry ${CPACK_STLIO_DEB_PACKAGES})
    string(REPLACE "=" ";" entry ${entry})
    list(GET entry 0 component)
    list(GET entry 1 package)
    set(root ${CPACK_TEMPORARY_DIRECTORY}/${component}${CPACK_PACKAGING_INSTALL_PREFIX})
    if(NOT IS_DIRECTORY ${root})
        message(FATAL_ERROR "component ${component} not staged in ${root}")
    endif()
    strip_like_debian(${root})

    # The documents a component installs under share/doc/stlio belong to its own package.
    set(doc ${root}/${CPACK_STLIO_DOC_DIR}/${package})
    set(staged ${root}/${CPACK_STLIO_DOC_DIR}/stlio)
    if(NOT package STREQUAL "stlio" AND IS_DIRECTORY ${staged})
        file(RENAME ${staged} ${doc})
    endif()
    file(MAKE_DIRECTORY ${doc})
    file(REMOVE ${doc}/LICENSE)
    file(WRITE ${doc}/changelog "${debian_changelog}")
    file(GLOB documents LIST_DIRECTORIES false ${doc}/*)
    foreach(document ${documents})
        gzip_in_place(${document})
    endforeach()
    file(WRITE ${doc}/copyright "${copyright}")

    file(GLOB pages LIST_DIRECTORIES false ${root}/${CPACK_STLIO_MAN_DIR}/man*/*)
    foreach(page ${pages})
        if(NOT page MATCHES "\\.gz$")
            gzip_in_place(${page})
        endif()
    endforeach()
endforeach()
