#include "editor/ui/CRegistrationDocument.h"

#include "editor/ui/CDatabaseTreeView.h"
#include "editor/ui/CRegistrationView.h"
#include "editor/ui/ProjectHints.h"
#include "platform/Reporter.h"
#include "project/RepairDuplicateCorrespondences.h"

wxIMPLEMENT_DYNAMIC_CLASS(CRegistrationDocument, CQuorlCommonDocument);

CRegistrationDocument::CRegistrationDocument() = default;

CRegistrationDocument::~CRegistrationDocument()
{
    m_database.UpdateFile();
    // The specimens' back ends refer to the database: they go before it closes.
    m_meshDataA.Clear();
    m_meshDataB.Clear();
    m_database.Close();
}

bool CRegistrationDocument::DoOpenDocument(const wxString& path)
{
    std::string message;
    if (!m_database.Open(path.utf8_string(), Toolbox::CGenericFile::kAccessReadWrite, message))
    {
        Platform::ShowMessage(message.empty() ? "Could not open: " + path.utf8_string() : message, {},
                              Platform::MessageButtons::Ok, Platform::MessageIcon::Error);
        return false;
    }
    // A damaged or repaired file says what was found and done (a damaged one also that it opened
    // read-only); a file that only cannot be written says that.
    if (!message.empty())
        Platform::ShowMessage(message, {}, Platform::MessageButtons::Ok, Platform::MessageIcon::Warning);
    else if (m_database.IsReadOnly())
        Platform::ShowMessage(kReadOnlyMessage);
    // Earlier versions could repeat a correspondence on every export: such projects are mended here, once.
    const std::string repaired = DescribeCorrespondenceRepair(RepairDuplicateCorrespondences(m_database));
    if (!repaired.empty())
        Platform::ShowMessage(repaired, {}, Platform::MessageButtons::Ok, Platform::MessageIcon::Warning);
    return true;
}

bool CRegistrationDocument::SaveProjectAs(const std::string& path)
{
    std::string error;
    // A project whose file is gone is copied from the file still open: nothing can be written into it.
    const bool inPlace = m_database.IsFileInPlace(error);
    error.clear();
    if ((!m_database.IsReadOnly() && inPlace && !m_database.UpdateFile(error)) ||
        !m_database.SaveCopyAs(path, error))
    {
        Platform::ShowMessage("The project could not be saved as " + path + ".\r\n\r\n" + error, {},
                              Platform::MessageButtons::Ok, Platform::MessageIcon::Error);
        return false;
    }
    const std::string oldPath = m_database.GetPath();
    std::string message;
    if (!m_database.Open(path, Toolbox::CGenericFile::kAccessReadWrite, message))
    {
        std::string ignored;
        m_database.Open(oldPath, Toolbox::CGenericFile::kAccessReadWrite, ignored);
        Platform::ShowMessage(message, {}, Platform::MessageButtons::Ok, Platform::MessageIcon::Error);
        return false;
    }
    if (!message.empty())
        Platform::ShowMessage(message, {}, Platform::MessageButtons::Ok, Platform::MessageIcon::Warning);
    else if (m_database.IsReadOnly())
        Platform::ShowMessage(kReadOnlyMessage);
    SetFilename(wxString::FromUTF8(path), true);
    Modify(false);
    CProjectHint hint(CProjectHint::kProjectChanged);
    UpdateAllViews(nullptr, &hint);
    return true;
}

bool CRegistrationDocument::DoSaveDocument(const wxString& /*path*/)
{
    if (m_database.IsReadOnly())
        return false;
    return m_database.UpdateFile();
}

bool CRegistrationDocument::StoreForLeaving()
{
    auto* view = dynamic_cast<CRegistrationView*>(GetFirstView());
    if (view != nullptr && !view->ApproveClose())
        return false;
    return m_database.IsReadOnly() || m_database.UpdateFile();
}

bool CRegistrationDocument::Close()
{
    // A plug-in operation that still runs on the project cannot be waited for unseen.
    if (auto* view = dynamic_cast<CRegistrationView*>(GetFirstView()))
        if (CDatabaseTreeView* tree = view->GetTreeView();
            tree != nullptr && !tree->ApproveCloseWhilePluginRuns())
            return false;
    if (!m_closeApproved)
    {
        auto* view = dynamic_cast<CRegistrationView*>(GetFirstView());
        if (view != nullptr && !view->ApproveClose())
            return false;
        m_closeApproved = true;
    }
    if (CQuorlCommonDocument::Close())
        return true;
    m_closeApproved = false;
    return false;
}
