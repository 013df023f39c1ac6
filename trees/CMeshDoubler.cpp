/*
 * Moves through a ring of mesh entries and transforms one entry in place, using its own centre,
 * scale and corners. NextBuffer sets both the ring position and the state index that readers use.
 * ReleaseBuffers empties meshes only, so points, centres, scales and corners stay.
 */
#include "trees/CMeshDoubler.h"

#include "trees/CLoaderSettings.h"
#include "trees/MeshTransforms.h"

CMeshDoubler::CMeshDoubler()
{
    m_scales.fill(1.0f);
}

void CMeshDoubler::ScaleAboutCentre(int index)
{
    if (!InRing(index))
        return;
    const auto k = static_cast<std::size_t>(index);
    ScaleMeshAndLandmarks(m_meshes[k], m_points[k], m_centres[k], m_scales[k]);
}

void CMeshDoubler::AlignToBasePlane(int index)
{
    if (!InRing(index) || m_settings == nullptr || !m_settings->HasReferenceFrame())
        return;
    const auto k = static_cast<std::size_t>(index);
    AlignMeshToBasePlane(m_meshes[k], m_points[k], m_corners[k], m_settings->GetReferenceFrame());
}

void CMeshDoubler::NextBuffer()
{
    m_current = (m_current + 1) % kRingSize;
    m_state.owner = this;
    m_state.index = m_current;
}

void CMeshDoubler::ReleaseBuffers()
{
    std::lock_guard<std::mutex> guard(m_releaseGuard);
    // With start 3 and current 2, this clears 0, 1 and 3.
    for (int i = 0; i <= m_releaseStart; ++i)
    {
        const int index = i % kRingSize;
        if (index != m_current)
            m_meshes[static_cast<std::size_t>(index)].Clear();
    }
    m_releaseStart = (m_releaseStart + 1) % kRingSize;
}
