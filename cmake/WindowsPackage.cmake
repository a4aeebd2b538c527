# The Windows zip, murkhollow-<version>-windows-x86_64.zip: one folder, murkhollow-<version>/, holding
# Murkhollow.exe, the Qt and GCC runtime DLLs it loads, the two Qt plugins a Windows window needs and a
# README.txt. The characters the program saves beside itself stay in that folder. Its files form the
# "portable" install component; CPack packs only that, stripped.

include(${CMAKE_CURRENT_LIST_DIR}/PortableFolder.cmake)
set(MURKHOLLOW_ZIP_NAME ${MURKHOLLOW_PORTABLE_DIR}-windows-x86_64)

install(TARGETS murkhollow RUNTIME DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)
install(IMPORTED_RUNTIME_ARTIFACTS Qt6::Core Qt6::Gui Qt6::Widgets
        RUNTIME DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)
# The Windows platform, and the style that draws Windows' own controls (without it Qt falls back to its plain
# Windows style): since Qt 6.7 that is qmodernwindowsstyle, which also has Windows 11's style and its dark mode.
# Debian's Qt 6.8 makes no plugin targets unless asked for them (QT_SKIP_AUTO_PLUGIN_INCLUSION), so they are
# asked for here by name.
foreach(plugin QWindowsIntegrationPlugin:Gui:platforms QModernWindowsStylePlugin:Widgets:styles)
    string(REPLACE ":" ";" plugin ${plugin})
    list(GET plugin 0 name)
    list(GET plugin 1 module)
    list(GET plugin 2 folder)
    find_package(Qt6${name} REQUIRED CONFIG PATHS ${Qt6${module}_DIR} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    install(IMPORTED_RUNTIME_ARTIFACTS Qt6::${name} LIBRARY DESTINATION ${folder} COMPONENT portable EXCLUDE_FROM_ALL)
endforeach()

install(FILES ${MURKHOLLOW_GCC_RUNTIME} DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)

# The README says where this build keeps characters: beside itself (the zip), or, installed, in the player's
# roaming application data.
if(MURKHOLLOW_SAVE_TO_DATA_HOME)
    set(MURKHOLLOW_README_START [[Start Murkhollow from the Start menu. The installer put it in your own programs folder,
%LOCALAPPDATA%\Programs\Murkhollow, without asking for administrator rights; "Murkhollow" in Settings,
Apps (or Programs and Features) uninstalls it.]])
    set(MURKHOLLOW_README_SAVES [["Save" on the Character page writes <name>.mkh into %APPDATA%\Murkhollow, your roaming application
data folder, which the first save makes; "Load" opens there. Uninstalling leaves that folder and your
characters alone. To go on with characters saved by the zip's program, copy the .mkh files from its
murkhollow-<version> folder into %APPDATA%\Murkhollow (type %APPDATA% into Explorer's address bar).]])
else()
    set(MURKHOLLOW_README_START [[Unpack the whole zip into a folder you can write to, for example your Documents or Games folder, and
double-click Murkhollow.exe in the murkhollow-@PROJECT_VERSION@ folder. Nothing needs to be installed: the DLLs and the
platforms and styles folders beside the program are the parts of Qt it runs on, and must stay with it.]])
    set(MURKHOLLOW_README_SAVES [["Save" on the Character page writes <name>.mkh into this folder, next to Murkhollow.exe. Keep the folder
somewhere writable (not under C:\Program Files), and to back up or move your characters, copy the .mkh
files or the whole folder. When updating, unpack the new version and copy your .mkh files into it.]])
endif()
string(CONFIGURE "${MURKHOLLOW_README_START}" MURKHOLLOW_README_START @ONLY)
# Every text file of the zip has Windows line ends, so that any editor shows its lines. The README, made for
# this build, and the licence texts are taken as they are: only their line ends change.
configure_file(data/windows/README.txt ${CMAKE_BINARY_DIR}/README-lf.txt @ONLY)
foreach(text ${CMAKE_BINARY_DIR}/README-lf.txt:README.txt ${PROJECT_SOURCE_DIR}/LICENSE:LICENSE.txt
             /usr/share/common-licenses/GPL-3:GPL-3.txt /usr/share/common-licenses/LGPL-3:LGPL-3.txt)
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
if(MURKHOLLOW_SAVE_TO_DATA_HOME)
    include(${CMAKE_CURRENT_LIST_DIR}/WindowsInstaller.cmake)
endif()
