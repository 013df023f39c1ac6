// The image document under the running application: opening BMP and PPM files through the document
// manager, refusing damaged files, and saving computed pictures.
#include "ImageDocumentTestFixture.h"

#include "toolbox/ImageToolComment.h"
#include "toolbox/ReadBMPFile.h"

#include <filesystem>

namespace
{

// Exercises image documents from file to memory and back, using a recording reporter to see which
// messages appear. Pictures written to the scratch folder are opened through the document manager
// and compared with their source pixels, then damaged or wrongly named files are offered and must
// leave nothing open. The last test goes the other way: a computed picture is put into an empty
// document, saved, and read back with the toolbox readers.
class CImageDocumentTest : public CImageDocumentTestFixture
{
protected:
    // Whether the document enables command `id` in its menus.
    static bool IsEnabled(CImageDocument& document, int id)
    {
        // A fresh event has no enabled state set, and a command that no handler disables counts as
        // enabled here. A false result therefore needs a handler that explicitly switched the
        // command off.
        wxUpdateUIEvent event(id);
        document.ProcessEvent(event);
        return !event.GetSetEnabled() || event.GetEnabled();
    }
};

} // namespace

TEST_F(CImageDocumentTest, OpensBmpPpmAndSgiFilesThroughTheDocumentManager)
{
    const CRGBImage bmpPicture = Picture(5, 3, 1);
    const CRGBImage ppmPicture = Picture(4, 6, 2);
    // The picture member is a reference, so both pictures must be declared before this table and
    // outlive it. The upper-case ending checks that letter case does not matter.
    const struct
    {
        const char* name;
        const CRGBImage& picture;
        const char* comment;
    } cases[] = {
        {"first.bmp", bmpPicture, kImageToolComment},
        {"SECOND.PBM", ppmPicture, ""},
        {"third.ppm", ppmPicture, ""},
        {"capture.rgb", bmpPicture, kImageToolComment},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CImageDocument* document = Open(WritePicture(c.name, c.picture));
        ASSERT_NE(nullptr, document);
        EXPECT_EQ(PixelsOf(c.picture), PixelsOf(document->GetPicture())) << "bottom row first, as written";
        EXPECT_EQ(c.comment, document->GetPicture().GetComment());
        EXPECT_EQ(c.picture.GetWidth(), document->GetBitmap().GetWidth());
        EXPECT_EQ(c.picture.GetHeight(), document->GetBitmap().GetHeight());
        EXPECT_EQ(0, document->GetLandmarks().GetCount());
        EXPECT_FALSE(document->CanSave());
        EXPECT_FALSE(document->IsModified());
        EXPECT_FALSE(IsEnabled(*document, wxID_SAVE)) << "an opened picture cannot be saved";
        EXPECT_FALSE(IsEnabled(*document, wxID_SAVEAS));
        EXPECT_FALSE(IsEnabled(*document, wxID_NEW));
        ASSERT_NE(nullptr, ViewOf(*document).GetFrame());
        EXPECT_TRUE(ViewOf(*document).GetFrame()->IsShown());
    }
    // The loop closes nothing, so the four opened documents add up in the manager's list.
    EXPECT_EQ(4u, Manager().GetDocumentsVector().size());
    EXPECT_TRUE(m_reporter.Texts().empty());
}

TEST_F(CImageDocumentTest, DamagedFilesShowTheReadersMessageAndOpenNothing)
{
    // The header of short.pbm promises 4 x 4 pixels of 3 bytes, 48 in all, but 3 follow. The other
    // file lacks the "BM" that starts a bitmap.
    const struct
    {
        const char* name;
        const char* bytes;
        const char* message;
    } cases[] = {
        {"short.pbm", "P6\n4 4 255\nabc", "short.pbm"},
        {"text.bmp", "not a bitmap at all", "text.bmp"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clearing per case lets the count below mean one message for this file alone.
        m_reporter.Clear();
        const std::string path = ScratchFile(c.name);
        WriteFileForTest(path, BytesOf(c.bytes));
        EXPECT_EQ(nullptr, Open(path));
        ASSERT_EQ(1u, m_reporter.Messages().size());
        EXPECT_NE(std::string::npos, m_reporter.Messages()[0].text.find(c.message))
            << m_reporter.Messages()[0].text;
        EXPECT_EQ(Platform::MessageIcon::Error, m_reporter.Messages()[0].icon);
    }
    EXPECT_TRUE(Manager().GetDocumentsVector().empty());

    // Another ending is refused without a message.
    m_reporter.Clear();
    CImageDocument loose;
    const std::string other = WritePicture("picture.bmp", Picture(2, 2, 3));
    // The bytes remain a valid bitmap, so the refusal can come only from the ending.
    std::filesystem::rename(other, ScratchFile("picture.png"));
    EXPECT_FALSE(loose.DoOpenDocument(wxString::FromUTF8(ScratchFile("picture.png"))));
    EXPECT_FALSE(loose.GetPicture().HasPixels());
    EXPECT_TRUE(m_reporter.Texts().empty());
}

TEST_F(CImageDocumentTest, ComputedPictureSavesAsPpmOrBmp)
{
    wxDocument* opened = m_app->OpenDocumentOfType("IMAGE"); // names compare ignoring case
    // The cast gives null for a null document as well as for one of another class, so one
    // assertion covers both.
    CImageDocument* document = wxDynamicCast(opened, CImageDocument);
    ASSERT_NE(nullptr, document);
    const CRGBImage picture = Picture(7, 5, 4);
    document->SetComputedPicture(picture);
    EXPECT_TRUE(document->CanSave());
    EXPECT_TRUE(document->IsModified());
    EXPECT_TRUE(IsEnabled(*document, wxID_SAVE));
    EXPECT_TRUE(IsEnabled(*document, wxID_SAVEAS));

    const std::string ppm = ScratchFile("result.PBM");
    ASSERT_TRUE(document->OnSaveDocument(wxString::FromUTF8(ppm)));
    EXPECT_FALSE(document->IsModified());
    CRGBImage readPpm;
    ASSERT_TRUE(readPpm.ReadPPM(ppm));
    EXPECT_EQ(PixelsOf(picture), PixelsOf(readPpm));

    // The same document is saved a second time; the ending of the path alone selects the other
    // format.
    const std::string bmp = ScratchFile("result.bmp");
    ASSERT_TRUE(document->OnSaveDocument(wxString::FromUTF8(bmp)));
    CRGBImage readBmp;
    std::string error;
    ASSERT_TRUE(ReadBMPFile(bmp, readBmp, error)) << error;
    EXPECT_EQ(PixelsOf(picture), PixelsOf(readBmp));

    EXPECT_FALSE(document->OnSaveDocument(wxString::FromUTF8(ScratchFile("result.jpg"))));
    EXPECT_FALSE(std::filesystem::exists(ScratchFile("result.jpg")));
    // Here the ending is accepted but the folder does not exist, so the write itself fails. Unlike
    // the refused ending above, that produces a message.
    EXPECT_FALSE(document->OnSaveDocument(wxString::FromUTF8(ScratchFile("missing/result.bmp"))));
    ASSERT_EQ(1u, m_reporter.Texts().size()) << "only the failed write is reported";
    EXPECT_NE(std::string::npos, m_reporter.Texts()[0].find("result.bmp")) << m_reporter.Texts()[0];
}
