# The Windows installer, murkhollow-<version>-windows-x86_64.msi, built by the target "msi" of a build of the
# installed program (MURKHOLLOW_SAVE_TO_DATA_HOME=ON), with wixl from Debian's msitools. It installs the same
# files as the zip, those of the "portable" install component: data/windows/Murkhollow.wxs.in says the rest.

# Never to change: it is what makes every later version's installer replace this one.
set(MURKHOLLOW_UPGRADE_CODE 51FDFBB5-11B2-4B2C-8BE0-80C52CCFBC51)
string(UUID MURKHOLLOW_SHORTCUT_GUID NAMESPACE ${MURKHOLLOW_UPGRADE_CODE} NAME "component shortcut" TYPE SHA1 UPPER)
string(UUID MURKHOLLOW_PROGRAMS_FOLDER_GUID NAMESPACE ${MURKHOLLOW_UPGRADE_CODE} NAME "component programs folder"
       TYPE SHA1 UPPER)
set(MURKHOLLOW_ICON ${PROJECT_SOURCE_DIR}/data/icons/murkhollow.ico)
# The folders, their files and their size are filled in when the installer is built, from what the component installs.
set(MURKHOLLOW_MSI_DIRECTORIES @MURKHOLLOW_MSI_DIRECTORIES@)
set(MURKHOLLOW_MSI_COMPONENT_REFS @MURKHOLLOW_MSI_COMPONENT_REFS@)
set(MURKHOLLOW_MSI_SIZE_KIB @MURKHOLLOW_MSI_SIZE_KIB@)
configure_file(data/windows/Murkhollow.wxs.in ${CMAKE_BINARY_DIR}/installer/Murkhollow.wxs.in @ONLY)

find_program(MURKHOLLOW_WIXL wixl)
set(msi ${CMAKE_BINARY_DIR}/${MURKHOLLOW_PORTABLE_DIR}-windows-x86_64.msi)
if(MURKHOLLOW_WIXL)
    add_custom_command(OUTPUT ${msi}
        COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DSTAGE=${CMAKE_BINARY_DIR}/installer/files
                -DWXS=${CMAKE_BINARY_DIR}/installer/Murkhollow.wxs.in -DWIXL=${MURKHOLLOW_WIXL} -DMSI=${msi}
                -DUPGRADE_CODE=${MURKHOLLOW_UPGRADE_CODE} -P ${CMAKE_CURRENT_LIST_DIR}/WindowsInstallerBuild.cmake
        DEPENDS murkhollow ${CMAKE_BINARY_DIR}/installer/Murkhollow.wxs.in ${MURKHOLLOW_ICON}
                ${CMAKE_CURRENT_LIST_DIR}/WindowsInstallerBuild.cmake
        COMMENT "Building ${MURKHOLLOW_PORTABLE_DIR}-windows-x86_64.msi" VERBATIM)
    add_custom_target(msi DEPENDS ${msi})
else()
    add_custom_target(msi COMMAND ${CMAKE_COMMAND} -E echo "the installer needs wixl (Debian's package wixl)"
                      COMMAND ${CMAKE_COMMAND} -E false VERBATIM)
endif()
