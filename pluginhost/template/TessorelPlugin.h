#pragma once

// MyPlugin: a Tessorel plug-in. Its operations are listed in TessorelPlugin.cpp; each runs on the
// program's worker thread and reaches the program only through the host interface it is given.

#include "pluginapi/PluginExports.h"

// The plug-in's operations.
class CTessorelPluginApp
{
public:
    // Shows how many landmark sets and meshes the operation received. Returns true when done.
    static bool CountInputs(TessorelPlugin::Vector<TessorelPlugin::MESH>* meshes,
                            TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS>* sets,
                            TessorelPlugin::ITessorelApp* app);
};
