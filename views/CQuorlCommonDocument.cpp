#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/filedlg.h>
#include <wx/filename.h>

#include "views/CQuorlCommonDocument.h"

#include "platform/wx/ChosenFilePaths.h"
#include "platform/wx/FileDialogFolder.h"
#include "toolbox/CFile.h"

#include <filesystem>
#include <system_error>

wxIMPLEMENT_DYNAMIC_CLASS(CQuorlCommonDocument, wxDocument);

namespace
{

constexpr int kAccessRead = 1;
constexpr int kAccessWrite = 2;

} // namespace

CQuorlCommonDocument::CQuorlCommonDocument() = default;

bool CQuorlCommonDocument::Load(Toolbox::CGenericFile& stream)
{
    int version = 0;
    CExtent extent{};
    if (!stream.ReadByteOrderMark() || !stream.ReadInt(&version) || version != kFormatVersion)
        return false;
    if (!stream.ReadFloatArray(extent.data(), static_cast<unsigned>(extent.size())))
        return false;
    m_formatVersion = version;
    m_extent = extent;
    return true;
}

bool CQuorlCommonDocument::Save(Toolbox::CGenericFile& stream)
{
    const int version = m_formatVersion;
    return stream.WriteByteOrderMark() && stream.WriteInt(&version) &&
           stream.WriteFloatArray(m_extent.data(), static_cast<unsigned>(m_extent.size()));
}

bool CQuorlCommonDocument::DoOpenDocument(const wxString& path)
{
    Toolbox::CFile file;
    if (!file.Open(Platform::PathFromWx(path), kAccessRead))
        return false;
    return Load(file);
}

bool CQuorlCommonDocument::DoSaveDocument(const wxString& path)
{
    const wxFileName target(path);
    wxString temporary;
    {
        wxLogNull quiet; // failure is answered with false; the caller reports it
        temporary = wxFileName::CreateTempFileName(target.GetPathWithSep() + "." + target.GetName());
    }
    if (temporary.empty())
        return false;
    bool saved = false;
    {
        Toolbox::CFile file;
        saved = file.Open(Platform::PathFromWx(temporary), kAccessWrite) && Save(file);
        saved = file.Close() && saved;
    }
    std::error_code error;
    if (saved)
        std::filesystem::rename(Platform::PathFromWx(temporary), Platform::PathFromWx(path), error);
    if (!saved || error)
    {
        std::filesystem::remove(Platform::PathFromWx(temporary), error);
        return false;
    }
    return true;
}

std::string CQuorlCommonDocument::ProposeFileName(const std::string& title, const std::string& extension)
{
    std::string name = title.substr(0, title.find_first_of(" #%;/\\"));
    if (!extension.empty())
        name += "." + extension;
    return name;
}

wxString CQuorlCommonDocument::GetUserReadableName() const
{
    return Platform::ShownFileName(wxDocument::GetUserReadableName());
}

bool CQuorlCommonDocument::SaveAs()
{
    wxDocTemplate* docTemplate = GetDocumentTemplate();
    if (docTemplate == nullptr)
        return false;
    wxString folder;
    wxString name;
    if (!GetFilename().empty())
    {
        const wxFileName current(GetFilename());
        folder = current.GetPath();
        name = Platform::ShownFileName(current.GetFullName());
    }
    else
    {
        name = wxString::FromUTF8(
            ProposeFileName(GetTitle().utf8_string(), docTemplate->GetDefaultExtension().utf8_string()));
    }
    const wxString filter = docTemplate->GetDescription() + " (" + docTemplate->GetFileFilter() + ")|" +
                            docTemplate->GetFileFilter();
    wxFileDialog dialog(GetDocumentWindow(), "Save As",
                        Platform::PathToWx(Platform::GetFileDialogFolder(Platform::PathFromWx(folder))), name,
                        filter, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    const std::string chosen = Platform::GetChosenPath(dialog);
    if (chosen.empty())
        return false;
    // A name without an extension takes the template's.
    wxFileName named(Platform::PathToWx(chosen));
    if (!named.HasExt())
        named.SetExt(docTemplate->GetDefaultExtension());
    const wxString path = named.GetFullPath();
    Platform::RememberFileDialogFolder(Platform::PathFromWx(path));
    wxBusyCursor wait;
    if (!OnSaveDocument(path))
        return false;
    TakeSavedPath(path);
    return true;
}

void CQuorlCommonDocument::TakeSavedPath(const wxString& path)
{
    // The title first: the views retitle their frames when the file name changes, from the title.
    SetTitle(wxFileName(path).GetFullName());
    SetFilename(path, true);
    if (wxDocManager* manager = GetDocumentManager())
        manager->AddFileToHistory(path);
}
