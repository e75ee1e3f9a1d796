# The VERSIONINFO resource of a Windows program, made from project(VERSION ...): Explorer's
# properties show it, and the program reads its own version from it.
enable_language(RC)

function(tarvolin_add_version_resource target)
    if(NOT TARGET ${target})
        return()
    endif()
    get_target_property(file_name ${target} OUTPUT_NAME)
    if(NOT file_name)
        set(file_name ${target})
    endif()
    set(TARVOLIN_RESOURCE_FILE_NAME ${file_name}.exe)
    set(resource ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/version.rc.in ${resource} @ONLY)
    target_sources(${target} PRIVATE ${resource})
endfunction()
