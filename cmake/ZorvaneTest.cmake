# zorvane_add_test(<name> SOURCES <files...> LIBS <targets...> [LAUNCHER <argv...>] [LABELS <labels...>])
#
# Makes one QtTest executable, registers it with CTest and runs it headless with its own private HOME and
# XDG folders, so that no test can read or write the real user's files. LAUNCHER wraps the run, for example
# `dbus-run-session --` for a private session bus or `${ZORVANE_XVFB}` for an X display of the test's own.

# A virtual X display, the test started only once the display answers. Without -noreset the server resets
# whenever its last client leaves, and refuses the next one for that moment.
set(ZORVANE_XVFB xvfb-run -a -s "-screen 0 1280x1024x24 -noreset"
    sh ${PROJECT_SOURCE_DIR}/tests/support/display-ready.sh)
function(zorvane_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LAUNCHER;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test zorvane_test_support zorvane_warnings ${ARG_LIBS})
    set(sandbox "${CMAKE_CURRENT_BINARY_DIR}/sandbox/${name}")
    add_test(NAME ${name}
        COMMAND ${CMAKE_COMMAND}
            -DSANDBOX=${sandbox}
            -P ${PROJECT_SOURCE_DIR}/cmake/ZorvaneTestSandbox.cmake
            -- ${ARG_LAUNCHER} $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=C.UTF-8;LANGUAGE=;ZORVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR};ZORVANE_BINARY_DIR=${PROJECT_BINARY_DIR}"
        LABELS "${ARG_LABELS}")
endfunction()
