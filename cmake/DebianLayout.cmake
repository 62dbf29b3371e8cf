# Run by cpack after it has staged the install and before it packs it. A .deb carries the
# documents in the form Debian gives them: the licence as the package's copyright file (in the
# machine-readable format), the change log as changelog.gz, the other documents and the manual
# pages compressed with gzip -9n. A plain `cmake --install` and the other generators keep the
# documents as they are.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()
set(root ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(doc ${root}/${CPACK_STLIO_DOC_DIR})

function(gzip_in_place file)
    execute_process(COMMAND gzip -9nf ${file} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# copyright: the licence text as the body of its one "License: Expat" field, a line ' .' for
# each empty line.
file(READ ${doc}/LICENSE licence)
if(NOT licence MATCHES "Copyright \\(c\\) ([^\n]+)")
    message(FATAL_ERROR "no copyright line in ${doc}/LICENSE")
endif()
set(holders ${CMAKE_MATCH_1})
string(STRIP "${licence}" body)
string(REPLACE "\n" "\n " body " ${body}")
string(REPLACE "\n \n" "\n .\n" body "${body}")
file(WRITE ${doc}/copyright
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: libSTLIO\n"
    "\n"
    "Files: *\n"
    "Copyright: ${holders}\n"
    "License: Expat\n"
    "${body}\n")
file(REMOVE ${doc}/LICENSE)

file(RENAME ${doc}/CHANGELOG.md ${doc}/changelog)
gzip_in_place(${doc}/changelog)
gzip_in_place(${doc}/README.md)

# The one manual page, present when the tool was built.
set(page ${root}/${CPACK_STLIO_MAN_DIR}/man1/stlio.1)
if(EXISTS ${page})
    gzip_in_place(${page})
endif()
