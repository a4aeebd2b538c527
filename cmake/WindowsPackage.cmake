# The Windows zip, murkhollow-<version>-windows-x86_64.zip: one folder, murkhollow-<version>/, holding
# Murkhollow.exe, the Qt and GCC runtime DLLs it loads, the two Qt plugins a Windows window needs and a
# README.txt. The characters the program saves beside itself stay in that folder. Its files form the
# "portable" install component; CPack packs only that, stripped.

include(${CMAKE_CURRENT_LIST_DIR}/PortableFolder.cmake)
set(MURKHOLLOW_ZIP_NAME ${MURKHOLLOW_PORTABLE_DIR}-windows-x86_64)

install(TARGETS murkhollow RUNTIME DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)
install(IMPORTED_RUNTIME_ARTIFACTS Qt6::Core Qt6::Gui Qt6::Widgets
        RUNTIME DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)
install(IMPORTED_RUNTIME_ARTIFACTS Qt6::QWindowsIntegrationPlugin
        LIBRARY DESTINATION platforms COMPONENT portable EXCLUDE_FROM_ALL)
# Without it Qt falls back to its plain Windows style, which does not look like the system's controls.
install(IMPORTED_RUNTIME_ARTIFACTS Qt6::QWindowsVistaStylePlugin
        LIBRARY DESTINATION styles COMPONENT portable EXCLUDE_FROM_ALL)

install(FILES ${MURKHOLLOW_GCC_RUNTIME} DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)

# Every text file of the zip has Windows line ends, so that any editor shows its lines. The licence texts are
# taken as they are: only their line ends change.
configure_file(data/windows/README.txt ${CMAKE_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
foreach(text ${PROJECT_SOURCE_DIR}/LICENSE:LICENSE.txt /usr/share/common-licenses/GPL-3:GPL-3.txt /usr/share/common-licenses/LGPL-3:LGPL-3.txt)
    string(REPLACE ":" ";" text ${text})
    list(GET text 0 source)
    list(GET text 1 target)
    file(READ ${source} licence_text)
    string(REGEX REPLACE "\r?\n" "\r\n" licence_text "${licence_text}")
    # Written only when it changes, and with nothing of the text read as a variable.
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/${target} CONTENT "@licence_text@" @ONLY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/README.txt ${CMAKE_BINARY_DIR}/LICENSE.txt ${CMAKE_BINARY_DIR}/GPL-3.txt
              ${CMAKE_BINARY_DIR}/LGPL-3.txt
        DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)

# CPack strips what install(TARGETS) installs; the DLLs come as files, so the stripped install strips them here.
install(CODE "set(MURKHOLLOW_STRIP [[${CMAKE_STRIP}]])" COMPONENT portable EXCLUDE_FROM_ALL)
install(CODE [[
    if(CMAKE_INSTALL_DO_STRIP)
        file(GLOB_RECURSE dlls "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/*.dll")
        foreach(dll IN LISTS dlls)
            execute_process(COMMAND "${MURKHOLLOW_STRIP}" --strip-unneeded "${dll}" RESULT_VARIABLE failed)
            if(failed)
                message(FATAL_ERROR "cannot strip ${dll}")
            endif()
        endforeach()
    endif()
]] COMPONENT portable EXCLUDE_FROM_ALL)

murkhollow_pack_portable_folder(ZIP ${MURKHOLLOW_ZIP_NAME})
