#pragma once

#include <unordered_map>

class wxWindow;

namespace Toolbox
{

class CMsgHook;

// The process-wide map from a hooked window to the newest hook installed on it. UI thread only.
class CMsgHookMap
{
public:
    // The one map of the process, made on first use.
    static CMsgHookMap& Get();

    // The newest hook of the window, or null.
    CMsgHook* Lookup(wxWindow* window) const;
    // Makes hook the newest hook of the window.
    void SetAt(wxWindow* window, CMsgHook* hook);
    // Forgets the window.
    void RemoveKey(wxWindow* window);
    bool IsEmpty() const { return m_hooks.empty(); }

private:
    CMsgHookMap() = default;

    std::unordered_map<wxWindow*, CMsgHook*> m_hooks;
};

} // namespace Toolbox
