// The project tree's Reflect A and B, and Retrodeform of the specimen selected (or of the panes).
#include "editor/ui/CDatabaseTreeView.h"

#include "editor/ui/CRegistrationView.h"
#include "editor/ui/CViewRetrodeformation.h"
#include "editor/ui/panes/CMeshDataRegistrationWindow.h"
#include "editor/ui/panes/CPointSetRegistrationWindow.h"
#include "morphometrics/FindMirroredPartner.h"
#include "platform/Reporter.h"
#include "project/CMeshData.h"
#include "project/CMeshDatabase.h"
#include "project/ReflectLandmarkData.h"

#include <wx/utils.h>

using namespace TreeCommandRules;

void CDatabaseTreeView::BindRetrodeformAndReflect()
{
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent& event)
        {
            if (m_ownerView != nullptr)
                m_ownerView->OnRetrodeform(event);
        },
        kRetrodeform);
    Bind(
        wxEVT_UPDATE_UI,
        [this](wxUpdateUIEvent& event)
        {
            if (m_ownerView != nullptr)
                m_ownerView->OnUpdateRetrodeform(event);
            else
                event.Enable(false);
        },
        kRetrodeform);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { RetrodeformSelected(); }, kRetrodeformItem);
    Bind(wxEVT_UPDATE_UI, &CDatabaseTreeView::OnUpdateCommand, this, kRetrodeformItem);
    for (int id : {kReflectA, kReflectB})
    {
        Bind(wxEVT_UPDATE_UI, &CDatabaseTreeView::OnUpdateCommand, this, id);
        Bind(
            wxEVT_MENU,
            [this](wxCommandEvent& event)
            {
                if (TreeCommandRules::IsEnabled(event.GetId(), GetCommandState()))
                    ReflectSpecimen(event.GetId() == kReflectA);
            },
            id);
    }
}

void CDatabaseTreeView::RetrodeformSelected()
{
    const CState state = GetCommandState();
    if (m_ownerView == nullptr || !TreeCommandRules::IsEnabled(kRetrodeformItem, state))
        return;
    // The specimen clicked is retrodeformed: from the pane that holds it, else loaded into pane A first.
    const int item = state.selection.front().id;
    if (m_ownerView->GetRetrodeformation().ShowForItem(item) || RefuseIfChangedSinceRead())
        return;
    if (!LoadItemIntoPane(true, item))
        m_ownerView->GetRetrodeformation().ShowForItem(0);
}

namespace
{

// The questions of a reflection as message boxes.
CReflectQuestions ReflectQuestions()
{
    using Platform::MessageAnswer;
    using Platform::MessageButtons;
    using Platform::MessageIcon;
    CReflectQuestions questions;
    questions.askRelabel = []
    {
        return Platform::ShowMessage(kReflectRelabelQuestion, {}, MessageButtons::YesNo,
                                     MessageIcon::Question) == MessageAnswer::Yes;
    };
    questions.askAgain = [](const std::string& text)
    {
        const MessageAnswer answer =
            Platform::ShowMessage(text, {}, MessageButtons::OkCancel, MessageIcon::Warning);
        return answer == MessageAnswer::Cancel ? ReflectRelabelChoice::Cancel : ReflectRelabelChoice::Keep;
    };
    questions.tell = [](const std::string& text) { Platform::ShowMessage(text); };
    return questions;
}

} // namespace

void CDatabaseTreeView::ReflectSpecimen(bool paneA)
{
    if (m_ownerView == nullptr || m_ownerView->GetPaneC() == nullptr)
        return;
    CMeshDataRegistrationWindow* pane = paneA ? m_ownerView->GetPaneA() : m_ownerView->GetPaneB();
    if (pane == nullptr || pane->GetMeshData() == nullptr || !pane->GetMeshData()->HasStorage())
        return;
    wxBusyCursor wait;
    const CMeshBlend::CMeshData& specimen = *pane->GetMeshData();
    CMesh mesh = specimen.GetMesh();
    MirrorMesh(mesh);
    mesh.Update(CProgressManager());
    CLandmarkData landmarks;
    landmarks.AssignFrom(specimen.GetLandmarks());
    CReflectQuestions questions = ReflectQuestions();
    std::string note;
    questions.note = [&note](const std::string& text) { note = text; };
    // A mirror image of the specimen it is paired with is put right by mirroring alone: relabelling left
    // and right would make the copy a mirror image again, so it is not offered.
    const auto* storage = dynamic_cast<const CMeshBlend::CMeshDatabase*>(specimen.GetStorage());
    const CMirroredPartner mirrored = storage != nullptr
                                          ? FindMirroredPartner(*storage->GetDatabase(), storage->GetItemId())
                                          : CMirroredPartner();
    if (mirrored.id != 0)
        questions.askRelabel = {};
    if (!ReflectSpecimenLandmarks(landmarks, ReflectMatchTolerance(landmarks), questions))
        return;
    if (mirrored.id != 0)
        note = ReflectMirrorImageNote(specimen.GetName(), mirrored.name);
    // Stored through Import from C, the reflection is paired as the specimen it came from.
    m_ownerView->GetPaneC()->SetMesh(mesh, landmarks, true, "Reflected " + specimen.GetName(), note,
                                     storage != nullptr ? storage->GetItemId() : 0);
    // What was done without a base plane is said in pane C with the result and in the status line; an
    // older such line goes with a new result.
    if (!note.empty())
        m_ownerView->ShowStatusText(note);
    else if (m_ownerView->GetStatusText().rfind(ReflectWithoutBasePlaneNote(0).substr(0, 10), 0) == 0)
        m_ownerView->ShowStatusText("");
}
