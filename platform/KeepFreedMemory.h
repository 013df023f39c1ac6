#pragma once

namespace Platform
{

// Makes the C library keep memory the program frees for its own later allocations (blocks of any size,
// and up to 512 MiB of free heap) instead of handing it back to the system at once. Loading a mesh
// allocates and frees tens of megabytes; memory handed back must be faulted in and zeroed again by the
// next load, which costs more than the load's own work for meshes of a few hundred thousand triangles.
// Call once at start-up, before other threads run. Does nothing where the C library has no such setting.
void KeepFreedMemory();

} // namespace Platform
