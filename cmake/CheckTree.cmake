# Checks that an installation or a package lays out exactly the expected files. Run with cmake -P:
#
#   -DMODE=install -DBUILD_DIR=<build> -DROOT=<dir> -DMANIFEST=<file> [-DAPPSTREAMCLI=<exe>]
#       installs the build into a fresh ROOT with `cmake --install`;
#   -DMODE=package -DCPACK=<cpack> -DCPACK_CONFIG=<CPackConfig.cmake> -DWORK_DIR=<dir> -DTARBALL=<name>
#                  -DROOT=<dir> -DMANIFEST=<file> [-DSTART_PROGRAM=<path inside ROOT>]
#       runs cpack into a fresh WORK_DIR and unpacks TARBALL (which must be the one tarball made) into ROOT.
#
# Then every file under ROOT must be listed in MANIFEST and every file listed there must be present. A MANIFEST
# line is "<path under ROOT>", "<path under ROOT> = <source file>" (the contents must be equal) or
# "<path under ROOT> = program" (an executable ELF file with no library search path of its own, whose shared
# libraries all resolve). With APPSTREAMCLI the tree must also pass `appstreamcli validate-tree`, which checks
# that the desktop file the metainfo launches is installed. With START_PROGRAM that program is started on the
# offscreen platform and must still be running after three seconds, when it is ended.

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
elseif(MODE STREQUAL "package")
    file(REMOVE_RECURSE "${WORK_DIR}")
    file(MAKE_DIRECTORY "${WORK_DIR}")
    run("${CMAKE_COMMAND}" -E chdir "${WORK_DIR}" "${CPACK}" --config "${CPACK_CONFIG}")
    file(GLOB made RELATIVE "${WORK_DIR}" "${WORK_DIR}/*.tar.gz")
    if(NOT made STREQUAL TARBALL)
        fail("cpack made \"${made}\", expected just ${TARBALL}")
    endif()
    file(MAKE_DIRECTORY "${ROOT}")
    run("${CMAKE_COMMAND}" -E chdir "${ROOT}" "${CMAKE_COMMAND}" -E tar xzf "${WORK_DIR}/${TARBALL}")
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

# timeout(1) ends the program after three seconds and says so with status 124 (137 after a kill).
# execute_process's own TIMEOUT does not do here: CMake 3.31 (Debian 13) leaves the timed-out program running,
# where 3.25 killed it.
if(DEFINED START_PROGRAM)
    set(ENV{QT_QPA_PLATFORM} offscreen)
    execute_process(COMMAND timeout --kill-after=5 3 "${ROOT}/${START_PROGRAM}" RESULT_VARIABLE result
                    OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 124 AND NOT result EQUAL 137)
        fail("${START_PROGRAM} ended (${result}) instead of running:\n${output}")
    endif()
endif()
