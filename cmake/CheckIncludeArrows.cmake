# Fails when a file of FOLDER includes one of the project's headers from a folder it may not reach.
# Invoked as: cmake -DSOURCE_ROOT=<src> -DFOLDER=<folder below it> -DALLOWED=<folder:folder...> -P CheckIncludeArrows.cmake
#
# A quoted include is the project's own when its first part names a folder of SOURCE_ROOT (core/, ui/, ...);
# it is allowed when it lies in FOLDER itself or in one of the ALLOWED folders, or below one of them. Other
# includes (Qt's, the compiler's, generated files) are not looked at.
cmake_minimum_required(VERSION 3.25)

foreach(required SOURCE_ROOT FOLDER)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "CheckIncludeArrows.cmake needs -D${required}=...")
    endif()
endforeach()

file(GLOB top_entries LIST_DIRECTORIES true RELATIVE "${SOURCE_ROOT}" "${SOURCE_ROOT}/*")
set(top_folders "")
foreach(entry IN LISTS top_entries)
    if(IS_DIRECTORY "${SOURCE_ROOT}/${entry}")
        list(APPEND top_folders "${entry}")
    endif()
endforeach()

string(REPLACE ":" ";" allowed "${ALLOWED}")
set(reachable "${FOLDER}" ${allowed})
file(GLOB files "${SOURCE_ROOT}/${FOLDER}/*.h" "${SOURCE_ROOT}/${FOLDER}/*.cpp")
set(wrong "")
foreach(file IN LISTS files)
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" header "${line}")
        string(REGEX REPLACE "/.*$" "" first "${header}")
        if(header STREQUAL first OR NOT first IN_LIST top_folders)
            continue()
        endif()
        set(reached FALSE)
        foreach(folder IN LISTS reachable)
            string(FIND "${header}" "${folder}/" at)
            if(at EQUAL 0)
                set(reached TRUE)
                break()
            endif()
        endforeach()
        if(NOT reached)
            file(RELATIVE_PATH shown "${SOURCE_ROOT}" "${file}")
            list(APPEND wrong "${shown} includes ${header}")
        endif()
    endforeach()
endforeach()

if(wrong)
    list(JOIN wrong "\n  " listed)
    list(JOIN reachable ", " reachable_shown)
    message(FATAL_ERROR "${FOLDER} reaches only ${reachable_shown}; these includes point elsewhere:\n  ${listed}")
endif()
