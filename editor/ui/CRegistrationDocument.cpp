#include "editor/ui/CRegistrationDocument.h"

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
    // A damaged or repaired file says what was found and done.
    if (!message.empty())
        Platform::ShowMessage(message, {}, Platform::MessageButtons::Ok, Platform::MessageIcon::Warning);
    if (m_database.IsReadOnly())
        Platform::ShowMessage(kReadOnlyMessage);
    // Earlier versions could repeat a correspondence on every export: such projects are mended here, once.
    const std::string repaired = DescribeCorrespondenceRepair(RepairDuplicateCorrespondences(m_database));
    if (!repaired.empty())
        Platform::ShowMessage(repaired, {}, Platform::MessageButtons::Ok, Platform::MessageIcon::Warning);
    return true;
}

bool CRegistrationDocument::DoSaveDocument(const wxString& /*path*/)
{
    if (m_database.IsReadOnly())
        return false;
    return m_database.UpdateFile();
}
