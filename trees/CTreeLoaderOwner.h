#pragma once

class CLoaderSettings;

// What a tree loader needs of the window that owns it. The window implements it on the user-interface
// thread; the loader's workers call only NotifyRedraw.
class CTreeLoaderOwner
{
public:
    virtual ~CTreeLoaderOwner() = default;
    // A worker finished a shape: the window is asked to repaint. Safe from any thread; it must not wait
    // for the user-interface thread (the call is posted and dropped once the window is gone).
    virtual void NotifyRedraw() = 0;
    // The settings the mesh loaders read (reference frame and switches); owned by the window.
    virtual CLoaderSettings* GetLoaderSettings() = 0;
};
