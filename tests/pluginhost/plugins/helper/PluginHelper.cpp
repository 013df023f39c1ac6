// A helper library a test plug-in links by an absolute run path, as a plug-in's own shared code would be.
extern "C" __attribute__((visibility("default"))) const char* PluginHelperName()
{
    return "Helper Linking Test";
}
