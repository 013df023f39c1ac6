#include "pluginhost/CPluginLibrary.h"

#include <dlfcn.h>

CPluginLibrary::~CPluginLibrary()
{
    Unload();
}

bool CPluginLibrary::Load(const std::string& path, const std::string& fileLabel, bool /*debug*/)
{
    Unload();
    m_displayName = fileLabel;
    m_errorText.clear();
    m_operationNames.clear();
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr)
    {
        m_errorText = "Could not load DLL: " + path + "\r\n";
        return false;
    }
    return true;
}

void CPluginLibrary::Unload()
{
    if (m_handle != nullptr)
        dlclose(m_handle);
    m_handle = nullptr;
}
