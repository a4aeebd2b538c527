# The portable folder: murkhollow-<version>/ with the program at its top, so that the characters it saves
# beside itself stay in that folder. Its files form the "portable" install component, which a plain
# `cmake --install` leaves out; CPack packs only that component, as murkhollow-<version>-Linux-x86_64.tar.gz.

include(${CMAKE_CURRENT_LIST_DIR}/PortableFolder.cmake)
set(MURKHOLLOW_TARBALL_NAME ${MURKHOLLOW_PORTABLE_DIR}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})

install(TARGETS murkhollow RUNTIME DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)
install(FILES data/${MURKHOLLOW_APP_ID}.desktop data/icons/murkhollow.svg README.md LICENSE data/PORTABLE.md
        DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)
install(FILES data/icons/murkhollow-128.png DESTINATION . RENAME murkhollow.png COMPONENT portable EXCLUDE_FROM_ALL)

murkhollow_pack_portable_folder(TGZ ${MURKHOLLOW_TARBALL_NAME})

if(NOT BUILD_TESTING)
    return()
endif()

# The tarball cpack makes must unpack to exactly the portable folder, whose program starts.
set(portable_manifest ${CMAKE_BINARY_DIR}/portable-folder.manifest)
set(manifest_lines "${MURKHOLLOW_PORTABLE_DIR}/murkhollow = program")
foreach(file data/${MURKHOLLOW_APP_ID}.desktop data/icons/murkhollow.svg README.md LICENSE data/PORTABLE.md)
    get_filename_component(name ${file} NAME)
    list(APPEND manifest_lines "${MURKHOLLOW_PORTABLE_DIR}/${name} = ${PROJECT_SOURCE_DIR}/${file}")
endforeach()
list(APPEND manifest_lines
     "${MURKHOLLOW_PORTABLE_DIR}/murkhollow.png = ${PROJECT_SOURCE_DIR}/data/icons/murkhollow-128.png")
list(JOIN manifest_lines "\n" manifest_text)
file(WRITE ${portable_manifest} "${manifest_text}\n")
murkhollow_add_test(portable-package LABEL package
    COMMAND ${CMAKE_COMMAND} -DMODE=package -DCPACK=${CMAKE_CPACK_COMMAND}
            -DCPACK_CONFIG=${CMAKE_BINARY_DIR}/CPackConfig.cmake -DWORK_DIR=${CMAKE_BINARY_DIR}/portable-package
            -DTARBALL=${MURKHOLLOW_TARBALL_NAME}.tar.gz -DROOT=${CMAKE_BINARY_DIR}/portable-package/unpacked
            -DMANIFEST=${portable_manifest} -DSTART_PROGRAM=${MURKHOLLOW_PORTABLE_DIR}/murkhollow
                 -P ${PROJECT_SOURCE_DIR}/cmake/CheckTree.cmake)
