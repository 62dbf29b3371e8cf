# Installing libSTLIO: the libraries, their headers, the stlio tool and its sample, a CMake
# package (find_package(STLIO) gives STLIO::STLIO and the host stand-in libraries behind it)
# and a pkg-config file (stlio.pc). Each rule names its component, so that a packager may install
# the parts apart (`cmake --install --component`): runtime (the shared libraries), development
# (headers, CMake package, stlio.pc, the .so links) and tool (stlio, its manual page, the
# samples, the documents). The Debian packages are made from debian/.
include(CMakePackageConfigHelpers)

set(STLIO_HOST_LIBRARIES Base GeometryDefn GeometryAlg VelmoModelBase VelmoModelDefn)
set(STLIO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/STLIO)
# The host stand-in keeps the host's library names (libBase, libGeometryDefn, ...), which would
# clash in a shared library folder with other packages and with a real host's own libraries:
# they install in a folder of their own, which no loader searches unless told.
set(STLIO_HOST_LIBDIR ${CMAKE_INSTALL_LIBDIR}/stlio)

# Run paths relative to each file's own place, so that the installed tree may move: the host
# libraries find each other in their folder, libSTLIO finds them in its subfolder, stlio finds
# both from bin.
file(RELATIVE_PATH bin_to_libdir ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
set_target_properties(${STLIO_HOST_LIBRARIES} PROPERTIES INSTALL_RPATH "$ORIGIN")
set_target_properties(STLIO PROPERTIES INSTALL_RPATH "$ORIGIN/stlio")
if(TARGET stlio)
    set_target_properties(stlio PROPERTIES
        INSTALL_RPATH "$ORIGIN/${bin_to_libdir};$ORIGIN/${bin_to_libdir}/stlio")
endif()
# A host program links the host libraries itself (it uses their entities), so it must find the
# private folder too: the exported targets give it a run path there, wherever the package is
# found, which stays in the program after its own install strips the build's run paths. Under
# a prefix other than the system's (/usr), whose lib the loader does not search either, they
# give one to libSTLIO's folder as well, so that a program runs from there as from /usr.
foreach(library ${STLIO_HOST_LIBRARIES})
    target_link_options(${library} INTERFACE
        "$<INSTALL_INTERFACE:LINKER:-rpath,$<INSTALL_PREFIX>/${STLIO_HOST_LIBDIR}>")
endforeach()
target_link_options(STLIO INTERFACE
    "$<INSTALL_INTERFACE:$<$<NOT:$<STREQUAL:$<INSTALL_PREFIX>,/usr>>:LINKER:-rpath,$<INSTALL_PREFIX>/${CMAKE_INSTALL_LIBDIR}>>")

# The public headers come with their targets' header sets: libSTLIO's under include/STLIO, the
# host's (znBase, znGeom, znModelDefn, as their folders name them) under include/STLIO/host,
# where the host's own or another package's folders of the same names cannot clash with them.
# The targets and stlio.pc add both folders to the include path, so that a host writes
# <stlImport.h> and <znBase/List.h>. The include folders are also stated plainly, for users whose
# CMake predates header sets (3.23).
set(STLIO_HOST_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/STLIO/host)
install(TARGETS ${STLIO_HOST_LIBRARIES}
    EXPORT STLIOTargets
    LIBRARY DESTINATION ${STLIO_HOST_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
    ARCHIVE DESTINATION ${STLIO_HOST_LIBDIR} COMPONENT development
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
    FILE_SET HEADERS DESTINATION ${STLIO_HOST_INCLUDEDIR} COMPONENT development
    INCLUDES DESTINATION ${STLIO_HOST_INCLUDEDIR})
install(TARGETS STLIO
    EXPORT STLIOTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
    FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/STLIO COMPONENT development
    FILE_SET errorHeaders DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/STLIO COMPONENT development
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/STLIO)

if(TARGET stlio)
    install(TARGETS stlio RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
    # File managers that follow the freedesktop thumbnailer convention draw STL files' icons
    # with stlio --thumbnail.
    install(FILES ${PROJECT_SOURCE_DIR}/tools/cli/stlio.thumbnailer
        DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers COMPONENT tool)
endif()
# The sample part, which stlio imports when no file is named, and the example host program.
install(FILES
    ${PROJECT_SOURCE_DIR}/examples/bracket.stl
    ${PROJECT_SOURCE_DIR}/examples/bracket-binary.stl
    DESTINATION ${CMAKE_INSTALL_DATADIR}/stlio COMPONENT tool)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/host
    DESTINATION ${CMAKE_INSTALL_DATADIR}/stlio/examples COMPONENT tool)

install(EXPORT STLIOTargets
    NAMESPACE STLIO::
    FILE STLIOTargets.cmake
    DESTINATION ${STLIO_CMAKE_DIR}
    COMPONENT development)
configure_package_config_file(
    ${CMAKE_CURRENT_LIST_DIR}/STLIOConfig.cmake.in
    ${PROJECT_BINARY_DIR}/STLIOConfig.cmake
    INSTALL_DESTINATION ${STLIO_CMAKE_DIR})
write_basic_package_version_file(
    ${PROJECT_BINARY_DIR}/STLIOConfigVersion.cmake
    VERSION ${PROJECT_VERSION}
    COMPATIBILITY SameMajorVersion)
install(FILES
    ${PROJECT_BINARY_DIR}/STLIOConfig.cmake
    ${PROJECT_BINARY_DIR}/STLIOConfigVersion.cmake
    DESTINATION ${STLIO_CMAKE_DIR}
    COMPONENT development)

# pkg-config: stlio.pc is written as it is installed, for the prefix it is installed to (the
# configured one, or the one `cmake --install --prefix` gives), which it names literally, so that
# pkg-config can tell the system's folders and leave them out of the flags. Run paths go only
# where the loader does not look: always to the host libraries' private folder, and to lib only
# under a prefix other than the system's.
install(CODE "
    set(pc_libdir [[${CMAKE_INSTALL_LIBDIR}]])
    set(pc_includedir [[${CMAKE_INSTALL_INCLUDEDIR}]])
    set(pc_hostlibdir [[${STLIO_HOST_LIBDIR}]])
    set(pc_version [[${PROJECT_VERSION}]])
    set(pc_template [[${CMAKE_CURRENT_LIST_DIR}/stlio.pc.in]])
    set(pc_folder [[${PROJECT_BINARY_DIR}/pkgconfig]])"
    CODE
    [[
    set(pc_prefix ${CMAKE_INSTALL_PREFIX})
    string(REGEX REPLACE "(.)/+$" "\\1" pc_prefix "${pc_prefix}")
    set(pc_rpath "-Wl,-rpath,\${hostlibdir}")
    if(NOT pc_prefix STREQUAL "/usr")
        set(pc_rpath "-Wl,-rpath,\${libdir} ${pc_rpath}")
    endif()
    # Written in a folder of this install's own: installs to other prefixes may run at the
    # same time from the same build, each with its own file.
    string(RANDOM LENGTH 12 pc_run)
    set(pc_file ${pc_folder}/${pc_run}/stlio.pc)
    configure_file(${pc_template} ${pc_file} @ONLY)
    file(INSTALL DESTINATION ${CMAKE_INSTALL_PREFIX}/${pc_libdir}/pkgconfig TYPE FILE
        FILES ${pc_file})
    file(REMOVE_RECURSE ${pc_folder}/${pc_run})
    ]]
    COMPONENT development)

# The documents: the README, the licence and the change log under share/doc/stlio, and the
# manual page of stlio (with the project's version) under share/man/man1.
install(FILES
    ${PROJECT_SOURCE_DIR}/README.md
    ${PROJECT_SOURCE_DIR}/LICENSE
    ${PROJECT_SOURCE_DIR}/CHANGELOG.md
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/stlio COMPONENT tool)
if(TARGET stlio)
    configure_file(${PROJECT_SOURCE_DIR}/doc/stlio.1.in ${PROJECT_BINARY_DIR}/stlio.1 @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/stlio.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT tool)
endif()
