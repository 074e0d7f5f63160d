# zorvane_include_arrows(<target> REACHES <folders...>)
#
# Every folder of src/ shares one include directory, so a library that links only the targets below it would
# still compile a file that includes a header from above. This makes such an include break the build: before
# <target> is compiled, the project's own includes of the files in the calling folder are checked against
# the folder itself and the REACHES folders (paths below src/, each with its subfolders).
function(zorvane_include_arrows target)
    cmake_parse_arguments(ARG "" "" "REACHES" ${ARGN})
    file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}/src" "${CMAKE_CURRENT_SOURCE_DIR}")
    file(GLOB files CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h" "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    set(script "${PROJECT_SOURCE_DIR}/cmake/CheckIncludeArrows.cmake")
    list(JOIN ARG_REACHES ":" reaches)
    set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}_include_arrows.stamp")
    add_custom_command(OUTPUT "${stamp}"
        COMMAND ${CMAKE_COMMAND} "-DSOURCE_ROOT=${PROJECT_SOURCE_DIR}/src" "-DFOLDER=${folder}"
                "-DALLOWED=${reaches}" -P "${script}"
        COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
        DEPENDS ${files} "${script}"
        COMMENT "Checking that src/${folder} includes only what ${target} links"
        VERBATIM)
    add_custom_target(${target}_include_arrows DEPENDS "${stamp}")
    add_dependencies(${target} ${target}_include_arrows)
endfunction()
