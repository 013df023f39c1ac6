#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

class CMesh;

// The coarse levels of detail of large meshes (at least CSizes::minTriangles drawn triangles): a decimated
// copy of each, which a view draws in the mesh's place while the user turns, zooms or pans it (see
// CMeshBufferCache::SetMoving), so that the frames of a moving view are cheap. One level per mesh (by its
// render serial) and version (its render indices, current colour set and coloured flag), built in three
// steps: the first request has a worker allocate room for a copy of the mesh, a later request (the next
// frame of the mesh) copies the mesh into it, and a worker decimates the copy towards the target size.
// Until the level is ready the caller draws the full mesh. A mesh that goes away drops its level
// (Release). Picking, landmarks and every other use of the mesh never see the level. Process-wide; Find
// runs on the thread that owns the meshes (the UI thread).
class CMeshDetailLevels
{
public:
    struct CSizes
    {
        // Meshes with fewer drawn triangles are drawn whole: a frame of them is already cheap.
        int minTriangles = 1'000'000;
        // The triangle count the decimation aims at.
        int targetTriangles = 250'000;
    };

    // Replaces the sizes (tests and benchmarks; the program keeps the defaults). Levels already built stay
    // until their mesh changes.
    static void SetSizes(const CSizes& sizes);
    static CSizes GetSizes();

    // Switches the levels on or off (the application's setting; on at start). Off: Find answers null and
    // starts nothing; levels already built are dropped.
    static void SetEnabled(bool enabled);
    static bool IsEnabled();

    // The coarse level of mesh's current version, null while there is none ready (and always for a mesh
    // below the minimum size or with the levels off). Takes the build its next step when no worker of that
    // mesh runs: the copy step copies the mesh's positions, current colours and drawn triangles here into
    // memory the worker has touched (about ten milliseconds for 4 million triangles); everything else runs
    // on workers. The mesh's render buffers must be current (call after its update). The answer stays
    // valid while the caller holds it, even when a newer level replaces it; it is drawn only on the
    // calling thread.
    static std::shared_ptr<CMesh> Find(const CMesh& mesh);

    // Forgets the level of the mesh with this render serial and stops its build. Any thread.
    static void Release(std::uint64_t serial);

    // Waits until no worker runs, at most timeout (a build also waits for its copy step, the next Find).
    // Returns whether none runs. For tests and benchmarks.
    static bool WaitForBuilds(std::chrono::milliseconds timeout);
};
