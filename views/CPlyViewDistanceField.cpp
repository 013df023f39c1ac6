// The mesh view's higher-order distance field: a save dialog for the scalar-field file, the computation of
// a copy of the document's mesh on a worker, and the range of values at the end.
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/filedlg.h>
#include <wx/filename.h>

#include "fields/CHigherOrderDistanceField.h"
#include "views/CPlyDocument.h"
#include "views/CPlyView.h"
#include "views/CViewTaskProgress.h"
#include "platform/Reporter.h"
#include "platform/UiThread.h"
#include "platform/wx/ChosenFilePaths.h"
#include "platform/wx/FileDialogFolder.h"
#include "platform/WorkerFailure.h"
#include "toolbox/CMesh.h"
#include "toolbox/CProgressManager.h"

namespace
{

// Cells per axis, margin divisors and samples per axis of the command.
constexpr int kCells = 30;
constexpr float kMarginDivisor = 100.0f;
constexpr int kSamples = 100;

// The file the save dialog chose. A full path typed into the name field is taken as it stands (joined to
// the folder shown it would name no file); otherwise the dialog's path, or its folder and name.
wxString ChosenPath(const wxFileDialog& dialog)
{
    const wxFileName typed(dialog.GetFilename());
    if (typed.IsAbsolute())
        return typed.GetFullPath();
    if (!dialog.GetPath().empty())
        return dialog.GetPath();
    return wxFileName(dialog.GetDirectory(), dialog.GetFilename()).GetFullPath();
}

} // namespace

void CPlyView::OnDistanceField(wxCommandEvent& /*event*/)
{
    CPlyDocument* document = GetPlyDocument();
    if (!document || m_distanceFieldBusy)
        return;
    wxFileName name(document->GetFilename());
    if (!name.IsOk() || name.GetName().empty())
        name = wxFileName(wxEmptyString, document->GetUserReadableName());
    name.SetExt("bds");
    wxFileDialog dialog(
        GetFrame(), "Save Higher-Order Distance Field",
        Platform::PathToWx(Platform::GetFileDialogFolder(Platform::PathFromWx(name.GetPath()))),
        name.GetFullName(), "Scalar field files (*.bds)|*.bds|All files (*.*)|*.*",
        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return;
    // A name that is not UTF-8 text reaches the program whole only through the system's chooser.
    std::string path = Platform::PathFromWx(ChosenPath(dialog));
    if (path.empty() || !Platform::DescribeLostFileName(path).empty())
        path = Platform::GetChosenPath(dialog);
    Platform::RememberFileDialogFolder(path);
    StartDistanceField(path);
}

void CPlyView::OnUpdateDistanceField(wxUpdateUIEvent& event)
{
    event.Enable(!m_distanceFieldBusy);
}

bool CPlyView::StartDistanceField(const std::string& path)
{
    CPlyDocument* document = GetPlyDocument();
    if (!document || m_distanceFieldBusy)
        return false;
    FinishDistanceFieldThread(false);
    auto source = std::make_shared<const CMesh>(document->GetMesh());
    m_stopDistanceField = std::make_shared<std::atomic<bool>>(false);
    CProgressManager progress;
    auto relay = CViewTaskProgress::Start(*this, m_stopDistanceField, progress);
    auto phases = RelayPhaseTexts(relay, progress);
    // The strip and its Cancel show at once: the field's first step comes after its vertices are binned.
    progress.SetText("Binning the vertices...");
    progress.SetProgress(0, 1);
    m_distanceFieldBusy = true;
    std::weak_ptr<CPlyView*> alive = m_alive;
    m_distanceFieldThread = std::thread(
        [source, path, progress, relay, phases, alive]()
        {
            CHigherOrderDistanceField::CScalarFieldResult result;
            try
            {
                CHigherOrderDistanceField field;
                // The file is written only after the last step; a stop before it writes nothing.
                if (field.ComputeHigherOrderDistanceField(*source, progress, kCells, kCells, kCells,
                                                          kMarginDivisor, kMarginDivisor, kMarginDivisor))
                    result = field.ConvertToScalarField(path, progress, kSamples, kSamples, kSamples);
                else if (relay->IsStopped())
                    result.cancelled = true;
                else
                    result.error = "There is not enough memory to compute the higher-order distance field.";
            }
            catch (...)
            {
                // Reported as the view reports its own failures, when the view takes the result.
                result = CHigherOrderDistanceField::CScalarFieldResult();
                result.error = "The higher-order distance field failed: " +
                               Platform::DescribeException(std::current_exception()) + ".";
                relay->Rest();
            }
            if (result.cancelled)
                relay->Rest();
            const std::string message =
                result.written ? result.rangeText + "\nWritten to " + path : std::string();
            Platform::PostToUiThread(
                [alive, result, message]()
                {
                    if (const std::shared_ptr<CPlyView*> view = alive.lock())
                        (*view)->OnDistanceFieldDone(result.cancelled, message, result.error);
                });
        });
    return true;
}

void CPlyView::OnDistanceFieldDone(bool cancelled, const std::string& message, const std::string& error)
{
    if (!m_distanceFieldBusy)
        return;
    FinishDistanceFieldThread(false);
    if (cancelled)
    {
        ShowStatusText("Higher-order distance field cancelled: nothing was written.");
        return;
    }
    ShowStatusText(message.empty() ? "The higher-order distance field failed."
                                   : "Higher-order distance field written.");
    if (!message.empty())
        Platform::ShowMessage(message, std::string(), Platform::MessageButtons::Ok,
                              Platform::MessageIcon::Information);
    if (!error.empty())
        Platform::ShowMessage(error, std::string(), Platform::MessageButtons::Ok,
                              Platform::MessageIcon::Error);
}

void CPlyView::FinishDistanceFieldThread(bool stop)
{
    if (stop && m_stopDistanceField)
        m_stopDistanceField->store(true);
    if (m_distanceFieldThread.joinable())
        m_distanceFieldThread.join();
    m_distanceFieldBusy = false;
}
