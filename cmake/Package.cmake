# Packaging the install with CPack: `cpack -G DEB` in a Release build makes one Debian package,
# stlio_<version>_<arch>.deb, with everything `cmake --install` gives, under /usr.
set(CPACK_PACKAGE_NAME stlio)
set(CPACK_PACKAGE_VENDOR "The libSTLIO authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "STL importer library for CAD hosts, with the stlio tool")
set(CPACK_PACKAGE_DESCRIPTION "\
libSTLIO imports stereolithography (STL) files, ASCII or binary, into a host's
model: it reads the triangles, merges coincident vertices, removes duplicate
triangles and builds a model with one product whose shape is the triangle mesh.
The package holds the library, the host model framework stand-in it is built on
(in a private library folder), their headers, a CMake package and a pkg-config
file, the stlio command-line tool with its manual page, and a sample part with
an example host program.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The documents in Debian's form; the script finds them through these two.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianLayout.cmake)
set(CPACK_STLIO_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/stlio)
set(CPACK_STLIO_MAN_DIR ${CMAKE_INSTALL_MANDIR})

set(STLIO_PACKAGE_MAINTAINER "The libSTLIO authors <stlio@example.org>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${STLIO_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The dependencies are what dpkg-shlibdeps finds the binaries need; it looks for the host
# libraries in their private folder.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    ${CPACK_PACKAGING_INSTALL_PREFIX}/${STLIO_HOST_LIBDIR})

include(CPack)
