# Every test of the suite is registered through murkhollow_add_test, so that all have the same shape: a label
# naming what they check, a time limit (a test that hangs fails instead of stalling the run) and the offscreen
# platform for anything that opens a window.
#
#   murkhollow_add_test(<name> LABEL <label> [TIMEOUT <seconds>] SOURCES <file>... LIBRARIES <target>...)
#       a test executable; one built on GoogleTest (linking GTest::gtest_main) registers each of its tests
#   murkhollow_add_test(<name> LABEL <label> [TIMEOUT <seconds>] [FAIL_REGULAR_EXPRESSION <regex>]
#                       [SKIP_RETURN_CODE <code>] [ENVIRONMENT <VAR=value>...] COMMAND <command>...)
#       a command, such as a check script; ENVIRONMENT adds to the offscreen platform's setting

set(MURKHOLLOW_TEST_TIMEOUT 60)

function(murkhollow_add_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "LABEL;TIMEOUT;FAIL_REGULAR_EXPRESSION;SKIP_RETURN_CODE"
                          "SOURCES;LIBRARIES;COMMAND;ENVIRONMENT")
    if(NOT arg_LABEL)
        message(FATAL_ERROR "murkhollow_add_test(${name}): LABEL is missing")
    endif()
    if(NOT arg_TIMEOUT)
        set(arg_TIMEOUT ${MURKHOLLOW_TEST_TIMEOUT})
    endif()
    # The environment stays one quoted argument: its entries are separated by ";" too.
    set(environment QT_QPA_PLATFORM=offscreen ${arg_ENVIRONMENT})
    set(properties LABELS ${arg_LABEL} TIMEOUT ${arg_TIMEOUT})
    foreach(property FAIL_REGULAR_EXPRESSION SKIP_RETURN_CODE)
        if(arg_${property})
            list(APPEND properties ${property} ${arg_${property}})
        endif()
    endforeach()

    if(arg_COMMAND)
        add_test(NAME ${name} COMMAND ${arg_COMMAND})
        set_tests_properties(${name} PROPERTIES ${properties} ENVIRONMENT "${environment}")
        return()
    endif()

    add_executable(${name} ${arg_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${arg_LIBRARIES})
    if("GTest::gtest_main" IN_LIST arg_LIBRARIES)
        # Plain C++ tests: nothing for Qt's code generators to look at.
        set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
        gtest_discover_tests(${name} PROPERTIES ${properties})
        if(arg_ENVIRONMENT)
            message(FATAL_ERROR "murkhollow_add_test(${name}): GoogleTest tests take no ENVIRONMENT")
        endif()
    else()
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES ${properties} ENVIRONMENT "${environment}")
    endif()
endfunction()
