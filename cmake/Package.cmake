# Packaging the install with CPack: `cpack -G DEB` in a Release build for the prefix /usr makes
# one Debian package per install component, as Debian splits a library:
#   runtime     -> libstlio1     libSTLIO.so.1 and the host stand-in's libraries in lib/stlio
#   development -> libstlio-dev  the headers, the CMake package, stlio.pc, the .so links
#   tool        -> stlio         the stlio tool, its manual page, the samples, the documents
#   python      -> python3-stlio the Python module stlio, when it is built
# Another package is one more component installed by its own rules and one more
# stlio_debian_package() call below.
set(CPACK_PACKAGE_NAME stlio)
set(CPACK_PACKAGE_VENDOR "The libSTLIO authors")
# No CPACK_PACKAGE_DESCRIPTION_SUMMARY: CPack would put it before each package's own synopsis.
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(STLIO_PACKAGE_MAINTAINER "The libSTLIO authors <stlio@example.org>"
    CACHE STRING "Maintainer field of the Debian packages")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${STLIO_PACKAGE_MAINTAINER})
# Native packages, made by the project itself: their version is the project's, with no Debian
# revision, and their change log is CHANGELOG.md in Debian's format.
set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_SOURCE stlio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING IGNORE)
# A component's DEPENDS become "package (= version)": the libraries and what is built on them
# always come from the same build.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
# The rest of each package's dependencies is what dpkg-shlibdeps finds its binaries need. A
# binary of another component needs libraries of the runtime one, which are not installed while
# the packages are made: dpkg-shlibdeps finds them in the build tree.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "")
foreach(library STLIO ${STLIO_HOST_LIBRARIES})
    get_target_property(dir ${library} BINARY_DIR)
    list(APPEND CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${dir})
endforeach()

# stlio_debian_package(COMPONENT PACKAGE SECTION MULTIARCH SUMMARY DESCRIPTION [DEPENDS...]):
# the Debian package made of the install component COMPONENT. MULTIARCH is its Multi-Arch field
# ("same" where packages of several architectures may be installed side by side, "foreign" for a
# tool that serves any, "" for none), DEPENDS the components it needs at the same version.
set(CPACK_STLIO_DEB_PACKAGES "")
set(CPACK_STLIO_DEB_MULTIARCH "")
function(stlio_debian_package component package section multiarch summary description)
    string(TOUPPER ${component} c)
    set(CPACK_DEBIAN_${c}_PACKAGE_NAME ${package} PARENT_SCOPE)
    set(CPACK_DEBIAN_${c}_PACKAGE_SECTION ${section} PARENT_SCOPE)
    set(CPACK_DEBIAN_${c}_DESCRIPTION "${summary}\n${description}" PARENT_SCOPE)
    set(CPACK_COMPONENT_${c}_DEPENDS ${ARGN} PARENT_SCOPE)
    list(APPEND CPACK_COMPONENTS_ALL ${component})
    set(CPACK_COMPONENTS_ALL ${CPACK_COMPONENTS_ALL} PARENT_SCOPE)
    list(APPEND CPACK_STLIO_DEB_PACKAGES "${component}=${package}")
    set(CPACK_STLIO_DEB_PACKAGES ${CPACK_STLIO_DEB_PACKAGES} PARENT_SCOPE)
    list(APPEND CPACK_STLIO_DEB_MULTIARCH "${package}=${multiarch}")
    set(CPACK_STLIO_DEB_MULTIARCH ${CPACK_STLIO_DEB_MULTIARCH} PARENT_SCOPE)
endfunction()

