// The project view's private messages and update hints.
#include "editor/ui/CRegistrationView.h"

#include "editor/DescribeLandmarkConflict.h"
#include "editor/DescribeLostPairings.h"
#include "editor/ui/CRegistrationDocument.h"
#include "editor/ui/ForgetDroppedTreeShapes.h"
#include "editor/ui/ProjectHints.h"
#include "editor/ui/panes/CMeshDataRegistrationWindow.h"
#include "editor/ui/panes/CPointSetRegistrationWindow.h"
#include "landmarks/CLandmarkReadError.h"
#include "landmarks/CLandmarkData.h"
#include "landmarks/ClearActiveCorrespondences.h"
#include "landmarks/PairLandmarkSets.h"
#include "platform/Reporter.h"
#include "editor/ui/CDatabaseTreeView.h"

#include <algorithm>

namespace
{
// Shows the landmark read error through view; with askToDelete the delete question when it can be offered.
// Answers true only for Yes.
bool ReportLandmarkReadError(CQuorlCommonView& view, bool newerVersion, bool askToDelete)
{
    const bool ask = askToDelete && CLandmarkReadError::CanOfferDeletion(newerVersion);
    Platform::CMessage message;
    message.text = CLandmarkReadError::GetText(newerVersion, ask);
    message.buttons = ask ? Platform::MessageButtons::YesNoCancel : Platform::MessageButtons::Ok;
    message.icon = Platform::MessageIcon::Error;
    // Yes wipes the stored landmarks at the next save: Return must not.
    message.defaultNo = ask;
    const Platform::MessageAnswer answer = view.ShowHoldingCancel(message);
    return ask && answer == Platform::MessageAnswer::Yes;
}

bool BothNamed(CMeshBlend::CMeshData& a, CMeshBlend::CMeshData& b)
{
    return !a.GetLandmarks().GetModelName().empty() && !b.GetLandmarks().GetModelName().empty();
}
} // namespace

void CRegistrationView::ReadLandmarksAfterLoad(bool isA, bool& failed, bool& newerVersion)
{
    CMeshDataRegistrationWindow* pane = isA ? m_paneA : m_paneB;
    CMeshBlend::CMeshData& meshData = *pane->GetMeshData();
    failed = false;
    newerVersion = false;
    if (!meshData.HasStorage())
        return;
    if (pane->ReadPaneLandmarks(newerVersion))
        return;
    const bool deleteAgreed = ReportLandmarkReadError(*this, newerVersion, true);
    // Yes: the damaged stream may be replaced by the (empty) set. Otherwise it is never written over.
    pane->SetLandmarksWritable(deleteAgreed);
    if (!deleteAgreed && !isA)
    {
        failed = true;
        meshData.Clear();
    }
}

void CRegistrationView::UpdateCombinedExtent(bool isA)
{
    CMeshDataRegistrationWindow* pane = isA ? m_paneA : m_paneB;
    CMeshDataRegistrationWindow* other = isA ? m_paneB : m_paneA;
    m_combinedExtent = pane->GetBounds();
    if (other != nullptr && other->GetMeshData() != nullptr && other->GetMeshData()->HasStorage())
    {
        const auto& bounds = other->GetBounds();
        for (int axis = 0; axis < 3; ++axis)
        {
            m_combinedExtent[2 * axis] = std::min(m_combinedExtent[2 * axis], bounds[2 * axis]);
            m_combinedExtent[2 * axis + 1] = std::max(m_combinedExtent[2 * axis + 1], bounds[2 * axis + 1]);
        }
    }
}

void CRegistrationView::PairPanes(bool allowed)
{
    if (m_paneA == nullptr || m_paneB == nullptr || m_paneA->GetMeshData() == nullptr ||
        m_paneB->GetMeshData() == nullptr)
        return;
    CMeshBlend::CMeshData& a = *m_paneA->GetMeshData();
    CMeshBlend::CMeshData& b = *m_paneB->GetMeshData();
    if (allowed && BothNamed(a, b))
        PairLandmarkSets(a.GetLandmarks(), b.GetLandmarks(), nullptr, nullptr);
    else
        ClearActiveCorrespondences(a.GetLandmarks(), b.GetLandmarks());
}

