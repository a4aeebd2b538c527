# The portable folder, as the Linux tarball and the Windows zip both hand it out: one folder,
# murkhollow-<version>/, holding the files of the "portable" install component, stripped.

set(MURKHOLLOW_PORTABLE_DIR murkhollow-${PROJECT_VERSION})

# Packs the portable component with CPack's generator into <file_name> plus the generator's extension.
macro(murkhollow_pack_portable_folder generator file_name)
    set(CPACK_GENERATOR ${generator})
    set(CPACK_PACKAGE_NAME murkhollow)
    set(CPACK_PACKAGE_VENDOR "The Murkhollow developers")
    set(CPACK_PACKAGE_FILE_NAME ${file_name})
    set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
    set(CPACK_COMPONENTS_ALL portable)
    set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
    # The folder inside is named without the system and processor, unlike the archive itself.
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
    set(CPACK_PACKAGING_INSTALL_PREFIX /${MURKHOLLOW_PORTABLE_DIR})
    # The build carries debug information (RelWithDebInfo); the folder handed out does not need it.
    set(CPACK_STRIP_FILES ON)
    include(CPack)
endmacro()
