# Checks that an installation lays out exactly the expected files. Run with cmake -P:
#
#   -DMODE=install -DBUILD_DIR=<build> -DROOT=<dir> -DMANIFEST=<file> [-DAPPSTREAMCLI=<exe>]
#       installs the build into a fresh ROOT with `cmake --install`.
#
# Then every file under ROOT must be listed in MANIFEST and every file listed there must be present. A MANIFEST
# line is "<path under ROOT>", "<path under ROOT> = <source file>" (the contents must be equal) or
# "<path under ROOT> = program" (an executable ELF file with no library search path of its own, whose shared
# libraries all resolve). With APPSTREAMCLI the tree must also pass `appstreamcli validate-tree`, which checks
# that the desktop file the metainfo launches is installed.

function(fail)
    string(JOIN "" message ${ARGN})
    message(FATAL_ERROR "${message}")
endfunction()

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        string(JOIN " " command ${ARGN})
        fail("`${command}` failed (${result}):\n${output}")
    endif()
endfunction()

foreach(variable MODE ROOT MANIFEST)
    if(NOT DEFINED ${variable})
        fail("${variable} is not set")
    endif()
endforeach()

file(REMOVE_RECURSE "${ROOT}")
if(MODE STREQUAL "install")
    run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${ROOT}")
else()
    fail("unknown MODE \"${MODE}\"")
endif()

file(STRINGS "${MANIFEST}" lines)
set(expected)
foreach(line IN LISTS lines)
    if(line MATCHES "^([^=]*[^= ]) *= *(.+)$")
        set(path "${CMAKE_MATCH_1}")
        set(source "${CMAKE_MATCH_2}")
    else()
        set(path "${line}")
        set(source "")
    endif()
    list(APPEND expected "${path}")
    set(file "${ROOT}/${path}")
    if(NOT EXISTS "${file}" OR IS_DIRECTORY "${file}")
        fail("missing: ${path}")
    endif()
    if(source STREQUAL "program")
        file(READ "${file}" magic LIMIT 4 HEX)
        if(NOT magic STREQUAL "7f454c46")
            fail("${path} is not an ELF executable")
        endif()
        execute_process(COMMAND test -x "${file}" RESULT_VARIABLE not_executable)
        if(NOT not_executable EQUAL 0)
            fail("${path} is not executable")
        endif()
        execute_process(COMMAND ldd "${file}" OUTPUT_VARIABLE libraries ERROR_VARIABLE libraries)
        if(libraries MATCHES "not found")
            fail("${path} needs libraries that are not found:\n${libraries}")
        endif()
        execute_process(COMMAND readelf --dynamic "${file}" OUTPUT_VARIABLE dynamic ERROR_VARIABLE dynamic)
        if(dynamic MATCHES "\\((RPATH|RUNPATH)\\)[^\n]*")
            fail("${path} carries a library search path: ${CMAKE_MATCH_0}")
        endif()
    elseif(NOT source STREQUAL "")
        file(SHA256 "${file}" installed_hash)
        file(SHA256 "${source}" source_hash)
        if(NOT installed_hash STREQUAL source_hash)
            fail("${path} differs from ${source}")
        endif()
    endif()
endforeach()

file(GLOB_RECURSE present LIST_DIRECTORIES false RELATIVE "${ROOT}" "${ROOT}/*")
list(REMOVE_ITEM present ${expected})
if(present)
    list(JOIN present "\n  " extra)
    fail("not expected:\n  ${extra}")
endif()

if(DEFINED APPSTREAMCLI)
    run("${APPSTREAMCLI}" validate-tree --no-net --strict "${ROOT}")
endif()
