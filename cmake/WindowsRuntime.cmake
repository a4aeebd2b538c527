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
