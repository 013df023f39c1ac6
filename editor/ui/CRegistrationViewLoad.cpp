// The end of a load into pane A or B: the specimen is shown first, pane C's morph of the pair after it.
#include "editor/ui/CRegistrationView.h"

#include "editor/DescribePaneAfterLoad.h"
#include "editor/ui/CViewRetrodeformation.h"
#include "editor/ui/ProjectHints.h"
#include "editor/ui/panes/CMeshDataRegistrationWindow.h"
#include "editor/ui/panes/CPointSetRegistrationWindow.h"
#include "platform/Reporter.h"
#include "platform/wx/ToWxString.h"
#include "project/CMeshData.h"
#include "project/LoadIntoMeshData.h"
#include "toolbox/DescribeMeshDrawing.h"

#include <string>

void CRegistrationView::OnMeshLoaded(bool isA, const std::string& failure, const std::string& readerNote)
{
    CMeshDataRegistrationWindow* pane = isA ? m_paneA : m_paneB;
    if (m_closing || pane == nullptr || pane->GetMeshData() == nullptr)
        return;
    CMeshBlend::CMeshData& meshData = *pane->GetMeshData();
    pane->SetLoading(false);
    pane->ClearHighlight();
    if (!isA && meshData.HasStorage())
        ShowAllPanes();
    pane->SetLandmarksWritable(true);
    const std::string loadedName = meshData.GetName();
    bool failed = false;
    bool newerVersion = false;
    ReadLandmarksAfterLoad(isA, failed, newerVersion);
    const std::string name = failed ? std::string() : loadedName;
    // The pane says why it shows no picture: a failed load (here its landmarks), a mesh that draws nothing.
    const CMeshDrawingReport drawing = DescribeSpecimenDrawing(meshData);
    CLoadResult result;
    result.loaded = failure.empty() && !failed;
    result.landmarkFailure = failed;
    result.newerVersion = newerVersion;
    pane->SetLoadNote(failure.empty() ? DescribePaneAfterLoad(loadedName, result, drawing) : failure);
    meshData.GetLandmarks().SetModelName(name);
    const char* letter = isA ? "A" : "B";
    SetCaption(isA ? 0 : 1, name.empty() ? wxString(letter)
                                         : wxString::Format("%s - %s", letter, Platform::ToWxString(name)));
    PairPanes(!failed);
    pane->SetOpacity(m_opacity);
    pane->SetBounds(pane->ComputeSpecimenBounds());
    UpdateCombinedExtent(isA);
    if (m_paneC != nullptr)
    {
        m_paneC->Reset();
        m_paneC->SetBounds(m_combinedExtent);
    }
    // Open dialogs list the new specimen's primitives: indices chosen from them act on the new landmarks.
    UpdatePrimitiveDialogs();
    pane->SetLoading(false);
    // A load that gave up another's search wait may bring none of its own.
    ShowSearchWait();
    if (wxDocument* document = GetDocument())
    {
        CProjectHint hint(CProjectHint::kProjectChanged);
        document->UpdateAllViews(nullptr, &hint);
    }
    // The pane draws the specimen now. Pane C's morph (both specimens warped, its surfaces rebuilt) follows
    // as an event of its own and runs on a worker.
    pane->Refresh(false);
    pane->Update();
    RequestMorphAtSlider();
    // Last: the warning about a mesh that draws nothing waits for its answer over the panes drawn.
    // What the reader left out of the stored mesh is said in the strip, as a drawing's gaps are.
    CMeshDrawingReport said = drawing;
    if (said.text.empty())
        said.text = readerNote;
    ReportMeshDrawing(isA, said);
    // The project tree's Retrodeform on a specimen that was not in a pane waits for this load.
    if (m_retrodeformation)
        m_retrodeformation->OnPaneLoaded(isA);
}

CMeshDrawingReport CRegistrationView::DescribeSpecimenDrawing(const CMeshBlend::CMeshData& meshData)
{
    // A point set has no mesh by design, and a model that could not be read has said so already.
    const CMesh& mesh = meshData.GetMesh();
    return meshData.HasStorage() && mesh.GetVertexCount() > 0 ? DescribeMeshDrawing(mesh, meshData.GetName())
                                                              : CMeshDrawingReport();
}

