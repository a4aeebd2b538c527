# The Windows build's tests run here under Wine, which CMAKE_CROSSCOMPILING_EMULATOR names.

# Debian has no GoogleTest built for Windows, but ships its source (the googletest package), which names its
# targets GTest::gtest and GTest::gtest_main as the installed package does.
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(target gtest gtest_main)
    set_target_properties(${target} PROPERTIES COMPILE_WARNING_AS_ERROR OFF AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
endforeach()

# The test programs are asked for their tests when CTest runs, with Wine's environment below in place, rather
# than right after they are linked.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# Every ctest run of this folder first sets up Wine: a prefix of the build's own (made on first use, without
# the Mono and Gecko installers), the Qt and compiler DLLs on Wine's search path instead of beside every test,
# and Qt's variables, which Wine passes on only under a WINE prefix, on the offscreen platform.
get_filename_component(wine_directory "${CMAKE_CROSSCOMPILING_EMULATOR}" DIRECTORY)
set(wine_path "$<TARGET_FILE_DIR:Qt6::Core>")
foreach(dll IN LISTS MURKHOLLOW_GCC_RUNTIME)
    get_filename_component(directory "${dll}" DIRECTORY)
    list(APPEND wine_path "${directory}")
endforeach()
list(REMOVE_DUPLICATES wine_path)
list(TRANSFORM wine_path PREPEND "Z:")
list(JOIN wine_path ";" wine_path)
set(wine_prefix ${CMAKE_BINARY_DIR}/wine-prefix)
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/wine-environment.cmake CONTENT "\
set(ENV{WINEPREFIX} [[${wine_prefix}]])
set(ENV{WINEDEBUG} -all)
set(ENV{WINEDLLOVERRIDES} [[mscoree,mshtml=]])
set(ENV{WINEPATH} [[${wine_path}]])
set(ENV{WINEQT_QPA_PLATFORM} offscreen)
set(ENV{WINEQT_QPA_FONTDIR} [[Z:/usr/share/fonts/truetype/dejavu]])
set(ENV{WINEQT_FORCE_STDERR_LOGGING} 1)
if(NOT EXISTS [[${wine_prefix}/system.reg]])
    execute_process(COMMAND [[${CMAKE_CROSSCOMPILING_EMULATOR}]] wineboot --init OUTPUT_QUIET ERROR_QUIET)
    execute_process(COMMAND [[${wine_directory}/wineserver]] --wait)
endif()
")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/wine-environment.cmake)
