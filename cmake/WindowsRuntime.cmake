# The DLLs of the compiler's own runtime, which every mingw-w64 C++ program and Qt's DLLs load:
# MURKHOLLOW_GCC_RUNTIME lists them with their full paths.
set(MURKHOLLOW_GCC_RUNTIME)
foreach(dll libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll} OUTPUT_VARIABLE found
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${found}" OR NOT EXISTS "${found}")
        message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is")
    endif()
    get_filename_component(found "${found}" REALPATH)
    list(APPEND MURKHOLLOW_GCC_RUNTIME "${found}")
endforeach()

# Who makes the program, as the version resource and the installer name them: MURKHOLLOW_COPYRIGHT is LICENSE's
# own copyright line, MURKHOLLOW_AUTHORS the authors it names.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE MURKHOLLOW_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright \\([cC]\\) [0-9, -]+ " "" MURKHOLLOW_AUTHORS "${MURKHOLLOW_COPYRIGHT}")
if(NOT MURKHOLLOW_COPYRIGHT OR MURKHOLLOW_AUTHORS STREQUAL MURKHOLLOW_COPYRIGHT)
    message(FATAL_ERROR "LICENSE has no line \"Copyright (c) <year> <authors>\"")
endif()
