#pragma once

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "views/CQuorlCommonDocument.h"
#include "toolbox/CRGBImage.h"
#include "toolbox/CSimplePointSet.h"

#include <string>

// A 2-D picture opened from a BMP file or a binary PPM file (".pbm"), or computed by one of the image
// tools, with landmark points placed on it. The picture is kept as a CRGBImage (bottom row first), which
// the tools and the file writers use, and as a bitmap for the screen and the printer.
//
// Landmarks are in picture pixels with the origin at the top-left corner and y growing downwards, z = 0.
// They live as long as the document and are never written to a file, so they do not mark it modified.
// An opened picture cannot be saved; a computed one can (Save and Save As are enabled only then), as
// ".bmp" or ".pbm".
class CImageDocument : public CQuorlCommonDocument
{
public:
    CImageDocument();

    // Reads the picture by the path's last four characters, ignoring case: ".pbm" a binary PPM file,
    // ".bmp" a BMP file (its picture gets the comment kImageToolComment). Shows the reader's message when
    // the file cannot be read. Returns false, showing nothing, for any other ending, and false after a
    // failed read; the document is then unchanged.
    bool DoOpenDocument(const wxString& path) override;

    // Writes the picture by the path's last four characters, ignoring case: ".pbm" as binary PPM, ".bmp"
    // as BMP; either file is replaced whole. Shows the writer's message when writing fails. Returns false,
    // showing nothing, for any other ending, and false after a failed write.
    bool DoSaveDocument(const wxString& path) override;

    // Makes this document hold a computed picture: no landmarks, Save enabled; marks the document modified
    // and updates its views.
    void SetComputedPicture(CRGBImage picture);

    // Appends a landmark (both flags clear) and updates the views.
    void AddLandmark(const Toolbox::CPoint<float>& point);

    const CRGBImage& GetPicture() const { return m_picture; }
    const CSimplePointSet& GetLandmarks() const { return m_landmarks; }
    // The picture for drawing, top row first; invalid while the document holds no picture.
    const wxBitmap& GetBitmap() const { return m_bitmap; }
    int GetWidth() const { return m_picture.GetWidth(); }
    int GetHeight() const { return m_picture.GetHeight(); }
    // True when the document holds a computed picture, which may be saved.
    bool CanSave() const { return m_canSave; }

private:
    // The picture and its bitmap become `picture`'s.
    void SetPicture(CRGBImage picture);
    // The bitmap from the picture, rows turned top row first.
    void RGBToBitmap();

    void OnUpdateFileNew(wxUpdateUIEvent& event);
    void OnUpdateFileSave(wxUpdateUIEvent& event);

    CSimplePointSet m_landmarks;
    CRGBImage m_picture;
    wxBitmap m_bitmap;
    bool m_canSave = false;

    wxDECLARE_DYNAMIC_CLASS(CImageDocument);
    wxDECLARE_EVENT_TABLE();
};
