#include "editor/ui/CRegistrationDocument.h"

#include "editor/ui/CDatabaseTreeView.h"
#include "editor/ui/CRegistrationView.h"
#include "editor/ui/ProjectHints.h"
#include "platform/wx/ChosenFilePaths.h"
#include "platform/Reporter.h"
#include "project/NameAfterSaveAs.h"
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
    if (!m_database.Open(Platform::PathFromWx(path), Toolbox::CGenericFile::kAccessReadWrite, message))
    {
        Platform::ShowMessage(message.empty() ? "Could not open: " + Platform::PathFromWx(path) : message, {},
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
    // The copy is opened once on its own before the project lets go of its file: a copy that cannot be
    // opened leaves the project open as it was (its file may be gone, and could not be opened again).
    std::string message;
    {
        CModelDatabase probe;
        if (!probe.Open(path, Toolbox::CGenericFile::kAccessRead, message))
        {
            Platform::ShowMessage("The project was copied to " + path +
                                      ", but the copy could not be opened: " + message +
                                      "\r\n\r\nThe project stays open as it was.",
                                  {}, Platform::MessageButtons::Ok, Platform::MessageIcon::Error);
            return false;
        }
    }
    const std::string oldPath = m_database.GetPath();
    if (!m_database.Open(path, Toolbox::CGenericFile::kAccessReadWrite, message))
    {
        std::string reopened;
        const bool kept = m_database.Open(oldPath, Toolbox::CGenericFile::kAccessReadWrite, reopened);
        if (!kept)
        {
            // Nothing is open any more: the panes let go of their specimens and the tree empties.
            m_meshDataA.Clear();
            m_meshDataB.Clear();
            CProjectHint hint(CProjectHint::kProjectChanged);
            UpdateAllViews(nullptr, &hint);
        }
        Platform::ShowMessage(message + (kept ? "\r\n\r\nThe project stays open as it was."
                                              : "\r\n\r\nThe project could not be opened again: " + reopened),
                              {}, Platform::MessageButtons::Ok, Platform::MessageIcon::Error);
        return false;
    }
    // A project named after its file, as File New names it, takes the new file's name (the tree's root
    // shows it); a name the user gave it stays.
    if (const std::string name = NameAfterSaveAs(m_database.GetName(), oldPath, path);
        name != m_database.GetName() && !m_database.IsReadOnly())
    {
        m_database.SetName(name);
        if (std::string written; message.empty() && !m_database.UpdateFile(written))
            message = "The project was saved as " + path + ", but its name \"" + name +
                      "\" could not be written into it: " + written;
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

wxString CRegistrationDocument::GetUserReadableName() const
{
    const wxString name = CQuorlCommonDocument::GetUserReadableName();
    return m_database.IsReadOnly() ? name + " (read-only)" : name;
}

bool CRegistrationDocument::ReadAgain()
{
    m_meshDataA.Clear();
    m_meshDataB.Clear();
    const std::string path = m_database.GetPath();
    std::string message;
    const bool opened = m_database.Open(path, Toolbox::CGenericFile::kAccessReadWrite, message);
    // Still held by the other window: its read-only message was given when the project was opened.
    if (!opened || (!message.empty() && !m_database.IsOpenElsewhere()))
        Platform::ShowMessage(message.empty() ? "The project " + path + " could not be opened again."
                                              : message,
                              {}, Platform::MessageButtons::Ok,
                              opened ? Platform::MessageIcon::Warning : Platform::MessageIcon::Error);
    CProjectHint hint(CProjectHint::kProjectChanged);
    UpdateAllViews(nullptr, &hint);
    // The title follows the access the project has now.
    SetFilename(GetFilename(), true);
    return opened;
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
        // The approval holds for this close only: when a later question of the same close keeps the
        // project open, the next close asks again.
        CallAfter([this] { m_closeApproved = false; });
    }
    if (CQuorlCommonDocument::Close())
        return true;
    m_closeApproved = false;
    return false;
}
