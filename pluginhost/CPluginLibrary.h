#pragma once

#include <cstddef>
#include <string>
#include <vector>

// One plug-in library of the Plugins folder. This minimal form loads and frees the library and keeps
// its display name and load errors; the plug-in host replaces it with the form that binds the exports.
class CPluginLibrary
{
public:
    CPluginLibrary() = default;
    ~CPluginLibrary();
    CPluginLibrary(const CPluginLibrary&) = delete;
    CPluginLibrary& operator=(const CPluginLibrary&) = delete;

    // Frees a library already held, then loads the library at `path` and keeps `fileLabel` as the display
    // name. False when the library cannot be loaded; the error text then reads
    // "Could not load DLL: <path>\r\n".
    bool Load(const std::string& path, const std::string& fileLabel, bool debug);

    // Frees the library; the record keeps its name and errors.
    void Unload();

    const std::string& GetDisplayName() const { return m_displayName; }
    const std::string& GetErrorText() const { return m_errorText; }
    bool IsLoaded() const { return m_handle != nullptr; }

    // The plug-in's operations (none in this form).
    std::size_t GetOperationCount() const { return m_operationNames.size(); }

    // The name of operation `index`; precondition: index < GetOperationCount().
    const std::string& GetOperationName(std::size_t index) const { return m_operationNames.at(index); }

private:
    void* m_handle = nullptr;
    std::string m_displayName;
    std::string m_errorText;
    std::vector<std::string> m_operationNames;
};
