# Finds every library of the apt line in scripts/setup.sh and wraps those without CMake targets.
find_package(ZLIB REQUIRED)
find_package(GSL REQUIRED)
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
