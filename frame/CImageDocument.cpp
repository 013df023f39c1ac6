/*
 * Loads, stores and saves a 2-D picture and keeps a screen bitmap in step with it. The path's
 * ending picks the reader or writer, and each new picture passes through SetPicture, which
 * rebuilds the bitmap by RGBToBitmap. Landmarks and the permission to save are separate state:
 * only SetComputedPicture clears the first and grants the second.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "frame/CImageDocument.h"

#include "platform/wx/ChosenFilePaths.h"
#include "platform/Reporter.h"
#include "toolbox/EqualNoCase.h"
#include "toolbox/ImageToolComment.h"
#include "toolbox/CSGIImage.h"
#include "toolbox/ReadBMPFile.h"
#include "toolbox/ReadSGIImage.h"
#include "toolbox/WriteBMPFile.h"
#include "toolbox/WriteSGIImage.h"

#include <cstring>

// The class information is what lets wxDynamicCast recognise this document, as CImageView does
// before it uses one.
wxIMPLEMENT_DYNAMIC_CLASS(CImageDocument, CQuorlCommonDocument);

namespace
{

enum class ImageFileKind
{
    Other,
    Ppm,
    Bmp,
    Sgi
};

// The file kind by the path's last four characters, ignoring case.
ImageFileKind KindOf(const std::string& path)
{
    if (path.size() < 4)
        return ImageFileKind::Other;
    const std::string ending = path.substr(path.size() - 4);
    // The program's captures write binary colour pictures (P6) under ".pbm"; ".ppm" is their usual name.
    if (EqualNoCase(ending, ".pbm") || EqualNoCase(ending, ".ppm"))
        return ImageFileKind::Ppm;
    if (EqualNoCase(ending, ".bmp"))
        return ImageFileKind::Bmp;
    if (EqualNoCase(ending, ".rgb"))
        return ImageFileKind::Sgi;
    return ImageFileKind::Other;
}

void ShowFileError(const std::string& error)
{
    Platform::ShowMessage(error, std::string(), Platform::MessageButtons::Ok, Platform::MessageIcon::Error);
}

} // namespace

CImageDocument::CImageDocument() = default;

bool CImageDocument::DoOpenDocument(const wxString& path)
{
    const std::string file = Platform::PathFromWx(path);
    const ImageFileKind kind = KindOf(file);
    if (kind == ImageFileKind::Other)
        return false;
    wxBusyCursor wait;
    // Reading goes into a local picture, so a failed read leaves the document's picture and bitmap
    // alone.
    CRGBImage picture;
    std::string error;
    bool read = false;
    if (kind == ImageFileKind::Ppm)
    {
        read = picture.ReadPPM(file, error);
    }
    else
    {
        // These two readers start from an empty picture that already carries the tool's comment;
        // ReadPPM is given a plain one.
        picture.Create(0, 0, kImageToolComment);
        read = kind == ImageFileKind::Sgi ? ReadSGIImage(file, picture, error) : ReadBMPFile(file, picture, error);
    }
    if (!read)
    {
        ShowFileError(error);
        return false;
    }
    SetPicture(std::move(picture));
    return true;
}

bool CImageDocument::DoSaveDocument(const wxString& path)
{
    const std::string file = Platform::PathFromWx(path);
    const ImageFileKind kind = KindOf(file);
    if (kind == ImageFileKind::Other)
        return false;
    wxBusyCursor wait;
    std::string error;
    bool written = false;
    if (kind == ImageFileKind::Ppm)
        written = m_picture.WritePPM(file, error);
    else if (kind == ImageFileKind::Bmp)
        written = WriteBMPFile(file, m_picture, error);
    else
    {
        // An SGI file is written from a CSGIImage, so the pixels are converted first. Create takes
        // no error string, which is why a failure with an empty message gets its text here.
        CSGIImage sgi;
        written = sgi.Create(m_picture.GetWidth(), m_picture.GetHeight(), m_picture.GetPixels().data()) &&
                  WriteSGIImage(sgi, file, error);
        if (!written && error.empty())
            error = file + ": the picture is too large for an SGI image (at most 65535 pixels a side).";
    }
    if (!written)
        ShowFileError(error);
    return written;
}

// The picture, landmarks and save flag are all set before the views are told, so that a redraw
// never pairs the new picture with old landmarks.
void CImageDocument::SetComputedPicture(CRGBImage picture)
{
    SetPicture(std::move(picture));
    m_landmarks.Clear();
    m_canSave = true;
    Modify(true);
    UpdateAllViews();
}

void CImageDocument::AddLandmark(const Toolbox::CPoint<float>& point)
{
    // Modify is not called: a landmark alone gives nothing to save.
    m_landmarks.AddPoint(point, false, 0);
    UpdateAllViews();
}

void CImageDocument::SetPicture(CRGBImage picture)
{
    m_picture = std::move(picture);
    RGBToBitmap();
}

// Copies whole rows in reverse order, as the picture keeps its bottom row first and wxImage its
// top row. With a height of 3, shown row 0 comes from stored row 2, row 1 from row 1 and row 2
// from row 0. Both sides hold 3 bytes a pixel with no padding between rows.
void CImageDocument::RGBToBitmap()
{
    const int width = m_picture.GetWidth();
    const int height = m_picture.GetHeight();
    if (width <= 0 || height <= 0)
    {
        // CImageView tests the bitmap with IsOk before drawing or printing, so an empty picture
        // must leave a null one.
        m_bitmap = wxNullBitmap;
        return;
    }
    // The false skips clearing the pixels, since the loop overwrites every row.
    wxImage image(width, height, false);
    const std::size_t rowBytes = std::size_t(width) * 3;
    const std::uint8_t* stored = m_picture.GetPixels().data();
    unsigned char* shown = image.GetData();
    for (int y = 0; y < height; ++y)
        std::memcpy(shown + std::size_t(y) * rowBytes, stored + std::size_t(height - 1 - y) * rowBytes,
                    rowBytes);
    m_bitmap = wxBitmap(image);
}

void CImageDocument::OnUpdateFileNew(wxUpdateUIEvent& event)
{
    event.Enable(false);
}

// Serves both Save and Save As through the event table.
void CImageDocument::OnUpdateFileSave(wxUpdateUIEvent& event)
{
    event.Enable(m_canSave);
}

// Kept last and unformatted: clang-format misreads the event-table macros.
// clang-format off
wxBEGIN_EVENT_TABLE(CImageDocument, CQuorlCommonDocument)
    EVT_UPDATE_UI(wxID_NEW, CImageDocument::OnUpdateFileNew)
    EVT_UPDATE_UI(wxID_SAVE, CImageDocument::OnUpdateFileSave)
    EVT_UPDATE_UI(wxID_SAVEAS, CImageDocument::OnUpdateFileSave)
wxEND_EVENT_TABLE()
