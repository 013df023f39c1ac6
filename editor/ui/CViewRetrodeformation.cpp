#include "editor/ui/CViewRetrodeformation.h"

#include "editor/MidlineMiddleVertex.h"
#include "editor/RetrodeformationWords.h"
#include "editor/ui/CRegistrationView.h"
#include "editor/ui/panes/CMeshDataRegistrationWindow.h"
#include "editor/ui/panes/CPointSetRegistrationWindow.h"
#include "views/CApplicationServices.h"
#include "views/CApplicationSettings.h"
#include "views/CViewTaskProgress.h"
#include "morphometrics/CRetrodeformationRequest.h"
#include "morphometrics/MakeRetrodeformationRequest.h"
#include "morphometrics/RetrodeformBySimplexSearch.h"
#include "morphometrics/RunRetrodeformation.h"
#include "platform/Reporter.h"
#include "platform/UiThread.h"
#include "project/CMeshData.h"
#include "project/CMeshDatabase.h"

#include <wx/utils.h>

#include <utility>

namespace
{
// A run's progress: shown in the view's strip; answers false (stop) once the strip's Cancel was pressed or
// the project is closing.
struct CRunProgress
{
    std::unique_ptr<CViewTaskProgress> strip; // counts Cancel from the start: no press is lost
    std::shared_ptr<std::atomic<bool>> alive;

    static bool OnProgress(int step, int total, void* userData)
    {
        auto* run = static_cast<CRunProgress*>(userData);
        if (!*run->alive)
            return false;
        return run->strip->Report(step, total);
    }
};

std::array<std::int32_t, 10> ToRequestBounds(const CRetroBounds& bounds)
{
    std::array<std::int32_t, 10> values{};
    for (std::size_t v = 0; v < bounds.size(); ++v)
    {
        values[2 * v] = bounds[v].minimum;
        values[2 * v + 1] = bounds[v].maximum;
    }
    return values;
}
} // namespace

CViewRetrodeformation::CViewRetrodeformation(CRegistrationView& view)
    : m_view(view), m_alive(std::make_shared<std::atomic<bool>>(true))
{
}

CViewRetrodeformation::~CViewRetrodeformation()
{
    CancelAndWait();
}

CApplicationSettings& CViewRetrodeformation::Settings() const
{
    if (auto* app = CApplicationServices::Get())
        return app->GetSettings();
    // Without the application (a view made on its own) the bounds live as long as the program, unstored.
    static CApplicationSettings detached;
    return detached;
}

CMeshDataRegistrationWindow* CViewRetrodeformation::StoredPane(bool paneA) const
{
    CMeshDataRegistrationWindow* pane = paneA ? m_view.GetPaneA() : m_view.GetPaneB();
    if (pane == nullptr || pane->GetMeshData() == nullptr || !pane->GetMeshData()->HasStorage())
        return nullptr;
    return pane;
}

bool CViewRetrodeformation::IsAvailable() const
{
    return !m_view.IsBlocked() && !m_view.IsClosing() &&
           (StoredPane(true) != nullptr || StoredPane(false) != nullptr);
}

bool CViewRetrodeformation::IsDialogShown() const
{
    return m_dialog && m_dialog->IsShown();
}

void CViewRetrodeformation::Toggle()
{
    if (!IsAvailable())
        return;
    if (m_dialog && m_dialog->IsShown())
    {
        // What the dialog highlighted in panes A and B goes with it.
        for (CMeshDataRegistrationWindow* pane : {m_view.GetPaneA(), m_view.GetPaneB()})
            if (pane != nullptr)
                pane->ClearHighlight();
        m_dialog->Hide();
        return;
    }
    ShowDialog(StoredPane(true) != nullptr);
}

void CViewRetrodeformation::ShowDialog(bool paneA)
{
    if (!m_dialog)
    {
        CRetroDeformationPairsDialog::COwner owner;
        owner.setHighlights = [this](bool paneA, const std::vector<int>& dimensions)
        { SetChosenDimensions(paneA, dimensions); };
        owner.start = [this](int method) { Start(method); };
        m_dialog = new CRetroDeformationPairsDialog(m_view.GetFrame(), Settings(), std::move(owner));
    }
    auto paneOf = [this](bool paneA) -> std::optional<CRetroPairsDialogState::CPane>
    {
        const CMeshDataRegistrationWindow* pane = StoredPane(paneA);
        if (pane == nullptr)
            return std::nullopt;
        return CRetroPairsDialogState::CPane{&pane->GetMeshData()->GetLandmarks(),
                                             pane->GetMeshData()->GetName()};
    };
    m_dialog->SetPanes(paneOf(true), paneOf(false));
    m_dialog->Show();
    m_dialog->UpdateControls();
    if (!paneA)
        m_dialog->ChoosePane(false);
    m_dialog->Raise();
}

