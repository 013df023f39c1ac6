/*
 * Owns a specimen and the pane that displays it, from Create to Finish. The pane gets a pointer to
 * m_specimen, so Finish writes the landmarks, detaches the specimen and only then destroys the
 * window. The destructor calls Finish too, which covers an owner that did not.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "landmarks/ui/CSpecimenPreview.h"

#include "editor/ui/panes/CMeshDataRegistrationWindow.h"
#include "editor/ui/panes/CMeshPaneLandmarks.h"
#include "platform/Reporter.h"
#include "project/CMeshDatabase.h"
#include "project/CModelDatabase.h"

namespace
{
constexpr int kPreviewId = 1000;
constexpr int kSelectPointsMode = 4;
constexpr std::uint32_t kPreviewFlags = 0x6F0;
} // namespace

CSpecimenPreview::CSpecimenPreview() = default;

CSpecimenPreview::~CSpecimenPreview()
{
    Finish();
}

void CSpecimenPreview::Create(wxWindow* parent, const wxRect& rect)
{
    m_window = new CMeshDataRegistrationWindow(parent, kPreviewId, "Preview");
    m_window->SetWindowStyleFlag(m_window->GetWindowStyleFlag() | wxBORDER_SUNKEN);
    m_window->SetSize(rect);
    m_window->SetOpacity(0.8f);
    m_window->SetMeshColor(1.0f, 128.0f / 255.0f, 64.0f / 255.0f);
    m_window->SetMeshData(&m_specimen);
    // The bounds come from the specimen, so it has to be attached first.
    m_window->SetBounds(m_window->ComputeSpecimenBounds());
    m_window->SetEditMode(kSelectPointsMode);
    m_window->SetDisplayFlags(kPreviewFlags);
    m_window->SetReadOnly(true);
    m_landmarks = std::make_unique<CMeshPaneLandmarks>(*m_window);
    m_window->Refresh(false);
}

bool CSpecimenPreview::Finish()
{
    // Without a pane, before Create or after an earlier Finish, nothing is written and the answer
    // is true, even if that earlier write failed.
    if (m_window == nullptr)
        return true;
    bool written = true;
    if (m_writable && m_specimen.HasStorage())
        written = m_specimen.WriteLandmarks();
    if (!written)
    {
        std::string text =
            "The landmarks of " + m_specimen.GetName() + " could not be written into the project.";
        // The database's error text is added only for a back end of this type; with another one
        // the cast gives null and the first sentence stands alone.
        const auto* item = dynamic_cast<const CMeshBlend::CMeshDatabase*>(m_specimen.GetStorage());
        if (item != nullptr && item->GetDatabase() != nullptr && !item->GetDatabase()->GetLastError().empty())
            text += "\r\n\r\n" + item->GetDatabase()->GetLastError();
        Platform::ShowMessage(text, {}, Platform::MessageButtons::Ok, Platform::MessageIcon::Error);
    }
    // The landmark adapter was built on a reference to the window, so it goes before the window
    // does.
    m_landmarks.reset();
    // The specimen is written: the pane must not write it again as it goes.
    m_window->SetMeshData(nullptr);
    m_window->Destroy();
    m_window = nullptr;
    return written;
}
