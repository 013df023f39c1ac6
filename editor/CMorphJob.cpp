/*
 * Copies specimens into plain arrays and later turns those copies into the three morph surfaces.
 * Snapshot runs first, on the live mesh; Run then owns its input, rebuilds both meshes, aligns
 * them if asked, warps, and fills and updates the surfaces. The cancel flag is polled between
 * these steps, so a step that has begun runs to its end.
 */
#include "editor/CMorphJob.h"

#include "editor/FillMorphMeshes.h"
#include "toolbox/CMeshPointSet.h"
#include "toolbox/CProgressManager.h"

#include <utility>

namespace
{
// The specimen as a mesh of its own (positions, colours and triangles; nothing derived).
CMesh Rebuild(CMorphJob::CSpecimen& specimen)
{
    // Positions and colours are handed over with std::move, so they must not be read from the
    // specimen afterwards; halfSize stays usable and Run needs it for the alignment.
    CMesh mesh;
    if (!specimen.positions.empty())
        mesh.AssignGeometry(std::move(specimen.positions), std::move(specimen.colours), specimen.corners);
    return mesh;
}
} // namespace

std::optional<CMorphJob::CSpecimen> CMorphJob::Snapshot(const CMesh& mesh)
{
    CSpecimen specimen;
    const int vertexCount = mesh.GetVertexCount();
    specimen.positions.reserve(static_cast<std::size_t>(vertexCount));
    for (int i = 0; i < vertexCount; ++i)
        specimen.positions.push_back(mesh.GetVertex(i));
    if (mesh.IsColored())
    {
        specimen.colours.reserve(static_cast<std::size_t>(vertexCount));
        for (int i = 0; i < vertexCount; ++i)
        {
            const std::uint8_t* colour = mesh.GetVertexColor(i);
            specimen.colours.push_back({colour[0], colour[1], colour[2]});
        }
    }
    specimen.corners.reserve(static_cast<std::size_t>(mesh.GetTriangleCount()));
    for (int i = 0; i < mesh.GetTriangleCount(); ++i)
    {
        // Tested before the corners are read. One triangle with an unset corner rejects the whole
        // snapshot, not just that triangle.
        if (!mesh.IsTriangleSet(i))
            return std::nullopt;
        const TRI& triangle = mesh.GetTriangle(i);
        specimen.corners.push_back({triangle.GetVertex(0), triangle.GetVertex(1), triangle.GetVertex(2)});
    }
    const Toolbox::CBoundingBox& box = mesh.GetBounds();
    // A box from -3 to 5 in x gives a half size of 4.
    specimen.halfSize =
        Toolbox::CPoint<float>((box.GetMaxX() - box.GetMinX()) / 2, (box.GetMaxY() - box.GetMinY()) / 2,
                               (box.GetMaxZ() - box.GetMinZ()) / 2);
    return specimen;
}

CMorphJob::CResult CMorphJob::Run(CInput input, const std::atomic<bool>& cancel)
{
    CResult result;
    // Moved first, so the morph state goes back to the caller on each return path, cancelled ones
    // included.
    result.morph = std::move(input.morph);
    CMesh a = Rebuild(input.a);
    CMesh b = Rebuild(input.b);
    if (cancel)
        return result;
    if (input.align)
    {
        const CMeshPointSet verticesA(a);
        const CMeshPointSet verticesB(b);
        result.aligned = result.morph->Align(verticesA, verticesB, input.landmarksA, input.landmarksB,
                                            input.a.halfSize, input.b.halfSize);
        if (result.aligned != CAToBMorph::Status::Ok)
        {
            // A failed alignment is an answer, not an interruption: the result counts as complete,
            // and the status tells the caller why the surfaces are empty.
            result.complete = true;
            return result;
        }
    }
    if (cancel)
        return result;
    CSimplePointSet pointsA;
    CSimplePointSet pointsB;
    // The status is only recorded; the surfaces are filled whatever it says, so the caller has to
    // look at it.
    result.warped = result.morph->Warp(input.t, input.noWarp, pointsA, pointsB);
    if (cancel)
        return result;
    FillMorphMeshes(a, b, pointsA, pointsB, result.red, result.blue, result.combined);
    // Updated here (normals, bounds, render buffers), the surfaces cost their first frame nothing more.
    for (CMesh* mesh : {&result.red, &result.blue, &result.combined})
    {
        if (cancel)
            return result;
        mesh->SetAlpha(input.alpha);
        mesh->Update(CProgressManager());
    }
    // Cancel is not polled after the last update, so a request arriving during it still yields a
    // complete result.
    result.complete = true;
    return result;
}
