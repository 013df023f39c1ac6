/*
 * Turns a position along an edge into a shape by finding the stored steps on either side and
 * blending them. Read holds the mutex throughout and calls Fetch, which serves steps from a
 * two-slot cache or reads them from the blob. The cache knows a step by edge name and number
 * alone, so Clear must be called when a blob's contents change under the same name.
 */
#include "trees/CEdgeShapeReader.h"

#include "trees/TreeInterpolation.h"

#include "project/CBlobInterface.h"
#include "toolbox/CProgressManager.h"

#include <algorithm>
#include <cmath>

namespace
{
bool ReadStep(CMeshBlend::CBlobInterface& blob, int step, CEdgeShapeReader::CShape& shape)
{
    float weight = 0;
    // The order matters: the landmarks and placement are read only once the step has proved to
    // hold a mesh with vertices.
    return blob.ReadMesh(step, -1, shape.mesh, weight) && shape.mesh.GetVertexCount() > 0 &&
           blob.ReadInfo(step, shape.points, shape.centre, shape.scale, shape.corners);
}
} // namespace

void CEdgeShapeReader::Clear()
{
    std::lock_guard<std::mutex> guard(m_guard);
    for (CEntry& entry : m_entries)
        entry = CEntry();
}

// The caller must hold m_guard. The returned pointer leads into the cache and lasts only until its
// slot is replaced.
const CEdgeShapeReader::CEntry* CEdgeShapeReader::Fetch(const std::string& name,
                                                        CMeshBlend::CBlobInterface& blob, int steps, int step,
                                                        int direction)
{
    for (; step >= 0 && step < steps; step += direction)
    {
        for (const CEntry& entry : m_entries)
            if (entry.step == step && entry.name == name)
                return &entry;
        // Read into a local entry first, so a step that cannot be read costs no cached one.
        CEntry fresh;
        if (!ReadStep(blob, step, fresh.shape))
            continue;
        fresh.name = name;
        fresh.step = step;
        CEntry& slot = m_entries[static_cast<std::size_t>(m_next)];
        // Alternates between slots 0 and 1.
        m_next = 1 - m_next;
        slot = std::move(fresh);
        return &slot;
    }
    return nullptr;
}

bool CEdgeShapeReader::Read(const std::string& name, CMeshBlend::CBlobInterface& blob, int steps,
                            float position, CShape& shape)
{
    if (steps < 1)
        return false;
    std::lock_guard<std::mutex> guard(m_guard);
    const float x = std::clamp(position, 0.0f, 1.0f) * float(steps - 1);
    // With 5 steps, position 0.6 gives x = 2.4 and low = 2, so steps 2 and 3 are sought. Position
    // 1 gives the last step, which has no upper neighbour.
    const int low = std::clamp(int(std::floor(x)), 0, steps - 1);
    const CEntry* a = Fetch(name, blob, steps, low, -1);
    // The entry a points at stays while b is fetched: a fetch replaces the other slot.
    if (a != nullptr)
        m_next = int(a - m_entries.data()) == 0 ? 1 : 0;
    const CEntry* b = low + 1 < steps ? Fetch(name, blob, steps, low + 1, +1) : nullptr;
    if (a == nullptr && b == nullptr)
        return false;
    if (a == nullptr || b == nullptr)
    {
        shape = (a != nullptr ? a : b)->shape;
        return true;
    }
    // The divisor is at least 1, since a lies at or below low and b above it. For x = 2.4 between
    // steps 2 and 3, t is 0.4; if step 3 is empty and 4 is used, t is 0.2.
    const float t = (x - float(a->step)) / float(b->step - a->step);
    const CShape& nearer = t < 0.5f ? a->shape : b->shape;
    CShape blended;
    if (!blended.mesh.Interpolate(t, a->shape.mesh, b->shape.mesh))
        blended.mesh = nearer.mesh;
    // The blended vertices need normals and bounds of their own.
    blended.mesh.SetUpdateFlags(CMesh::kUpdateVertexNormals | CMesh::kUpdateBounds);
    blended.mesh.Update(CProgressManager());
    if (!BlendMeshPair(t, a->shape.points, b->shape.points, blended.points))
        blended.points = nearer.points;
    LerpVec3(t, a->shape.centre, b->shape.centre, blended.centre);
    LerpFloat(t, a->shape.scale, b->shape.scale, blended.scale);
    blended.corners = nearer.corners;
    shape = std::move(blended);
    return true;
}