int CViewRetrodeformation::ItemOfPane(bool paneA) const
{
    const CMeshDataRegistrationWindow* pane = StoredPane(paneA);
    const auto* storage =
        pane != nullptr ? dynamic_cast<const CMeshBlend::CMeshDatabase*>(pane->GetMeshData()->GetStorage())
                        : nullptr;
    return storage != nullptr ? storage->GetItemId() : 0;
}

bool CViewRetrodeformation::ShowForItem(int item)
{
    m_waitedItem = 0;
    for (const bool paneA : {true, false})
        if (item != 0 && ItemOfPane(paneA) == item)
        {
            if (!m_view.IsBlocked() && !m_view.IsClosing())
                ShowDialog(paneA);
            return true;
        }
    m_waitedItem = item;
    return false;
}

void CViewRetrodeformation::OnPaneLoaded(bool paneA)
{
    // Picking over the new specimen may still be prepared: the wait goes on until it is ready.
    if (!paneA || m_waitedItem == 0 || m_view.IsBlocked())
        return;
    const int waited = std::exchange(m_waitedItem, 0);
    if (ItemOfPane(true) == waited && !m_view.IsClosing())
        ShowDialog(true);
}

const std::vector<int>& CViewRetrodeformation::GetChosenDimensions(bool paneA) const
{
    static const std::vector<int> none;
    const CMeshDataRegistrationWindow* pane = paneA ? m_view.GetPaneA() : m_view.GetPaneB();
    return pane != nullptr ? pane->GetHighlight().highlightedDimensions : none;
}

void CViewRetrodeformation::SetChosenDimensions(bool paneA, const std::vector<int>& dimensions)
{
    if (CMeshDataRegistrationWindow* pane = paneA ? m_view.GetPaneA() : m_view.GetPaneB())
    {
        pane->SetHighlightedDimensions(dimensions);
        pane->Update();
    }
}

bool CViewRetrodeformation::Start(int method)
{
    if (m_running || m_view.IsBlocked() || m_view.IsClosing())
        return false;
    // The project holds what the panes show before the run, as for every project task; a failed store
    // stops it (the panes keep their edits).
    if (!m_view.OnStoreLandmarks("The retrodeformation"))
        return false;
    wxBusyCursor wait;
    // What each pane offers: its landmarks, its chosen dimensions and the middle vertex of the midline
    // surface they span, taken before the choice is cleared.
    auto paneOf = [this](bool paneA)
    {
        CRetrodeformationPane pane;
        const CMeshDataRegistrationWindow* window = StoredPane(paneA);
        if (window == nullptr)
            return pane;
        const CMeshBlend::CMeshData& data = *window->GetMeshData();
        pane.landmarks = &data.GetLandmarks();
        pane.dimensions = GetChosenDimensions(paneA);
        pane.hasMiddleVertex =
            ComputeMidlineMiddleVertex(data.GetLandmarks(), pane.dimensions, data.axes[1], pane.middleVertex);
        return pane;
    };
    auto request = std::make_shared<CRetrodeformationRequest>();
    std::string error;
    const bool made = MakeRetrodeformationRequest(
        paneOf(true), paneOf(false), method, ToRequestBounds(Settings().GetRetroBounds()), *request, error);
    SetChosenDimensions(true, {});
    SetChosenDimensions(false, {});
    if (!made)
    {
        Platform::ShowMessage(error);
        return false;
    }

    m_view.SetBusy(true);
    m_running = true;
    auto progress = std::make_shared<CRunProgress>();
    progress->strip = std::make_unique<CViewTaskProgress>(m_view, nullptr);
    progress->alive = m_alive;
    request->progress.SetProgressCallback(&CRunProgress::OnProgress, progress.get());
    std::shared_ptr<std::atomic<bool>> alive = m_alive;
    m_workers.Start(
        [this, request, progress, alive, method]()
        {
            // The worker reads only its copies; its outcome goes back to the UI thread.
            const CRetrodeformationOutcome outcome = RunRetrodeformation(*request);
            Platform::SendToUiThread(
                [this, &outcome, alive, fromPaneA = request->fromPaneA, method]()
                {
                    if (*alive)
                        OnFinished(outcome, fromPaneA, method);
                });
        });
    return true;
}