std::vector<CKeptPaneLandmarks> CRegistrationView::OnReloadLandmarks(
    const std::string& task, const std::function<bool(const std::vector<CKeptPaneLandmarks>&)>& settle,
    const CJoinedPanes& joined)
{
    bool changed = false;
    std::vector<CKeptPaneLandmarks> kept;
    // The landmarks a pane held before No took the stored ones in their place.
    std::vector<std::pair<CMeshDataRegistrationWindow*, CLandmarkData>> answeredNo;
    m_lostPairingWords.clear();
    for (CMeshDataRegistrationWindow* pane : {m_paneA, m_paneB})
    {
        if (pane == nullptr || pane->GetMeshData() == nullptr || pane->IsLoading())
            continue;
        bool newerVersion = false;
        CMeshBlend::CMeshData::Reload outcome = CMeshBlend::CMeshData::Reload::kUnchanged;
        if (!pane->ReloadPaneLandmarks(newerVersion, outcome))
            ReportLandmarkReadError(*this, newerVersion, false);
        const std::string letter = pane == m_paneA ? "A" : "B";
        const auto receivedWhat = joined.find(letter);
        const bool received = receivedWhat != joined.end();
        bool keptOverTask = false;
        const CLandmarkData held = outcome == CMeshBlend::CMeshData::Reload::kConflict
                                       ? pane->GetMeshData()->GetLandmarks()
                                       : CLandmarkData();
        const bool took = KeepOrTakeReloaded(
            *pane, outcome, task, {false, received, received && receivedWhat->second}, keptOverTask);
        changed = took || changed;
        if (took && outcome == CMeshBlend::CMeshData::Reload::kConflict)
            answeredNo.emplace_back(pane, held);
        if (keptOverTask)
        {
            kept.push_back({letter, pane->GetMeshData(), received, received && receivedWhat->second});
            // What the pane received was added to its landmarks after the dialogs last read them.
            changed = changed || received;
        }
    }
    if (settle)
        changed = settle(kept) || changed;
    // Said once the other pane was settled: a pairing its kept landmarks hold is held here again.
    for (const auto& [pane, held] : answeredNo)
        if (pane->GetMeshData() != nullptr)
            m_lostPairingWords +=
                DescribeLostPairings(pane == m_paneA ? "A" : "B", pane->GetMeshData()->GetName(), task,
                                     FindLostPairings(held, pane->GetMeshData()->GetLandmarks()));
    // Landmarks read afresh have no active correspondence: the pair is paired again, as after a load, and
    // pane C and the dialogs follow.
    if (!changed || m_paneA == nullptr || m_paneB == nullptr || m_paneA->IsLoading() || m_paneB->IsLoading())
        return kept;
    PairPanes(true);
    OnLandmarksChanged();
    return kept;
}

bool CRegistrationView::KeepOrTakeReloaded(CMeshDataRegistrationWindow& pane,
                                           CMeshBlend::CMeshData::Reload outcome, const std::string& task,
                                           CLandmarkConflict received, bool& keptOverTask)
{
    keptOverTask = false;
    using Reload = CMeshBlend::CMeshData::Reload;
    const char* letter = &pane == m_paneA ? "A" : "B";
    if (outcome == Reload::kConflict)
    {
        // Both are the user's work: the pane's changes and what the task made. Return keeps the pane's.
        CMeshBlend::CMeshData& meshData = *pane.GetMeshData();
        Platform::CMessage question;
        received.pairingsOnly = meshData.IsConflictInPairingsOnly();
        question.text = DescribeLandmarkConflict(letter, meshData.GetName(), task, received);
        question.buttons = Platform::MessageButtons::YesNo;
        question.icon = Platform::MessageIcon::Question;
        const Platform::MessageAnswer answer = ShowHoldingCancel(question);
        RaisePrimitiveDialogs();
        if (answer != Platform::MessageAnswer::Yes)
        {
            bool newerVersion = false;
            if (!meshData.TakeStoredLandmarks(newerVersion))
                ReportLandmarkReadError(*this, newerVersion, false);
            return true;
        }
    }
    // Edits made while the task ran are stored now, as the task's start stored those made before it.
    if (outcome == Reload::kConflict || outcome == Reload::kKeptEdits)
    {
        const bool written = pane.WritePaneLandmarks();
        if (!written)
            ReportWriteFailure(letter);
        keptOverTask = written && outcome == Reload::kConflict;
    }
    return outcome == Reload::kTaken;
}

