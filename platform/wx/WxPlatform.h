#pragma once

class wxWindow;

// The wx side of the platform layer: a dispatcher that queues calls into the wx event loop and a
// reporter that shows wx message boxes on the UI thread.
namespace Platform
{

// Installs the wx dispatcher and reporter; call on the UI thread once the wx application object exists.
void InstallWxPlatform();

// Removes them again (before the application object goes away).
void UninstallWxPlatform();

// Makes a window the owner of the message boxes shown while the object lives, as long as that window is
// shown: a box raised by a modeless dialog then stands in front of that dialog and belongs to it, instead
// of the main window. UI thread only; owners nest (the innermost wins).
class CScopedMessageOwner
{
public:
    explicit CScopedMessageOwner(wxWindow* owner);
    ~CScopedMessageOwner();
    CScopedMessageOwner(const CScopedMessageOwner&) = delete;
    CScopedMessageOwner& operator=(const CScopedMessageOwner&) = delete;

private:
    wxWindow* m_previous;
};

} // namespace Platform
