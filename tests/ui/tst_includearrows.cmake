# The include check that keeps the popover's folders layered (the build runs it on the real tree): it breaks
# on a header reached against the arrows and lets the rest through. Invoked as:
# cmake -DSOURCE_ROOT=<src> -DWORK=<scratch folder> -P tst_includearrows.cmake
cmake_minimum_required(VERSION 3.25)

set(check "${CMAKE_CURRENT_LIST_DIR}/../../cmake/CheckIncludeArrows.cmake")

function(run_check root folder allowed out_result)
    execute_process(COMMAND ${CMAKE_COMMAND} "-DSOURCE_ROOT=${root}" "-DFOLDER=${folder}" "-DALLOWED=${allowed}"
                            -P "${check}"
                    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
    set(${out_result} "${result}" PARENT_SCOPE)
    set(last_errors "${errors}" PARENT_SCOPE)
endfunction()

set(failures "")

# One file in a scratch tree per row: folder | what it reaches | the line it holds | expected to pass.
set(rows
    "ui/popover/panels|ui/popover/state|#include \"ui/popover/PopoverController.h\"|no"
    "ui/popover/panels|ui/popover/state|#include \"ui/popover/list/CommandRow.h\"|no"
    "ui/popover/state|core|#include \"ui/common/Theme.h\"|no"
    "ui/popover/state|core|  #  include \"ui/popover/list/PopoverListMetrics.h\" // spaced|no"
    "ui/popover/list|ui/popover/state:ui/popover/panels|#include \"ui/popover/panels/PanelFocus.h\"|yes"
    "ui/popover/list|ui/popover/state|#include \"ui/popover/list/RowActions.h\"|yes"
    "ui/popover/list|ui/popover/state|#include \"ui/popover/statement/Other.h\"|no"
    "ui/popover/panels|core:ui/popover/state|#include \"core/model/CommandItem.h\"|yes"
    "ui/popover/list|ui/popover/state|#include \"moc_CommandRow.cpp\"|yes"
    "ui/popover/list|ui/popover/state|#include <QWidget>|yes")
set(index 0)
foreach(row IN LISTS rows)
    math(EXPR index "${index} + 1")
    string(REPLACE "|" ";" parts "${row}")
    list(GET parts 0 folder)
    list(GET parts 1 allowed)
    list(GET parts 2 line)
    list(GET parts 3 passes)
    set(root "${WORK}/row${index}")
    file(REMOVE_RECURSE "${root}")
    foreach(top core app accessibility ui)
        file(MAKE_DIRECTORY "${root}/${top}")
    endforeach()
    file(WRITE "${root}/${folder}/File.cpp" "#include \"${folder}/File.h\"\n${line}\n")
    run_check("${root}" "${folder}" "${allowed}" result)
    if(passes STREQUAL "yes" AND NOT result EQUAL 0)
        list(APPEND failures "row ${index} (${line}) should pass: ${last_errors}")
    elseif(passes STREQUAL "no" AND (result EQUAL 0 OR NOT last_errors MATCHES "point[ \t\r\n]+elsewhere"))
        list(APPEND failures "row ${index} (${line}) should break the build for its arrow: ${last_errors}")
    endif()
endforeach()

if(failures)
    list(JOIN failures "\n" shown)
    message(FATAL_ERROR "${shown}")
endif()
message(STATUS "include arrows: ${index} rows as expected")