void CRegistrationView::OnLandmarksChanged()
{
    CProjectHint hint(CProjectHint::kLandmarksChanged);
    GetDocument()->UpdateAllViews(nullptr, &hint);
}

void CRegistrationView::OnSetEditMode(int mode)
{
    CProjectHint hint(CProjectHint::kSetEditMode, mode);
    GetDocument()->UpdateAllViews(nullptr, &hint);
}

void CRegistrationView::OnPrimitivesChanged()
{
    CProjectHint hint(CProjectHint::kPrimitivesChanged);
    GetDocument()->UpdateAllViews(nullptr, &hint);
}

void CRegistrationView::OnTreeRedraw()
{
    // A shape of the tree was loaded: pane C shows it, captioned with its place on the tree.
    if (m_paneC != nullptr)
        m_paneC->ShowTreeShape();
}

void CRegistrationView::OnTreeExtent(const float* extent)
{
    if (m_paneC != nullptr)
        m_paneC->SetTreeExtent(extent);
}

void CRegistrationView::OnTreeNodeClicked()
{
    if (m_paneC != nullptr)
        m_paneC->OnTreeNodeClicked();
}

void CRegistrationView::OnInitialUpdate()
{
    CQuorlCommonView::OnInitialUpdate();
    if (CDatabaseTreeView* tree = GetTreeView())
        tree->RefreshTree();
}

void CRegistrationView::OnUpdate(wxView* sender, wxObject* hint)
{
    CQuorlCommonView::OnUpdate(sender, hint);
    switch (CProjectHint::KindOf(hint))
    {
    case CProjectHint::kSetEditMode:
        SelectTool(static_cast<const CProjectHint*>(hint)->GetValue());
        break;
    case CProjectHint::kLandmarksChanged:
        FollowPairInPaneC();
        break;
    case CProjectHint::kPrimitivesChanged:
    {
        CMeshBlend::CMeshData* a = m_paneA ? m_paneA->GetMeshData() : nullptr;
        CMeshBlend::CMeshData* b = m_paneB ? m_paneB->GetMeshData() : nullptr;
        if (a != nullptr && b != nullptr && BothNamed(*a, *b))
            PairLandmarkSets(a->GetLandmarks(), b->GetLandmarks(), nullptr, nullptr);
        FollowPairInPaneC();
        break;
    }
    case CProjectHint::kProjectChanged:
        if (CDatabaseTreeView* tree = GetTreeView())
            tree->RefreshTree();
        RefreshShownTreeModels(this);
        break;
    default:
        break;
    }
    RefreshPrimitiveDialogs(CProjectHint::KindOf(hint));
    // A project that cannot be written offers no landmark editing.
    const CRegistrationDocument* document = GetRegistrationDocument();
    const bool readOnly = document != nullptr && document->IsReadOnly();
    const bool redraw = RedrawsOnUpdate(hint);
    for (CRegistrationWindow* pane : GetLivePanes())
    {
        if (!redraw && pane->IsReadOnly() == readOnly)
            continue;
        pane->SetReadOnly(readOnly);
        pane->Refresh(false);
    }
}

bool CRegistrationView::RedrawsOnUpdate(wxObject* hint) const
{
    // A changed project tree changes nothing the panes draw; whatever else changed with it (a specimen
    // loaded, a pane emptied) redraws its own pane.
    return CProjectHint::KindOf(hint) != CProjectHint::kProjectChanged;
}
