// "&Primitive grouping...": the landmark grouping dialog on the selected model or point set.
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "editor/ui/CDatabaseTreeView.h"

#include "editor/ui/CRegistrationDocument.h"
#include "editor/ui/CRegistrationView.h"
#include "landmarks/CLandmarkReadError.h"
#include "landmarks/ui/CLandmarkGroupingDialog.h"
#include "platform/Reporter.h"
#include "project/CMeshDatabase.h"
#include "project/CModelDatabase.h"
#include "toolbox/ComputePrincipalAxes.h"

#include <vector>

namespace
{
// Reads the item's landmarks, mesh and low-resolution mesh into specimen and computes its principal
// frame. Answers false (after reporting it) when the landmarks could not be read.
bool FillSpecimen(CMeshBlend::CMeshData& specimen)
{
    wxBusyCursor wait;
    bool newerVersion = false;
    const bool read = specimen.ReadLandmarks(newerVersion);
    if (!read)
        Platform::ShowMessage(CLandmarkReadError::GetText(newerVersion, false), {},
                              Platform::MessageButtons::Ok, Platform::MessageIcon::Error);
    specimen.LoadMeshes();
    const CMesh& mesh = specimen.GetMesh();
    std::vector<Toolbox::CPoint<float>> points;
    points.reserve(static_cast<std::size_t>(mesh.GetVertexCount()));
    for (int i = 0; i < mesh.GetVertexCount(); ++i)
        points.push_back(mesh.GetVertex(i));
    ComputePrincipalAxes(points, specimen.centre, specimen.axes[0], specimen.axes[1], specimen.axes[2],
                         specimen.extents);
    return read;
}
} // namespace

void CDatabaseTreeView::RunPrimitiveGrouping()
{
    CRegistrationDocument* document = GetProjectDocument();
    const std::vector<wxTreeItemId> selected = GetSelectedItems();
    if (document == nullptr || m_ownerView == nullptr || selected.size() != 1 ||
        GetItemIdOf(selected.front()) == 0)
        return;
    const int id = GetItemIdOf(selected.front());
    if (!m_ownerView->OnStoreLandmarks("The grouping of primitives"))
        return;
    CModelDatabase& database = document->GetDatabase();
    {
        CLandmarkGroupingDialog dialog(wxGetTopLevelParent(this));
        dialog.GetMeshData().SetStorage(CMeshBlend::CMeshDatabase::Create(id, &database));
        const bool read = FillSpecimen(dialog.GetMeshData());
        // Landmarks that could not be read must never replace the stored ones; a read-only project
        // takes no writes.
        dialog.SetWritable(read && !database.IsReadOnly());
        if (read)
        {
            dialog.Initialize();
            dialog.ShowModal();
        }
    }
    // The dialog has written the groups: the panes read them afresh.
    m_ownerView->OnReloadLandmarks();
}