# Each description: the synopsis, then paragraphs of the extended description, lines of at most
# 80 columns, as CPack writes them into the control file.
set(about "\
libSTLIO imports stereolithography (STL) files, ASCII or binary, into a
host's model: it reads the triangles, merges coincident vertices, removes
duplicate triangles and builds a model with one product whose shape is the
triangle mesh.")
set(CPACK_COMPONENTS_ALL "")
stlio_debian_package(runtime libstlio1 libs same
    "STL importer library for CAD hosts"
    "${about}\n\nThis package holds the shared library and the host model framework \
stand-in\nlibraries it is built on, in a private folder of their own.")
stlio_debian_package(development libstlio-dev libdevel same
    "STL importer library for CAD hosts - development files"
    "${about}\n\nThis package holds the headers of the library and of the host stand-in, a\n\
CMake package (find_package(STLIO)) and the pkg-config file stlio.pc."
    runtime)
stlio_debian_package(tool stlio graphics foreign
    "command-line tool that imports STL files and reports their meshes"
    "${about}\n\nThis package holds the stlio tool, which imports STL files and reports their\n\
meshes as text or JSON, with its manual page, two sample parts and an example\nhost program."
    runtime)
if(STLIO_BUILD_PYTHON)
    # No Multi-Arch field: the module needs the interpreter of its own architecture (python3,
    # not python3:any), so packages of two architectures cannot be installed together anyway,
    # and py3compile, which its scripts call, does not serve several at once.
    stlio_debian_package(python python3-stlio python ""
        "STL importer library for CAD hosts - Python 3 module"
        "${about}\n\nThis package holds the Python 3 module stlio, which imports an STL file into\n\
NumPy arrays of vertices and triangles and reports files as the stlio tool\n\
does, with its type stubs and a recipe for reporting collections on Dask."
        runtime)
endif()

# The runtime package tells dpkg-shlibdeps which package and version a program that links its
# libraries needs (shlibs: the version that brought the interface), and has the loader's cache
# refreshed by a trigger of ldconfig.
set(debian_control ${PROJECT_BINARY_DIR}/debian-control)
file(WRITE ${debian_control}/shlibs "")
foreach(library STLIO ${STLIO_HOST_LIBRARIES})
    file(APPEND ${debian_control}/shlibs
        "lib${library} ${PROJECT_VERSION_MAJOR} libstlio1 (>= ${PROJECT_VERSION})\n")
endforeach()
file(WRITE ${debian_control}/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${debian_control}/shlibs ${debian_control}/triggers)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The Python package depends as dh_python3 and dh_numpy3 would have it: on the one Python 3
# version whose ABI the extension is built for (its name carries it: cpython-311), and on the
# NumPy binary interface it uses, which Debian's NumPy provides as python3-numpy-abiN with the
# oldest version of its programming interface in /usr/share/numpy3/versions. Like Debian's
# Python packages it ships no bytecode: its postinst compiles the module for the installed
# Python (py3compile) and its prerm removes that bytecode again (py3clean), so that a purge
# leaves no __pycache__ behind.
set(CPACK_STLIO_DEB_OWN_SCRIPTS "")
if(STLIO_BUILD_PYTHON)
    math(EXPR next_minor "${Python3_VERSION_MINOR} + 1")
    set(python_depends "python3 (<< ${Python3_VERSION_MAJOR}.${next_minor}), \
python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}~)")
    set(numpy_versions /usr/share/numpy3/versions)
    if(EXISTS ${numpy_versions})
        file(STRINGS ${numpy_versions} abi REGEX "^abi ")
        file(STRINGS ${numpy_versions} api_min REGEX "^api-min-version ")
        string(REGEX REPLACE "^abi +" "" abi "${abi}")
        string(REGEX REPLACE "^api-min-version +" "" api_min "${api_min}")
        string(APPEND python_depends ", python3-numpy (>= ${api_min}), python3-numpy-abi${abi}")
    else()
        string(APPEND python_depends ", python3-numpy")
    endif()
    set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "${python_depends}")

    set(module_dir ${CPACK_PACKAGING_INSTALL_PREFIX}/${STLIO_PYTHON_INSTALL_DIR}/stlio)
    file(WRITE ${debian_control}/python/postinst "\
#!/bin/sh
set -e
if command -v py3compile >/dev/null 2>&1; then
    py3compile -p python3-stlio
fi
")
    file(WRITE ${debian_control}/python/prerm "\
#!/bin/sh
set -e
if command -v py3clean >/dev/null 2>&1; then
    py3clean -p python3-stlio
else
    rm -rf ${module_dir}/__pycache__
fi
")
    set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_EXTRA
        ${debian_control}/python/postinst ${debian_control}/python/prerm)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_STRICT_PERMISSION ON)
    set(CPACK_STLIO_DEB_OWN_SCRIPTS python3-stlio=postinst python3-stlio=prerm)
endif()

# The documents in Debian's form (DebianLayout.cmake, before each package is packed), and the
# control fields and scripts this CPack does not write as Debian has them (DebianControl.cmake,
# after): the scripts find what they need through these.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianLayout.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianControl.cmake)
set(CPACK_STLIO_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc)
set(CPACK_STLIO_MAN_DIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_STLIO_STRIP ${CMAKE_STRIP})
set(CPACK_STLIO_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STLIO_CHANGELOG ${PROJECT_SOURCE_DIR}/CHANGELOG.md)

include(CPack)
