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
    set_target_properties(${name} PROPERTIES
        VERSION ${PROJECT_VERSION}
        SOVERSION ${PROJECT_VERSION_MAJOR})
endfunction()
