#pragma once

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/docview.h>

#include <array>
#include <string>

namespace Toolbox
{
class CGenericFile;
}

// The base of every document: the document extent (the box the views frame and the glove cursor maps
// into), a small binary file of its own, safe saving and a clean proposed name for Save As.
//
// File of the base, 32 bytes: byte-order mark, format version 256 (int), extent (six floats: minimum x,
// maximum x, minimum y, maximum y, minimum z, maximum z).
class CQuorlCommonDocument : public wxDocument
{
public:
    using CExtent = std::array<float, 6>;
    static constexpr int kFormatVersion = 256;

    CQuorlCommonDocument();

    // Reads the base file from `stream`. False when any transfer fails or the version is not 256; the
    // document is then unchanged.
    virtual bool Load(Toolbox::CGenericFile& stream);

    // Writes the base file to `stream`; false when any transfer fails.
    virtual bool Save(Toolbox::CGenericFile& stream);

    // Opens `path` for reading and loads it; false when it cannot be opened or read.
    bool DoOpenDocument(const wxString& path) override;

    // Saves into a temporary file beside `path` and renames it over `path` only when everything was
    // written; on failure the temporary file is removed and an existing file at `path` stays as it was.
    bool DoSaveDocument(const wxString& path) override;

    // The document's title, else its file's name, as the program shows names: a name that is not UTF-8
    // text read as Windows-1252 (Platform::ShownFileName), for the tab, the window title and Save As.
    wxString GetUserReadableName() const override;

    // Save As with the proposed name of ProposeFileName (or the document's path when it has one).
    bool SaveAs() override;
    // Save As offered instead of a save over kept, the file the user chose to keep as it is: the dialog
    // proposes the first free numbered name beside it ("scan (2).ply"), and a choice of kept itself (by
    // any name or link) is refused with words and the dialog shown again. Answers whether it saved.
    bool SaveAsKeeping(const std::string& kept);
    // After a save under path: the document takes path as its file and its file name as its title, the
    // views' frames show that name, and path joins the recent files.
    void TakeSavedPath(const wxString& path);

    // The name proposed for a new document: `title` cut before the first of " #%;/\", followed by '.' and
    // `extension` (without its dot; nothing is appended when it is empty).
    static std::string ProposeFileName(const std::string& title, const std::string& extension);

    const CExtent& GetExtent() const { return m_extent; }
    void SetExtent(const CExtent& extent) { m_extent = extent; }
    int GetFormatVersion() const { return m_formatVersion; }

private:
    CExtent m_extent = {-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f};
    int m_formatVersion = kFormatVersion;

    wxDECLARE_DYNAMIC_CLASS(CQuorlCommonDocument);
};
