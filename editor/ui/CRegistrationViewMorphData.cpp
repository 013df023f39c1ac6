// The project view's "&Pre-compute TPS data...": the morph of the pair in panes A and B stored in the
// project for later slider steps.
#include "editor/ui/CRegistrationView.h"

#include "editor/ui/CRegistrationDocument.h"
#include "editor/ui/ProjectHints.h"
#include "editor/ui/panes/CMeshDataRegistrationWindow.h"
#include "editor/ui/panes/CPointSetRegistrationWindow.h"
#include "views/CApplicationServices.h"
#include "views/CApplicationSettings.h"
#include "project/CMeshData.h"
#include "toolbox/CProgressManager.h"

#include <wx/slider.h>

#include <filesystem>

namespace
{
// Tells whether a pane can supply one side of the morph: its loading is over and its mesh has
// storage and at least one vertex. The null tests come first, so a missing pane or mesh data gives
// false. Both handlers below rely on it for panes A and B.
bool HoldsStoredSpecimen(const CMeshDataRegistrationWindow* pane)
{
    return pane != nullptr && !pane->IsLoading() && pane->GetMeshData() != nullptr &&
           pane->GetMeshData()->HasStorage() && pane->GetMeshData()->GetMesh().GetVertexCount() > 0;
}
} // namespace

CModelDatabase* CRegistrationView::GetProjectDatabase() const
{
    CRegistrationDocument* document = GetRegistrationDocument();
    return document != nullptr ? &document->GetDatabase() : nullptr;
}

void CRegistrationView::OnUpdatePrecomputeTpsData(wxUpdateUIEvent& event)
{
    // The morph is stored in the project: a project open for reading only cannot take it.
    const CModelDatabase* database = GetProjectDatabase();
    // GetProjectDatabase returns null for a view without a project document, so that test must
    // precede IsOpenForUpdate.
    event.Enable(!IsBlocked() && m_paneC != nullptr && HoldsStoredSpecimen(m_paneA) &&
                 HoldsStoredSpecimen(m_paneB) && database != nullptr && database->IsOpenForUpdate());
}

void CRegistrationView::OnPrecomputeTpsData(wxCommandEvent& /*event*/)
{
    if (IsBlocked() || m_paneC == nullptr || !HoldsStoredSpecimen(m_paneA) || !HoldsStoredSpecimen(m_paneB))
        return;
    // The slider counts in hundredths: position 35 gives t = 0.35. Without a slider, t is 0.
    const float t = m_morphSlider ? static_cast<float>(m_morphSlider->GetValue()) / 100.0f : 0.0f;
    const std::filesystem::path project =
        GetDocument() != nullptr ? std::filesystem::path(GetDocument()->GetFilename().utf8_string())
                                 : std::filesystem::path();
    const auto* app = CApplicationServices::Get();
    // Without application services, sliding is off and duplicates are allowed.
    const bool slide = app != nullptr && app->GetSettings().Get().useTpsSliding;
    const bool allowDuplicates = app == nullptr || app->GetSettings().Get().allowDuplicates;
    CProgressManager progress;
    InitProgressManager(progress);
    m_busy = true;
    // The pane gets the project's folder, not its file: /work/skull.tess is passed as /work, and a
    // view without a document passes an empty path.
    m_paneC->PrecomputeMorph(*m_paneA, *m_paneB, t, project.parent_path().string(), GetProjectDatabase(),
                             progress, slide, allowDuplicates);
    m_busy = false;
    if (wxDocument* document = GetDocument())
    {
        // The hint goes out whatever the morph's outcome, and the null sender means that this view
        // is updated as well.
        CProjectHint hint(CProjectHint::kProjectChanged);
        document->UpdateAllViews(nullptr, &hint);
    }
}
