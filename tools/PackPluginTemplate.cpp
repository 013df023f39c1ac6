// Build step: packs the plug-in template folder into the bundle the program unpacks for a new plug-in
// project. Usage: PackPluginTemplate <template folder> <bundle path>. Exits 1 with the reason on failure.
#include "pluginhost/PluginBundle.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: PackPluginTemplate <template folder> <bundle path>\n");
        return 1;
    }
    std::string error;
    if (!PackPluginBundle(argv[1], argv[2], error))
    {
        std::fprintf(stderr, "PackPluginTemplate: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
