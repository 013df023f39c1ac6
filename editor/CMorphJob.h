#pragma once

#include "editor/CAToBMorph.h"
#include "toolbox/CMesh.h"
#include "toolbox/CPoint.h"
#include "toolbox/CSimplePointSet.h"

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

// Pane C's morph of a pair (align, warp, build the red, blue and combined surfaces) as a job that another
// thread can run: it reads only copies of the specimens, taken by Snapshot on the thread that owns them, so
// that the specimens may change or go while it runs. Its result equals what the pane computes in place
// from the same specimens, landmarks and position.
class CMorphJob
{
public:
    // What the job reads of one specimen's mesh.
    struct CSpecimen
    {
        std::vector<Toolbox::CPoint<float>> positions;
        // One per vertex when the mesh is coloured, else empty.
        CMesh::ColorSet colours;
        std::vector<std::array<int, 3>> corners;
        // Half of the mesh's bounding-box size per axis.
        Toolbox::CPoint<float> halfSize;
    };

    struct CInput
    {
        CSpecimen a;
        CSpecimen b;
        // The corresponding points of A and B, index by index (both empty for a pair without landmarks).
        CSimplePointSet landmarksA;
        CSimplePointSet landmarksB;
        // The pair must be aligned first; otherwise morph holds its alignment already.
        bool align = true;
        float t = 0.0f;
        bool noWarp = false;
        // The surfaces' alpha.
        float alpha = 0.8f;
        // The morph state the job starts from and hands back (never null).
        std::unique_ptr<CAToBMorph> morph;
    };

    struct CResult
    {
        std::unique_ptr<CAToBMorph> morph;
        // Align's answer (Ok when the pair was aligned already); the rest is empty unless Ok.
        CAToBMorph::Status aligned = CAToBMorph::Status::Ok;
        CAToBMorph::Status warped = CAToBMorph::Status::Ok;
        // Built with the default update mask and the input's alpha, and updated (bounds, normals, render
        // buffers).
        CMesh red;
        CMesh blue;
        CMesh combined;
        // False when the job stopped early on cancel; nothing else of the result is then meaningful.
        bool complete = false;
    };

    // Copies mesh's positions, colours (when coloured) and triangles; its bounds must be up to date.
    // Empty when a triangle has a corner that is not set: such a mesh is morphed where it lives.
    static std::optional<CSpecimen> Snapshot(const CMesh& mesh);

    // Aligns (when input.align), warps to input.t and builds the three surfaces. Stops between steps once
    // cancel is set. Cost: linear in the vertices and triangles of both specimens.
    static CResult Run(CInput input, const std::atomic<bool>& cancel);
};
