#pragma once

// The running application of the image document and view tests (started for each test), and helpers to
// write picture files, open them through the document manager and answer the select-view dialog.

#include "AppTestFixture.h"
#include "common/GuiTest.h"

#include "frame/CImageDocument.h"
#include "frame/CImageView.h"
#include "frame/CSelectViewDialog.h"
#include "frame/CTessorelApp.h"
#include "frame/CTessorelDocManager.h"
#include "platform/Reporter.h"
#include "toolbox/CRGBImage.h"
#include "toolbox/ImageTestFiles.h"
#include "toolbox/CSGIImage.h"
#include "toolbox/WriteBMPFile.h"
#include "toolbox/WriteSGIImage.h"

#include <gtest/gtest.h>
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/docview.h>
#include <wx/evtloop.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

class CImageDocumentTestFixture : public CAppTestFixture
{
protected:
    void SetUp() override
    {
        CAppTestFixture::SetUp();
        ASSERT_TRUE(Start());
    }

    void TearDown() override
    {
        // Computed pictures are modified; closing must not ask whether to save them.
        if (m_app)
            for (wxDocument* document : Manager().GetDocumentsVector())
                document->Modify(false);
        CAppTestFixture::TearDown();
    }

    wxDocManager& Manager() const { return *m_app->GetDocManager(); }

    // A picture whose pixels differ from pixel to pixel; `seed` makes different pictures.
    static CRGBImage Picture(int width, int height, int seed)
    {
        CRGBImage image;
        image.Create(width, height, "test picture");
        for (std::size_t i = 0; i < image.GetPixels().size(); ++i)
            image.GetPixels()[i] = static_cast<std::uint8_t>(seed + 37 * i);
        return image;
    }

    // Writes picture as a BMP or PPM file (by the name's ending) in the scratch folder; its path.
    std::string WritePicture(const std::string& name, const CRGBImage& picture) const
    {
        const std::string path = ScratchFile(name);
        std::string error;
        bool written = false;
        if (name.ends_with(".bmp"))
            written = WriteBMPFile(path, picture, error);
        else if (name.ends_with(".rgb"))
        {
            CSGIImage sgi; // as a capture writes it
            written = sgi.Create(picture.GetWidth(), picture.GetHeight(), picture.GetPixels().data()) &&
                      WriteSGIImage(sgi, path, error);
        }
        else
            written = picture.WritePPM(path, error);
        EXPECT_TRUE(written) << error;
        return path;
    }

    // Opens path through the document manager as the user's Open command does; the document or null.
    CImageDocument* Open(const std::string& path)
    {
        wxDocument* document = Manager().CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT);
        if (document != nullptr)
            WaitForCanvas(ViewOf(*wxDynamicCast(document, CImageDocument)));
        return wxDynamicCast(document, CImageDocument);
    }

    static CImageView& ViewOf(const CImageDocument& document)
    {
        return *wxDynamicCast(document.GetFirstView(), CImageView);
    }

    // Pumps events until the view's canvas fills its document window in the main frame (it starts at a
    // small default size).
    static void WaitForCanvas(const CImageView& view)
    {
        constexpr int kLaidOutSide = 200;
        PumpUiEvents(
            [&]
            {
                const wxWindow* canvas = view.GetViewWindow();
                return canvas != nullptr && canvas->GetClientSize().x > kLaidOutSide &&
                       canvas->GetClientSize().y > kLaidOutSide;
            });
    }

    // Sends a command of the view's menus to the view, as its child frame does.
    static void SendCommand(CImageView& view, int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        view.ProcessEvent(event);
    }

    // Runs command `id` of `view` while answering its select-view dialog: the row of `chosen` (or, with
    // null, no row) and OK. Out: rows - the titles the dialog listed.
    void RunWithChosenView(CImageView& view, int id, const CImageDocument* chosen,
                           std::vector<std::string>& rows)
    {
        CModalDialogActor actor(
            [&](wxDialog& dialog)
            {
                wxListBox* list = wxDynamicCast(dialog.FindWindow(CSelectViewDialog::kListId), wxListBox);
                rows.clear();
                for (const wxString& row : list->GetStrings())
                    rows.push_back(row.utf8_string());
                list->SetSelection(wxNOT_FOUND);
                const std::vector<CSelectViewDialog::CRow> listed = CSelectViewDialog::ListViews(
                    CSelectViewDialog::AllOpenViews(), wxCLASSINFO(CImageView), &view);
                for (std::size_t i = 0; i < listed.size() && chosen != nullptr; ++i)
                {
                    if (listed[i].view == &ViewOf(*chosen))
                        list->SetSelection(static_cast<int>(i));
                }
                wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
                ok.SetEventObject(&dialog);
                dialog.ProcessWindowEvent(ok);
            });
        SendCommand(view, id);
        EXPECT_TRUE(actor.HasActed()) << "the select-view dialog was shown";
    }

    static std::vector<std::uint8_t> PixelsOf(const CRGBImage& image)
    {
        return std::vector<std::uint8_t>(image.GetPixels().begin(), image.GetPixels().end());
    }};

} // namespace
