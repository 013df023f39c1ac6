# Layer checks against the table layers.txt at the source root (floors from the ground up, one a line;
# folders separated by blanks; a line may end with "(mutual)"; '#' starts a comment). A folder may use its
# own folder, the other folders of a mutual floor and lower floors; the longest listed prefix of a path
# decides its folder.

set(TESSOREL_LAYER_TABLE "${PROJECT_SOURCE_DIR}/layers.txt")

# tessorel_layer_check()
# Builds the library tessorel_layer_check and the program CheckLayers, and, when layers.txt exists, adds
# the target LayerCheck to every build: it runs CheckLayers on the source root, so that the build fails
# when an include runs up or sideways or a source folder is not placed.
function(tessorel_layer_check)
    add_library(tessorel_layer_check STATIC "${PROJECT_SOURCE_DIR}/tools/LayerTable.cpp"
                                            "${PROJECT_SOURCE_DIR}/tools/FindLayerViolations.cpp")
    target_include_directories(tessorel_layer_check PUBLIC "${PROJECT_SOURCE_DIR}")
    target_compile_options(tessorel_layer_check PRIVATE ${TESSOREL_WARNINGS})
    add_executable(CheckLayers "${PROJECT_SOURCE_DIR}/tools/CheckLayers.cpp")
    target_compile_options(CheckLayers PRIVATE ${TESSOREL_WARNINGS})
    target_link_libraries(CheckLayers PRIVATE tessorel_layer_check)
    tessorel_build_tool(tessorel_layer_check)
    tessorel_build_tool(CheckLayers)
    if(NOT EXISTS "${TESSOREL_LAYER_TABLE}")
        message(STATUS "Layer check: no layers.txt at the source root, includes are not checked")
        return()
    endif()
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${TESSOREL_LAYER_TABLE}")
    # No OUTPUT: the check runs on every build (it reads the sources once, in well under a second).
    add_custom_target(LayerCheck ALL COMMAND CheckLayers "${PROJECT_SOURCE_DIR}" "${TESSOREL_LAYER_TABLE}"
                      COMMENT "Checking that includes run down the layers" VERBATIM)
endfunction()

# _tessorel_layer_place(<folder> <out_folder> <out_floor>)
# The table folder that places <folder> (longest whole-component prefix) and its floor; both empty when
# none does. Reads the table parsed by tessorel_check_link_layers.
function(_tessorel_layer_place folder out_folder out_floor)
    set(best "")
    set(best_floor "")
    foreach(entry IN LISTS _layer_folders)
        string(LENGTH "${entry}" length)
        string(LENGTH "${best}" best_length)
        string(FIND "${folder}/" "${entry}/" at)
        if(at EQUAL 0 AND length GREATER best_length)
            set(best "${entry}")
            set(best_floor "${_layer_floor_${entry}}")
        endif()
    endforeach()
    set(${out_folder} "${best}" PARENT_SCOPE)
    set(${out_floor} "${best_floor}" PARENT_SCOPE)
endfunction()

# _tessorel_read_layer_table()
# Parses layers.txt into _layer_folders (all folders), _layer_floor_<folder> (its floor, 0 = ground) and
# _layer_mutual_<floor> (TRUE for a mutual floor), set in the caller's scope.
macro(_tessorel_read_layer_table)
    file(STRINGS "${TESSOREL_LAYER_TABLE}" _layer_lines)
    set(_layer_folders "")
    set(_layer_floor 0)
    foreach(_layer_line IN LISTS _layer_lines)
        string(REGEX REPLACE "#.*$" "" _layer_line "${_layer_line}")
        string(STRIP "${_layer_line}" _layer_line)
        set(_layer_mutual_${_layer_floor} FALSE)
        if(_layer_line MATCHES "^(.*)[ \t]*\\(mutual\\)$")
            set(_layer_mutual_${_layer_floor} TRUE)
            string(STRIP "${CMAKE_MATCH_1}" _layer_line)
        endif()
        string(REGEX MATCHALL "[^ \t\r]+" _layer_words "${_layer_line}")
        if(NOT _layer_words)
            continue()
        endif()
        foreach(_layer_word IN LISTS _layer_words)
            string(REGEX REPLACE "/$" "" _layer_word "${_layer_word}")
            if(_layer_word IN_LIST _layer_folders)
                message(FATAL_ERROR "layers.txt: folder \"${_layer_word}\" is listed twice")
            endif()
            list(APPEND _layer_folders "${_layer_word}")
            set(_layer_floor_${_layer_word} ${_layer_floor})
        endforeach()
        math(EXPR _layer_floor "${_layer_floor} + 1")
    endforeach()
