# Finds every library of the apt line in scripts/setup.sh and wraps those without CMake targets.
find_package(ZLIB REQUIRED)
find_package(GSL REQUIRED)

# Dense (GSL's CBLAS calls) and sparse (CHOLMOD's BLAS and LAPACK calls) solvers run on OpenBLAS's pthread
# flavour, which several of our threads may call at once: Debian's serial flavour is built without locks
# and gives wrong results when two threads call it together. SingleThreadedBlas.cpp, compiled into every
# target that links this, keeps each call on its calling thread. Every program that links GSL links this
# library directly, by its full path (the build RPATH finds it at run time), so its symbols come before
# those of GSL's reference CBLAS and of whatever libblas.so.3 and liblapack.so.3 the system's alternatives
# name: those load only as dependencies of libgsl and libcholmod.
find_library(TESSOREL_OPENBLAS_PTHREAD_LIBRARY NAMES openblas
             PATHS "/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/openblas-pthread" NO_DEFAULT_PATH REQUIRED)
add_library(tessorel_blas INTERFACE)
target_link_libraries(tessorel_blas INTERFACE "-Wl,--push-state,--no-as-needed" "${TESSOREL_OPENBLAS_PTHREAD_LIBRARY}"
                      "-Wl,--pop-state")
target_sources(tessorel_blas INTERFACE "${PROJECT_SOURCE_DIR}/toolbox/blas/SingleThreadedBlas.cpp")
set_property(TARGET GSL::gsl PROPERTY INTERFACE_LINK_LIBRARIES tessorel_blas)
find_package(Threads REQUIRED)
set(OpenGL_GL_PREFERENCE LEGACY)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
find_package(wxWidgets 3.2 REQUIRED COMPONENTS gl core base)

add_library(tessorel_wx INTERFACE)
target_include_directories(tessorel_wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(tessorel_wx INTERFACE ${wxWidgets_DEFINITIONS})
target_compile_options(tessorel_wx INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(tessorel_wx INTERFACE ${wxWidgets_LIBRARIES})

add_library(tessorel_gl INTERFACE)
target_link_libraries(tessorel_gl INTERFACE OpenGL::GL OpenGL::GLU)
