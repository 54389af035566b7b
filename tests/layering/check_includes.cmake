# Includes run downwards only. Each folder of src/ has a rank; a file may include headers of its own folder and of
# folders with a lower rank, never of a folder with the same or a higher rank. The main window (app/) composes the
# pages, so nothing outside app/ and main.cpp may include app/MainWindow.h.
#
# A new folder gets its rank here; a subsystem that needs another one of the same rank moves one rank up.
set(ranks
    common 0
    platform 1
    pinyin 1
    store 2
    workspace 3
    tree 4
    network 5
    pages 5
    matching 5
    evaluation 6
    files 7
    events 7
    excel 7
    mail 7
    tools 7
    customer 8
    backup 8
    contacts 8
    search 9
    print 9
    duplicates 9
    app 10
)

function(rank_of folder out)
    list(FIND ranks ${folder} position)
    if(position EQUAL -1)
        set(${out} -1 PARENT_SCOPE)
    else()
        math(EXPR value_position "${position} + 1")
        list(GET ranks ${value_position} value)
        set(${out} ${value} PARENT_SCOPE)
    endif()
endfunction()

set(faults "")
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
foreach(source ${sources})
    if(source STREQUAL "main.cpp")
        continue()
    endif()
    string(REGEX MATCH "^[^/]+" folder "${source}")
    rank_of(${folder} own_rank)
    if(own_rank EQUAL -1)
        string(APPEND faults "  ${source}: folder '${folder}' has no rank\n")
        continue()
    endif()
    file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+/[^\"]+\"")
    foreach(line ${lines})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
        string(REGEX MATCH "^[^/]+" target "${included}")
        if(target STREQUAL folder)
            continue()
        endif()
        rank_of(${target} target_rank)
        if(target_rank EQUAL -1)
            continue()
        endif()
        if(NOT target_rank LESS own_rank)
            string(APPEND faults "  ${source} includes ${included} (${folder} may include only lower layers)\n")
        endif()
    endforeach()
endforeach()

if(faults)
    message(FATAL_ERROR "Includes that run upwards or sideways:\n${faults}")
endif()
message(STATUS "include layering ok")
