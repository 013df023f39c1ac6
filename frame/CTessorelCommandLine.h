#pragma once

#include <string>
#include <vector>

// The program's command line: two keywords, "debugplugin" followed by a plug-in library to load as well,
// and "bundleplugin" followed by a plug-in project folder to pack. Keywords match as a whole, ignoring
// case, with or without a leading "/" or "-". Every other parameter, file names included, has no effect.
class CTessorelCommandLine
{
public:
    // Parses the parameters in order (without the program name).
    void Parse(const std::vector<std::string>& parameters);

    // Handles one parameter. `parameter` is the text as given; a value that follows a keyword is taken
    // verbatim (an absolute path keeps its leading "/").
    void ParseParam(const std::string& parameter);

    // The library path that followed "debugplugin"; empty when none.
    const std::string& GetDebugPluginPath() const { return m_debugPluginPath; }

    // The folder that followed "bundleplugin"; empty when none.
    const std::string& GetBundleFolder() const { return m_bundleFolder; }

private:
    std::string m_debugPluginPath;
    std::string m_bundleFolder;
    bool m_expectPluginPath = false;
    bool m_expectBundleFolder = false;
};