endmacro()

# _tessorel_linked_targets(<target> <out>)
# The targets that <target> links directly (LINK_LIBRARIES and INTERFACE_LINK_LIBRARIES), aliases
# resolved and $<LINK_ONLY:...> unwrapped; names that are no target are left out.
function(_tessorel_linked_targets target out)
    get_target_property(type ${target} TYPE)
    set(names "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(direct ${target} LINK_LIBRARIES)
        list(APPEND names ${direct})
    endif()
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    list(APPEND names ${interface})
    set(linked "")
    foreach(name IN LISTS names)
        if(name MATCHES "^\\$<LINK_ONLY:(.+)>$")
            set(name "${CMAKE_MATCH_1}")
        endif()
        if(NOT name OR NOT TARGET "${name}")
            continue()
        endif()
        get_target_property(aliased "${name}" ALIASED_TARGET)
        if(aliased)
            set(name "${aliased}")
        endif()
        list(APPEND linked "${name}")
    endforeach()
    list(REMOVE_DUPLICATES linked)
    set(${out} "${linked}" PARENT_SCOPE)
endfunction()

# _tessorel_require_place(<target> <folder> <out_folder> <out_floor>)
# Like _tessorel_layer_place, but stops configuring when the table does not place <target>'s folder.
function(_tessorel_require_place target folder out_folder out_floor)
    _tessorel_layer_place("${folder}" place floor)
    if(place STREQUAL "")
        message(FATAL_ERROR "${target} (${folder}): the folder is not placed by layers.txt")
    endif()
    set(${out_folder} "${place}" PARENT_SCOPE)
    set(${out_floor} "${floor}" PARENT_SCOPE)
endfunction()

# tessorel_layer_folder(<target> <folder>)
# Records that <target> is built from <folder> (its property TESSOREL_FOLDER), so that
# tessorel_check_link_layers checks its links.
function(tessorel_layer_folder target folder)
    set_property(TARGET ${target} PROPERTY TESSOREL_FOLDER "${folder}")
    set_property(GLOBAL APPEND PROPERTY TESSOREL_LAYERED_TARGETS ${target})
endfunction()

# tessorel_check_link_layers()
# Configure-time check, called at the end of the top CMakeLists.txt: each target recorded with
# tessorel_layer_folder may link only targets whose TESSOREL_FOLDER lies in its own table folder, on a
# lower floor, or on its own floor when that floor is mutual. Stops configuring with FATAL_ERROR otherwise,
# or when a TESSOREL_FOLDER is not placed by the table. Linked targets without the property are skipped.
function(tessorel_check_link_layers)
    if(NOT EXISTS "${TESSOREL_LAYER_TABLE}")
        message(STATUS "Layer check: no layers.txt at the source root, links are not checked")
        return()
    endif()
    _tessorel_read_layer_table()
    get_property(targets GLOBAL PROPERTY TESSOREL_LAYERED_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(folder ${target} TESSOREL_FOLDER)
        if(NOT folder)
            continue()
        endif()
        _tessorel_require_place(${target} "${folder}" place floor)
        _tessorel_linked_targets(${target} linked)
        foreach(dep IN LISTS linked)
            get_target_property(dep_folder ${dep} TESSOREL_FOLDER)
            if(NOT dep_folder)
                continue()
            endif()
            _tessorel_require_place(${dep} "${dep_folder}" dep_place dep_floor)
            if(dep_place STREQUAL place OR dep_floor LESS floor
               OR (dep_floor EQUAL floor AND _layer_mutual_${floor}))
                continue()
            endif()
            message(FATAL_ERROR
                    "${target} (${folder}) links ${dep} (${dep_folder}), which is not below it in layers.txt")
        endforeach()
    endforeach()
endfunction()