void CViewRetrodeformation::OnFinished(const CRetrodeformationOutcome& outcome, bool fromPaneA, int method)
{
    wxBusyCursor wait;
    m_running = false;
    m_lastOutcome = outcome;
    m_view.ShowAllPanes();
    CMeshDataRegistrationWindow* source = fromPaneA ? m_view.GetPaneA() : m_view.GetPaneB();
    const std::string specimen = source != nullptr && source->GetMeshData() != nullptr
                                     ? source->GetMeshData()->GetLandmarks().GetModelName()
                                     : std::string("the specimen");
    const bool shown =
        !outcome.failed && !outcome.cancelled && source != nullptr && m_view.GetPaneC() != nullptr;
    const bool uncorrected = shown && outcome.noCorrection;
    if (shown)
        m_view.GetPaneC()->ShowRetrodeformation(
            *source, outcome.matrix,
            uncorrected ? FormatUncorrectedCaption(specimen, method)
                        : FormatRetrodeformedCaption(specimen, method),
            uncorrected ? FormatUncorrectedName(specimen, method)
                        : FormatRetrodeformedName(specimen, method, outcome.matrix));
    else if (outcome.failed && m_view.GetPaneC() != nullptr)
        MarkEarlierResult(specimen, method);
    m_view.SetBusy(false);
    CViewTaskProgress(m_view, nullptr).Rest();
    const bool warned = shown && !outcome.warning.empty();
    // The status line keeps to what the strip shows: the method, how it ended and the figures; the
    // reasons are in the message.
    const std::string status = uncorrected ? FormatNoCorrectionEnd(method)
                               : shown ? FormatRetrodeformationStatus(method, warned, outcome.asymmetryBefore,
                                                                      outcome.asymmetryAfter)
                                       : FormatRetrodeformationEnd(method, outcome.cancelled);
    m_view.ShowStatusText(
        status + (shown && outcome.otherAnswer
                      ? " " + FormatAnswerShown(outcome.shownAnswer, outcome.oneOfMany, outcome.symmetric)
                      : ""));
    // The words come before any question on the result: a pair named as likely mislabelled is said before
    // the user is asked which answer to see.
    const Platform::MessageIcon icon =
        warned ? Platform::MessageIcon::Warning : Platform::MessageIcon::Information;
    if (const std::string message = FormatRetrodeformationMessage(outcome, method, specimen); outcome.failed)
        Platform::ShowMessage(message);
    else if (!message.empty())
        Platform::ShowMessage(message, std::string(), Platform::MessageButtons::Ok, icon);
    if (shown && outcome.otherAnswer)
        OfferTheOtherAnswer(*source, specimen, method, warned);
}

void CViewRetrodeformation::OfferTheOtherAnswer(CMeshDataRegistrationWindow& source,
                                                const std::string& specimen, int method, bool warned)
{
    Platform::CMessage question;
    question.text = m_lastOutcome.answers;
    question.buttons = Platform::MessageButtons::YesNo;
    question.icon = Platform::MessageIcon::Question;
    question.defaultNo = true;
    if (Platform::ShowMessage(question) != Platform::MessageAnswer::Yes || m_view.GetPaneC() == nullptr)
        return;
    // The other answer takes the first's place: pane C, the last outcome and the status line follow it.
    std::swap(m_lastOutcome.matrix, *m_lastOutcome.otherAnswer);
    std::swap(m_lastOutcome.shownAnswer, m_lastOutcome.otherAnswerName);
    std::swap(m_lastOutcome.motani, m_lastOutcome.otherMotani);
    std::swap(m_lastOutcome.asymmetryAfter, m_lastOutcome.otherAsymmetryAfter);
    std::swap(m_lastOutcome.symmetric, m_lastOutcome.otherSymmetric);
    m_view.GetPaneC()->ShowRetrodeformation(source, m_lastOutcome.matrix,
                                            FormatRetrodeformedCaption(specimen, method),
                                            FormatRetrodeformedName(specimen, method, m_lastOutcome.matrix));
    m_view.ShowStatusText(
        FormatRetrodeformationStatus(method, warned, m_lastOutcome.asymmetryBefore,
                                     m_lastOutcome.asymmetryAfter) +
        " " + FormatAnswerShown(m_lastOutcome.shownAnswer, m_lastOutcome.oneOfMany, m_lastOutcome.symmetric));
}

void CViewRetrodeformation::MarkEarlierResult(const std::string& specimen, int method)
{
    // A failed run shows nothing; a result of an earlier run of the same method stays, but not under a
    // caption that makes it look like this run's.
    CPointSetRegistrationWindow& paneC = *m_view.GetPaneC();
    const CPaneCContent& content = paneC.GetContent();
    if (content.GetKind() != CPaneCContent::EKind::Result)
        return;
    const std::string caption = content.GetCaption(false, 0, 0);
    if (caption == FormatRetrodeformedCaption(specimen, method) ||
        caption == FormatUncorrectedCaption(specimen, method))
        paneC.RecaptionResult(FormatEarlierRetrodeformationCaption(caption));
}

void CViewRetrodeformation::CancelAndWait()
{
    *m_alive = false;
    m_workers.WaitForAll();
    m_running = false;
}
