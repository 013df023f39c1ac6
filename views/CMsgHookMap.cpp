/*
 * Serves one shared hash map from window to hook pointer; it owns neither, and a window without an
 * entry is looked up as null.
 */
#include "views/CMsgHookMap.h"

namespace Toolbox
{

CMsgHookMap& CMsgHookMap::Get()
{
    static CMsgHookMap map;
    return map;
}

CMsgHook* CMsgHookMap::Lookup(wxWindow* window) const
{
    const auto found = m_hooks.find(window);
    return found == m_hooks.end() ? nullptr : found->second;
}

void CMsgHookMap::SetAt(wxWindow* window, CMsgHook* hook)
{
    m_hooks[window] = hook;
}

void CMsgHookMap::RemoveKey(wxWindow* window)
{
    m_hooks.erase(window);
}

} // namespace Toolbox
