# The rooms of the source tree and what each may include. A room uses only rooms below it, so
# no room depends on one above and no two rooms depend on each other:
#   app -> mainwindow -> editors -> widgets -> dialogs -> rename -> store -> platform
#   cli -> rename -> store -> platform
# (resources, the pictures and icons, is a leaf every window room may use.)
#
# Run as a script: cmake -DSOURCE_DIR=<tree> -P CheckLayers.cmake
# Each quoted #include is found in the including file's own room or in one of the rooms it may
# use; an include that names a header of any other room fails the check and is listed.
# Headers found in no room (Qt's, the system's, generated ones) are not the check's business.

cmake_minimum_required(VERSION 3.22)

set(rooms platform store rename resources dialogs widgets editors mainwindow app cli bench fuzz)

set(below_platform "")
set(below_resources "")
set(below_store platform)
set(below_rename store platform)
set(below_dialogs rename store platform resources)
set(below_widgets dialogs rename store platform resources)
set(below_editors widgets dialogs rename store platform resources)
set(below_mainwindow editors widgets dialogs rename store platform resources)
set(below_app mainwindow editors widgets dialogs rename store platform resources)
set(below_cli rename store platform)
# The benchmarks measure the engine and the store; the window's plan of a drop also its table.
set(below_bench mainwindow editors widgets dialogs rename store platform resources)
# The fuzz targets read what the store and the engine read (project files, a journal's batch).
set(below_fuzz rename store platform)

if(NOT SOURCE_DIR)
    message(FATAL_ERROR "CheckLayers.cmake: pass -DSOURCE_DIR=<source tree>")
endif()

# Which room holds each header, by its file name.
foreach(room ${rooms})
    file(GLOB_RECURSE headers RELATIVE ${SOURCE_DIR}/${room} ${SOURCE_DIR}/${room}/*.h)
    foreach(header ${headers})
        get_filename_component(name ${header} NAME)
        set(room_of_${name} ${room})
    endforeach()
endforeach()

set(violations "")
foreach(room ${rooms})
    file(GLOB_RECURSE sources ${SOURCE_DIR}/${room}/*.h ${SOURCE_DIR}/${room}/*.cpp)
    foreach(source ${sources})
        file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(line ${includes})
            string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" included "${line}")
            get_filename_component(name ${included} NAME)
            if(NOT DEFINED room_of_${name})
                continue()
            endif()
            set(owner ${room_of_${name}})
            if(owner STREQUAL room OR owner IN_LIST below_${room})
                continue()
            endif()
            file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
            list(APPEND violations "${shown} includes ${included} of ${owner}/, which ${room}/ may not use")
        endforeach()
    endforeach()
endforeach()

if(violations)
    list(JOIN violations "\n  " listed)
    message(FATAL_ERROR "Includes against the layering of the rooms:\n  ${listed}")
endif()
message(STATUS "Layers: every room includes only itself and the rooms below it")
