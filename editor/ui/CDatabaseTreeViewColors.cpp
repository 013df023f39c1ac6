// Colour sets from the project tree: choosing the current set of the focused mesh pane and appending the
// colours of pane C's blue surface to specimen A or B.
#include "editor/ui/CDatabaseTreeView.h"

#include "editor/DisplayFlags.h"
#include "editor/ui/CRegistrationDocument.h"
#include "editor/ui/CRegistrationView.h"
#include "editor/ui/panes/CMeshDataRegistrationWindow.h"
#include "editor/ui/panes/CPointSetRegistrationWindow.h"
#include "views/CGetTextDialog.h"
#include "views/CommandIds.h"
#include "platform/Reporter.h"
#include "project/CModelDatabase.h"
#include "project/MeshColorSets.h"
#include "toolbox/EqualNoCase.h"

// Lets the user pick the colour set shown in the focused mesh pane, and copies the colours of pane
// C's blue mesh into a set of specimen A or B. A menu id minus MeshColorFirst is the index of a
// set, both where the set is chosen and where its menu entry is ticked, so the two must count
// alike. For appending, the colours travel as a flat list of bytes to AppendColorSet, which
// changes the mesh in memory first and the project second. FindModelItemOf links the two by
// finding the item that the mesh data refers to.
void CDatabaseTreeView::OnColorSet(wxCommandEvent& event)
{
    CMeshDataRegistrationWindow* pane = m_ownerView ? m_ownerView->GetFocusedMeshPane() : nullptr;
    // A null m_ownerView also gives a null pane, so the test stops before IsBlocked is called
    // through it.
    if (pane == nullptr || pane->GetMeshData() == nullptr || m_ownerView->IsBlocked())
        return;
    pane->GetMeshData()->GetMesh().SetCurrentColorSet(event.GetId() - CommandId::MeshColorFirst);
    pane->Refresh(true);
}

void CDatabaseTreeView::OnUpdateColorSet(wxUpdateUIEvent& event)
{
    CMeshDataRegistrationWindow* pane = m_ownerView ? m_ownerView->GetFocusedMeshPane() : nullptr;
    const bool enabled = pane != nullptr && pane->GetMeshData() != nullptr && !m_ownerView->IsBlocked();
    event.Enable(enabled);
    if (enabled)
        event.Check(pane->GetMeshData()->GetMesh().GetCurrentColorSet() ==
                    event.GetId() - CommandId::MeshColorFirst);
}

void CDatabaseTreeView::OnAppendMeshColor(wxCommandEvent& event)
{
    CRegistrationDocument* document = dynamic_cast<CRegistrationDocument*>(m_document);
    if (document == nullptr || m_ownerView == nullptr ||
        !TreeCommandRules::IsEnabled(event.GetId(), GetCommandState()))
        return;
    const bool toA = event.GetId() == TreeCommandRules::kAppendMeshColorToA;
    CMesh& blue = m_ownerView->GetPaneC()->GetBlueMesh();
    std::vector<unsigned char> colors;
    // Three bytes per vertex: the colour of vertex i starts at 3 * i, which is how AppendColorSet
    // reads it back.
    colors.reserve(static_cast<std::size_t>(blue.GetVertexCount()) * 3);
    for (int i = 0; i < blue.GetVertexCount(); ++i)
    {
        // An uncoloured mesh's colour set holds no colours (zeros): it gives white, as a mesh without sets.
        const std::uint8_t* color =
            blue.GetColorSetCount() > 0 && blue.IsColored() ? blue.GetVertexColor(i) : nullptr;
        for (int c = 0; c < 3; ++c)
            colors.push_back(color ? color[c] : 255);
    }
    CMeshDataRegistrationWindow* pane = toA ? m_ownerView->GetPaneA() : m_ownerView->GetPaneB();
    // False means that a dialog was declined or the mesh refused the sets; display and focus then
    // stay as they were. A failed write to the project still gives true, because the mesh has its
    // new set by then.
    if (AppendColorSet(toA ? document->GetMeshDataA() : document->GetMeshDataB(), colors))
    {
        // The new set is shown at once, and the pane takes the focus: the "Mesh colors" menu and the
        // colour-set buttons offer the sets of the focused pane.
        if ((m_ownerView->GetDisplayFlags() & DisplayFlags::kColor) == 0)
            m_ownerView->ToggleDisplayFlag(DisplayFlags::kColor);
        pane->SetFocus();
    }
    pane->Refresh(true);
}

