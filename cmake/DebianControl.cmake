# Run by cpack after it has made the Debian packages and before it copies them out. This CPack
# (3.25) writes no Multi-Arch field, and gives a package with a library in /usr/lib a postinst
# and a postrm that call ldconfig, where Debian has the loader's cache refreshed by the
# package's ldconfig trigger (Package.cmake adds it). Each package is opened with dpkg-deb, given
# its Multi-Arch field and rid of those two scripts, and built again; a script that does more
# than call ldconfig stops the packing, unless it is one the package brings itself
# (CPACK_STLIO_DEB_OWN_SCRIPTS, "package=script").
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()

# What CPack's ldconfig scripts hold once the call of ldconfig and its test of the script's
# argument are taken out.
function(only_calls_ldconfig script result)
    file(STRINGS ${script} lines)
    list(FILTER lines EXCLUDE REGEX "^(#!/bin/sh|set -e|if \\[ \"\\$1\" = \"[a-z]+\" \\]; then|[ \t]*ldconfig|fi|[ \t]*)$")
    if(lines)
        set(${result} FALSE PARENT_SCOPE)
    else()
        set(${result} TRUE PARENT_SCOPE)
    endif()
endfunction()

foreach(deb ${CPACK_PACKAGE_FILES})
    set(tree ${deb}.tree)
    file(REMOVE_RECURSE ${tree})
    execute_process(COMMAND dpkg-deb -R ${deb} ${tree} COMMAND_ERROR_IS_FATAL ANY)

    file(READ ${tree}/DEBIAN/control control)
    if(NOT control MATCHES "(^|\n)Package: ([^\n]+)")
        message(FATAL_ERROR "no Package field in ${deb}")
    endif()
    set(package ${CMAKE_MATCH_2})
    set(multiarch "")
    foreach(entry ${CPACK_STLIO_DEB_MULTIARCH})
        if(entry MATCHES "^${package}=(.+)$")
            set(multiarch ${CMAKE_MATCH_1})
        endif()
    endforeach()
    if(multiarch AND NOT control MATCHES "(^|\n)Multi-Arch:")
        string(REGEX REPLACE "(^|\n)(Architecture: [^\n]+\n)" "\\1\\2Multi-Arch: ${multiarch}\n"
            control "${control}")
        file(WRITE ${tree}/DEBIAN/control "${control}")
    endif()

    foreach(script postinst postrm)
        if(EXISTS ${tree}/DEBIAN/${script} AND NOT "${package}=${script}" IN_LIST CPACK_STLIO_DEB_OWN_SCRIPTS)
            only_calls_ldconfig(${tree}/DEBIAN/${script} ldconfig_only)
            if(NOT ldconfig_only)
                message(FATAL_ERROR "${package}: the ${script} does more than call ldconfig")
            endif()
            file(REMOVE ${tree}/DEBIAN/${script})
        endif()
    endforeach()

    execute_process(COMMAND dpkg-deb --root-owner-group -b ${tree} ${deb}
        OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE ${tree})
endforeach()
