# Target helpers: every folder's sources are listed by glob so that adding a file needs no CMake edit.

set(TESSOREL_WARNINGS -Wall -Wextra)

# Sanitizer builds run several times slower: they scale the per-test time limits by this factor.
set(TESSOREL_TEST_TIMEOUT_FACTOR 1 CACHE STRING "Factor on the per-test time limits")

# tessorel_build_tool(<target>)
# A program (or its library) that runs during the build: fuzz builds compile it without sanitizers and
# coverage, which would only slow the build (the font generator many times over) and test nothing shipped.
function(tessorel_build_tool target)
    if(TESSOREL_BUILD_FUZZ)
        target_compile_options(${target} PRIVATE -fno-sanitize=all)
        target_link_options(${target} PRIVATE -fno-sanitize=all)
    endif()
endfunction()

# tessorel_model_library(<target> <folder> [LIBS ...])
# A static library of <folder>/*.cpp (not its ui/ or gl/ subfolders); its headers are reached as
# "<folder>/Name.h" from the source root.
function(tessorel_model_library target folder)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.cpp")
    if(NOT sources)
        # A folder that has only headers so far.
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE "${PROJECT_SOURCE_DIR}")
        target_link_libraries(${target} INTERFACE ${ARG_LIBS} Threads::Threads)
        tessorel_layer_folder(${target} ${folder})
        return()
    endif()
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_compile_options(${target} PRIVATE ${TESSOREL_WARNINGS})
    target_link_libraries(${target} PUBLIC ${ARG_LIBS} Threads::Threads)
    # The folder's floor in layers.txt: the configure step refuses a link to a library above it.
    tessorel_layer_folder(${target} ${folder})
endfunction()

# tessorel_ui_library(<target> <folder> [LIBS ...])
# A user-interface library of <folder>/*.cpp: a model library that also links wx through the platform's
# wx stand-ins.
function(tessorel_ui_library target folder)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    tessorel_model_library(${target} ${folder} LIBS ${ARG_LIBS} tessorel_platform_wx tessorel_gl)
endfunction()

# tessorel_test(<target> <folder> [LIBS ...] [GUI])
# One gtest program of tests/<folder>/*.cpp, each case registered with ctest. GUI programs run under
# Xvfb (the test command starts ctest inside xvfb-run) and are labelled "gui".
function(tessorel_test target folder)
    cmake_parse_arguments(ARG "GUI" "" "LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp")
    if(NOT sources)
        return()
    endif()
    if(ARG_GUI)
        set(main "${PROJECT_SOURCE_DIR}/tests/common/GuiTestMain.cpp"
                 "${PROJECT_SOURCE_DIR}/tests/common/GuiGlTestWindow.cpp"
                 "${PROJECT_SOURCE_DIR}/tests/common/PrivateTempFolder.cpp")
        set(extra_libs tessorel_platform_wx tessorel_wx tessorel_gl)
    else()
        set(main "${PROJECT_SOURCE_DIR}/tests/common/TestMain.cpp"
                 "${PROJECT_SOURCE_DIR}/tests/common/PrivateTempFolder.cpp")
        set(extra_libs)
    endif()
    add_executable(${target} ${sources} ${main})
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/tests")
    target_compile_options(${target} PRIVATE ${TESSOREL_WARNINGS})
    target_compile_definitions(${target} PRIVATE TESSOREL_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} ${extra_libs} GSL::gsl GTest::gtest GTest::gmock)
    # GUI tests share one X server: they take turns (RESOURCE_LOCK), while model tests run in parallel.
    # The sparse solver's OpenMP threads wait passively, so that idle ones do not spin on the cores that
    # parallel tests need.
    set(environment "OMP_WAIT_POLICY=passive")
    # The limits only catch a hang: tests wait for the events they check, so a loaded machine (the 4.5M
    # triangle decimation takes 29 s on a quiet one) makes them slower, never failed.
    math(EXPR gui_timeout "300 * ${TESSOREL_TEST_TIMEOUT_FACTOR}")
    math(EXPR model_timeout "300 * ${TESSOREL_TEST_TIMEOUT_FACTOR}")
    math(EXPR discovery_timeout "30 * ${TESSOREL_TEST_TIMEOUT_FACTOR}")
    if(ARG_GUI)
        gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT ${discovery_timeout}
                             PROPERTIES LABELS gui TIMEOUT ${gui_timeout} RESOURCE_LOCK display
                                        ENVIRONMENT ${environment})
    else()
        gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT ${discovery_timeout}
                             PROPERTIES LABELS model TIMEOUT ${model_timeout} ENVIRONMENT ${environment})
    endif()
endfunction()
