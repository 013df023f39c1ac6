/*
 * Answers a primitive dialog's questions about the borrowed pane by asking the pane for its
 * specimen on every call, so nothing is cached here and a replaced specimen is picked up at the
 * next call.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "editor/ui/panes/CMeshPaneLandmarks.h"

#include "editor/ui/panes/CMeshDataRegistrationWindow.h"
#include "landmarks/CLandmarkData.h"
#include "landmarks/GetMeshDataScale.h"
#include "project/CMeshData.h"

// Null without a specimen and during loading, so callers test the result each time.
CLandmarkData* CMeshPaneLandmarks::GetPaneLandmarks()
{
    CMeshBlend::CMeshData* specimen = m_pane.GetMeshData();
    return specimen != nullptr && !m_pane.IsLoading() ? &specimen->GetLandmarks() : nullptr;
}

bool CMeshPaneLandmarks::HasPaneSource() const
{
    const CMeshBlend::CMeshData* specimen = m_pane.GetMeshData();
    return specimen != nullptr && !m_pane.IsLoading() && specimen->HasStorage();
}

std::string CMeshPaneLandmarks::GetPaneModelName() const
{
    const CMeshBlend::CMeshData* specimen = m_pane.GetMeshData();
    return specimen != nullptr ? specimen->GetName() : std::string();
}

float CMeshPaneLandmarks::GetPaneScale() const
{
    CMeshBlend::CMeshData* specimen = m_pane.GetMeshData();
    // Without a specimen the scale is a neutral 1, so sizes multiplied by it stay unchanged.
    if (specimen == nullptr)
        return 1.0f;
    return GetMeshDataScale(specimen->GetMesh(), specimen->GetLandmarks());
}

void CMeshPaneLandmarks::RepaintPane()
{
    m_pane.Refresh(false);
}
