/*
 * Moves a document's format version and extent between memory and a small binary file, and runs
 * Save As. Opening and saving by path wrap a file around the virtual Load and Save, so a derived
 * class that overrides those two keeps the same file handling. Save As settles on a path in a
 * dialog loop, saves through OnSaveDocument, which calls DoSaveDocument, and only then lets the
 * document take the new path.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/filedlg.h>
#include <wx/filename.h>

#include "views/CQuorlCommonDocument.h"

#include "platform/wx/ChosenFilePaths.h"
#include "platform/wx/FileDialogFolder.h"
#include "platform/FollowFileLinks.h"
#include "platform/Reporter.h"
#include "toolbox/CFile.h"
#include "fields/ComputeSpeciesAverage.h"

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
    // Both values are read into locals and copied to the members only after the last read
    // succeeds, which is what leaves the document unchanged on failure.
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
    // Load refuses every version but kFormatVersion, so this is always 256. The write order must
    // match the read order in Load.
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
    // Through a link to its file: the file is replaced, and the link stays.
    const std::string written = Platform::FollowFileLinks(Platform::PathFromWx(path));
    // Built from the link's target, not from the link, so the temporary file lies in the same
    // folder as the file it replaces and the rename need not cross file systems.
    const wxFileName target(Platform::PathToWx(written));
    wxString temporary;
    {
        wxLogNull quiet; // failure is answered with false; the caller reports it
        // For "/data/scan.ply" the prefix is "/data/.scan", to which wxWidgets adds a unique
        // ending. The call also creates the file, so each later failure has to remove it.
        temporary = wxFileName::CreateTempFileName(target.GetPathWithSep() + "." + target.GetName());
    }
    if (temporary.empty())
        return false;
    bool saved = false;
    {
        Toolbox::CFile file;
        saved = file.Open(Platform::PathFromWx(temporary), kAccessWrite) && Save(file);
        // Close stands first so that it runs even after a failed write, and its own failure also
        // counts, since buffered data may be written only then.
        saved = file.Close() && saved;
    }
    std::error_code error;
    if (saved)
        std::filesystem::rename(Platform::PathFromWx(temporary), written, error);
    // When the rename was not tried, error is still clear, so both conditions are needed.
    if (!saved || error)
    {
        std::filesystem::remove(Platform::PathFromWx(temporary), error);
        return false;
    }
    return true;
}

std::string CQuorlCommonDocument::ProposeFileName(const std::string& title, const std::string& extension)
{
    // "scan 12" with "ply" gives "scan.ply". Without any of these characters the search returns
    // npos and the whole title is kept.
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
    // An empty kept path switches off the check against a kept file.
    return SaveAsKeeping({});
}

bool CQuorlCommonDocument::SaveAsKeeping(const std::string& kept)
{
    wxDocTemplate* docTemplate = GetDocumentTemplate();
    if (docTemplate == nullptr)
        return false;
    wxString folder;
    wxString name;
    // Beside the kept file, under the first numbered name no file has.
    const auto proposeBesideKept = [&]()
    {
        const wxFileName proposed(Platform::PathToWx(FreeFilePath(kept)));
        folder = proposed.GetPath();
        name = Platform::ShownFileName(proposed.GetFullName());
    };
    if (!kept.empty())
        proposeBesideKept();
    else if (!GetFilename().empty())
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
    // A description "Scan" with the pattern "*.ply" gives "Scan (*.ply)|*.ply": the shown text,
    // then the pattern.
    const wxString filter = docTemplate->GetDescription() + " (" + docTemplate->GetFileFilter() + ")|" +
                            docTemplate->GetFileFilter();
    wxString path;
    for (;;)
    {
        wxFileDialog dialog(GetDocumentWindow(), "Save As",
                            Platform::PathToWx(Platform::GetFileDialogFolder(Platform::PathFromWx(folder))),
                            name, filter, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (dialog.ShowModal() != wxID_OK)
            return false;
        const std::string chosen = Platform::GetChosenPath(dialog);
        if (chosen.empty())
            return false;
        // A name without an extension takes the template's.
        wxFileName named(Platform::PathToWx(chosen));
        // Done before the comparison with kept, so that typing "scan" is recognised as a kept
        // "scan.ply".
        if (!named.HasExt())
            named.SetExt(docTemplate->GetDefaultExtension());
        path = named.GetFullPath();
        std::error_code error;
        const std::string file = Platform::PathFromWx(path);
        // For a name that does not exist yet, equivalent sets error and returns false, so the name
        // is accepted.
        if (kept.empty() || (file != kept && !std::filesystem::equivalent(file, kept, error)))
            break;
        const std::string keptName = Platform::ShownFileName(named.GetFullName()).utf8_string();
        Platform::ShowMessage(keptName + " is the file you chose to keep as it is. Choose another name to "
                                         "save under, or Cancel.",
                              std::string(), Platform::MessageButtons::Ok, Platform::MessageIcon::Warning);
        // Looks for a free name again, as files may have appeared while the dialog was open.
        proposeBesideKept();
    }
    Platform::RememberFileDialogFolder(Platform::PathFromWx(path));
    wxBusyCursor wait;
    if (!OnSaveDocument(path))
        return false;
    // Reached only after a successful save, so a failed one leaves title, file name and history
    // alone.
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
