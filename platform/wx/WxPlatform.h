#pragma once

// The wx side of the platform layer: a dispatcher that queues calls into the wx event loop and a
// reporter that shows wx message boxes on the UI thread.
namespace Platform
{

// Installs the wx dispatcher and reporter; call on the UI thread once the wx application object exists.
void InstallWxPlatform();

// Removes them again (before the application object goes away).
void UninstallWxPlatform();

} // namespace Platform