void CRegistrationView::ReportMeshDrawing(bool isA, const CMeshDrawingReport& report)
{
    std::string& shown = m_meshDrawingTexts[isA ? 0 : 1];
    if (!report.text.empty())
        ShowStatusText(report.text);
    else if (!shown.empty() && GetStatusText() == shown)
        ShowStatusText("");
    shown = report.text;
    if (report.drawsNothing)
    {
        Platform::CMessage message;
        message.text = report.text;
        message.icon = Platform::MessageIcon::Warning;
        ShowHoldingCancel(message);
    }
}

void CRegistrationView::RequestMorphAtSlider(EMorphFollow why)
{
    m_morphRequestQuiet = m_morphRequestQuiet && why != EMorphFollow::Load;
    m_morphRequestCatchUp = m_morphRequestCatchUp && why == EMorphFollow::CatchUp;
    if (m_morphRequested)
        return;
    m_morphRequested = true;
    // Queued on the view: a view that is destroyed first takes the call with it.
    CallAfter(
        [this]()
        {
            m_morphRequested = false;
            const bool quiet = m_morphRequestQuiet;
            const bool catchUp = m_morphRequestCatchUp;
            m_morphRequestQuiet = true;
            m_morphRequestCatchUp = true;
            // A load still running fills its specimen on a worker; its end asks for the morph again.
            // A specimen whose search is still built has its end ask again: the morph samples the
            // paired curves and patches on the surfaces.
            if (m_closing || (m_paneA != nullptr && (m_paneA->IsLoading() || m_paneA->IsSearchPending())) ||
                (m_paneB != nullptr && (m_paneB->IsLoading() || m_paneB->IsSearchPending())))
                return;
            if (m_paneA == nullptr || m_paneB == nullptr || m_paneC == nullptr || m_busy || !m_morphSlider)
                return;
            // A large pair takes seconds to warp: the worker does it while the panes stay live.
            ComputeMorph(m_morphSlider->GetValue(), quiet, catchUp, true);
        });
}

int CRegistrationView::BeginSearchWait(bool isA)
{
    CMeshDataRegistrationWindow* pane = isA ? m_paneA : m_paneB;
    if (m_closing || pane == nullptr)
        return 0;
    const int ticket = pane->BeginSearchWait();
    ShowSearchWait();
    return ticket;
}

void CRegistrationView::OnSearchReady(bool isA, int ticket, CDeferredMeshSearch& search)
{
    CMeshDataRegistrationWindow* pane = isA ? m_paneA : m_paneB;
    if (m_closing || pane == nullptr || !pane->TakeSearch(ticket, search))
        return;
    ShowSearchWait();
    RequestMorphAtSlider();
    // Picking is ready: a Retrodeform waiting for this pane's specimen goes on.
    if (m_retrodeformation)
        m_retrodeformation->OnPaneLoaded(isA);
}

void CRegistrationView::EndSearchWait(bool isA)
{
    CMeshDataRegistrationWindow* pane = isA ? m_paneA : m_paneB;
    if (pane != nullptr)
        pane->EndSearchWait();
    ShowSearchWait();
}

void CRegistrationView::ShowSearchWait()
{
    const bool a = m_paneA != nullptr && m_paneA->IsSearchPending();
    const bool b = m_paneB != nullptr && m_paneB->IsSearchPending();
    const std::string text = a && b ? "Preparing picking in panes A and B..."
                             : a    ? "Preparing picking in pane A..."
                             : b    ? "Preparing picking in pane B..."
                                    : std::string();
    // A text set anew lays the strip out again: only a change is shown.
    const std::string shown = GetStatusText();
    if (!text.empty() && shown != text)
        ShowStatusText(text);
    else if (text.empty() && !m_searchWaitText.empty() && shown == m_searchWaitText)
        ShowStatusText(m_newsAfterSearchWait);
    if (text.empty())
        m_newsAfterSearchWait.clear();
    m_searchWaitText = text;
}

void CRegistrationView::ShowPaneNews(const std::string& text)
{
    ShowStatusText(text);
    m_newsAfterSearchWait = text;
}
