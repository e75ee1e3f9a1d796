# The Windows program's icon (Explorer, the task bar, the installer's shortcuts and the ".tvx"
# association take it from the program). The .ico is rendered on the build machine from the
# application icon's SVG and handed in as TARVOLIN_WINDOWS_ICON; without it the program has
# Windows' default icon.
set(TARVOLIN_WINDOWS_ICON "" CACHE FILEPATH "The application icon as a Windows .ico file")

function(tarvolin_add_icon_resource target)
    if(NOT TARGET ${target} OR NOT TARVOLIN_WINDOWS_ICON)
        return()
    endif()
    file(TO_CMAKE_PATH "${TARVOLIN_WINDOWS_ICON}" icon)
    set(resource ${CMAKE_CURRENT_BINARY_DIR}/${target}-icon.rc)
    # The first icon resource of a program is the one Explorer shows.
    file(WRITE ${resource} "1 ICON \"${icon}\"\n")
    target_sources(${target} PRIVATE ${resource})
endfunction()
