# stlio_host_library(NAME SOURCES... [HEADERS...] [LINKS...]): one shared library of the host
# stand-in, as STLIO::NAME. HEADERS are its public headers, named from the folder's include/
# (include/znBase/List.h), which is also where they install; LINKS are its public dependencies.
function(stlio_host_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;HEADERS;LINKS" ${ARGN})
    add_library(${name} SHARED ${ARG_SOURCES})
    add_library(STLIO::${name} ALIAS ${name})
    # Hosts may build as C++17; every installed header compiles there.
    target_compile_features(${name} PUBLIC cxx_std_17)
    if(ARG_HEADERS)
        target_sources(${name} PUBLIC
            FILE_SET HEADERS
            BASE_DIRS ${CMAKE_CURRENT_SOURCE_DIR}/include
            FILES ${ARG_HEADERS})
    endif()
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
    # The compiler links with --as-needed, which leaves out of a library's dependencies each
    # shared library it takes no symbol from; libVelmoModelDefn takes none from the C library
    # (its one reference there is the start files' weak __cxa_finalize) and so came out not
    # linked against libc, which Debian asks of every shared library. The C library is named to
    # the linker itself, where the compiler driver cannot move it behind --as-needed as it moves
    # a plain -lc.
    target_link_options(${name} PRIVATE "LINKER:--push-state,--no-as-needed,-lc,--pop-state")
    set_target_properties(${name} PROPERTIES
        VERSION ${PROJECT_VERSION}
        SOVERSION ${PROJECT_VERSION_MAJOR})
endfunction()