bool CDatabaseTreeView::AppendColorSet(CMeshBlend::CMeshData& meshData,
                                       const std::vector<unsigned char>& colors)
{
    CGetTextDialog dialog(this);
    dialog.SetPrompt("&Name of color set:");
    dialog.SetCaption("Name Dialog");
    dialog.SetText(wxString::FromUTF8(m_lastColorSetName.empty() ? "unknown" : m_lastColorSetName));
    if (dialog.ShowModal() != wxID_OK)
        return false;
    const std::string name = dialog.GetText().utf8_string();
    // Kept before the overwrite question, so the name is offered again even after that question is
    // declined.
    m_lastColorSetName = name;
    CMesh& mesh = meshData.GetMesh();
    // SetColorSets takes the complete list, so the present sets are copied out, one is changed or
    // added, and all are handed back.
    std::vector<CMesh::ColorSet> sets(static_cast<std::size_t>(mesh.GetColorSetCount()));
    std::vector<std::string> names(sets.size());
    int found = -1;
    for (int k = 0; k < mesh.GetColorSetCount(); ++k)
    {
        mesh.GetColorSet(k, sets[k], names[k]);
        // The first match counts, but the loop runs on because the remaining sets still have to be
        // copied.
        if (found < 0 && EqualNoCase(names[k], name))
            found = k;
    }
    if (found >= 0 && Platform::ShowMessage(
                          "A color set with that name already exists.\r\n\r\nDo you want to overwrite the "
                          "existing color set?",
                          "Already Exists", Platform::MessageButtons::YesNoCancel,
                          Platform::MessageIcon::Question) != Platform::MessageAnswer::Yes)
        return false;
    if (found < 0)
    {
        // A new set starts white with one colour per vertex of this mesh, so vertices the source
        // has no colour for stay white.
        sets.emplace_back(static_cast<std::size_t>(mesh.GetVertexCount()), CMesh::Color{255, 255, 255});
        names.push_back(name);
        found = static_cast<int>(sets.size()) - 1;
    }
    CMesh::ColorSet& target = sets[static_cast<std::size_t>(found)];
    // The two meshes may differ in vertex count. With 9 bytes (3 colours) for 4 vertices, i = 2
    // reads up to index 8, while i = 3 would need index 11 and ends the loop; vertex 3 keeps
    // white, or its former colour in an overwritten set.
    for (std::size_t i = 0; i < target.size() && 3 * i + 2 < colors.size(); ++i)
        target[i] = {colors[3 * i], colors[3 * i + 1], colors[3 * i + 2]};
    if (!mesh.SetColorSets(sets, names))
        return false;
    // The index refers to the list just handed over, so it is set after SetColorSets has accepted
    // that list.
    mesh.SetCurrentColorSet(found);
    if (m_ownerView != nullptr)
        m_ownerView->GetViewWindow()->Refresh(true);
    CModelDatabase* database = GetDatabase();
    const int model = database ? FindModelItemOf(meshData, 0) : 0;
    // Without its model in the project the set stays in memory only.
    if (model != 0 && !MeshColorSets::WriteColorSets(model, *database, mesh))
        Platform::ShowMessage("The color sets could not be stored in the project.\r\n\r\n" +
                                  database->GetLastError(),
                              {}, Platform::MessageButtons::Ok, Platform::MessageIcon::Error);
    return true;
}

int CDatabaseTreeView::FindModelItemOf(const CMeshBlend::CMeshData& meshData, int start) const
{
    const CModelDatabase* database = GetDatabase();
    if (database == nullptr)
        return 0;
    // The start item itself is tried before its descendants. A start of 0 is not added, since 0 is
    // also the answer for "not found".
    std::vector<int> candidates;
    if (start != 0)
        candidates.push_back(start);
    database->GetDescendants(start, candidates);
    for (int id : candidates)
        if (meshData.RefersToItem(id))
            return id;
    return 0;
}
