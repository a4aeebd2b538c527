# Every test of the suite is registered through murkhollow_add_test, so that all have the same shape: a label
# naming what they check, a time limit (a test that hangs fails instead of stalling the run) and the offscreen
# platform for anything that opens a window.
#
#   murkhollow_add_test(<name> LABEL <label> [TIMEOUT <seconds>] SOURCES <file>... LIBRARIES <target>...)
#       a test executable; one built on GoogleTest (linking GTest::gtest_main) registers each of its tests
#   murkhollow_add_test(<name> LABEL <label> [TIMEOUT <seconds>] [FAIL_REGULAR_EXPRESSION <regex>]
#                       COMMAND <command>...)
#       a command, such as a check script

set(MURKHOLLOW_TEST_TIMEOUT 60)

function(murkhollow_add_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "LABEL;TIMEOUT;FAIL_REGULAR_EXPRESSION" "SOURCES;LIBRARIES;COMMAND")
    if(NOT arg_LABEL)
        message(FATAL_ERROR "murkhollow_add_test(${name}): LABEL is missing")
    endif()
    if(NOT arg_TIMEOUT)
        set(arg_TIMEOUT ${MURKHOLLOW_TEST_TIMEOUT})
    endif()
    set(properties LABELS ${arg_LABEL} TIMEOUT ${arg_TIMEOUT} ENVIRONMENT QT_QPA_PLATFORM=offscreen)
    if(arg_FAIL_REGULAR_EXPRESSION)
        list(APPEND properties FAIL_REGULAR_EXPRESSION ${arg_FAIL_REGULAR_EXPRESSION})
    endif()

    if(arg_COMMAND)
        add_test(NAME ${name} COMMAND ${arg_COMMAND})
        set_tests_properties(${name} PROPERTIES ${properties})
        return()
    endif()

    add_executable(${name} ${arg_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${arg_LIBRARIES})
    if("GTest::gtest_main" IN_LIST arg_LIBRARIES)
        # Plain C++ tests: nothing for Qt's code generators to look at.
        set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
        gtest_discover_tests(${name} PROPERTIES ${properties})
    else()
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES ${properties})
    endif()
endfunction()
