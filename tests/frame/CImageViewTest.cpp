// The image view under the running application: panning limits, landmarks from the mouse, drawing,
// printing and the three tools of its Tools menu.
#include "ImageDocumentTestFixture.h"

#include "toolbox/IntegrateIntensity.h"
#include "toolbox/MakeDifferenceImage.h"
#include "toolbox/ReadBMPFile.h"

#include <wx/dcmemory.h>

namespace
{

// Drives the image view with synthetic mouse events and menu commands, then checks what it stores,
// paints and opens. Mouse events reach the canvas window and change either the picture's position
// in the view or the landmarks in its document. The tools read those documents and add a new one
// at the end of the manager's list, where the tests pick it up. Clicks and colour checks are given
// in picture coordinates and shifted by the view's current picture position, so they stay valid
// wherever the picture lies.
class CImageViewTest : public CImageDocumentTestFixture
{
protected:
    static void SendMouse(CImageView& view, wxEventType type, const wxPoint& at, bool shift, bool leftDown)
    {
        // The event type and the button state are passed separately and have to agree: a motion
        // with the left button down is a drag, one without it is a plain move.
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetShiftDown(shift);
        event.SetLeftDown(leftDown);
        event.SetEventObject(view.GetViewWindow());
        // ProcessEvent runs the handlers before it returns, so callers can check the view at once
        // without pumping events.
        view.GetViewWindow()->GetEventHandler()->ProcessEvent(event);
    }

    // A Shift-click at picture coordinates (x, y).
    static void PlaceLandmark(CImageView& view, int x, int y)
    {
        // Mouse positions are relative to the canvas, so the picture's position is added. With the
        // picture at (10, 10), landmark (3, 4) needs a click at (13, 14).
        const wxPoint at = view.GetPicturePosition() + wxPoint(x, y);
        SendMouse(view, wxEVT_LEFT_DOWN, at, true, true);
        SendMouse(view, wxEVT_LEFT_UP, at, true, false);
    }

    // What OnDraw paints on a white-cleared bitmap of the canvas's size.
    static wxImage Drawn(CImageView& view)
    {
        wxBitmap bitmap(view.GetViewWindow()->GetClientSize(), 24);
        {
            // The inner scope ends the device context, which releases the bitmap before it is
            // converted to an image.
            wxMemoryDC dc(bitmap);
            view.OnDraw(&dc);
        }
        return bitmap.ConvertToImage();
    }

    static std::array<int, 3> ColourAt(const wxImage& image, int x, int y)
    {
        return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
    }

    // The colour of picture pixel (x, y), y counted from the top.
    static std::array<int, 3> PictureColour(const CRGBImage& picture, int x, int y)
    {
        // Rows are stored bottom first with 3 bytes per pixel and no padding, so y is flipped. In
        // a 30 x 20 picture, pixel (5, 7) lies in stored row 12 and starts at byte (12 * 30 + 5) *
        // 3 = 1095.
        const std::uint8_t* pixel = picture.GetPixels().data() +
                                    (std::size_t(picture.GetHeight() - 1 - y) * picture.GetWidth() + x) * 3;
        return {pixel[0], pixel[1], pixel[2]};
    }

    CImageDocument* NewestDocument() const
    {
        // New documents are appended to the list, which must not be empty here. Callers check its
        // size first, as otherwise an older document could be taken for the result.
        return wxDynamicCast(Manager().GetDocumentsVector().back(), CImageDocument);
    }
};

} // namespace

TEST_F(CImageViewTest, LimitsKeepAMarginOfThePictureVisible)
{
    // The margin is a quarter of the smaller client side, at most 40. The minimum is margin minus
    // picture size and the maximum is client size minus margin: in the first case 40 - 100 = -60
    // and 300 - 40 = 260. An empty picture gives the margin itself as minimum.
    const struct
    {
        wxSize client;
        wxSize picture;
        CImageView::CLimits limits;
    } cases[] = {
        {{300, 200}, {100, 50}, {-60, -10, 260, 160}}, // margin min(75, 50) capped at 40
        {{100, 60}, {30, 20}, {-15, -5, 85, 45}},      // margin min(25, 15)
        {{1000, 800}, {0, 0}, {40, 40, 960, 760}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.client.x << " x " << c.client.y);
        const CImageView::CLimits limits = CImageView::ComputeLimits(c.client, c.picture);
        EXPECT_EQ(c.limits.minX, limits.minX);
        EXPECT_EQ(c.limits.minY, limits.minY);
        EXPECT_EQ(c.limits.maxX, limits.maxX);
        EXPECT_EQ(c.limits.maxY, limits.maxY);
    }
    const CImageView::CLimits limits{-60, -10, 260, 160};
    // Each axis is limited on its own: x is one pixel too far left and moves to -60, while y is
    // cut from 500 to 160.
    EXPECT_EQ(wxPoint(-60, 160), CImageView::KeepInside({-61, 500}, limits));
    EXPECT_EQ(wxPoint(260, -10), CImageView::KeepInside({261, -500}, limits));
    EXPECT_EQ(wxPoint(10, 10), CImageView::KeepInside({10, 10}, limits));
    // With the minimum 5 above the maximum 3 the range is empty, and the result 5 shows that the
    // lower bound has the last word.
    EXPECT_EQ(wxPoint(5, 5), CImageView::KeepInside({0, 0}, {5, 5, 3, 3})) << "the minimum wins";
}

TEST_F(CImageViewTest, PrintsThePictureAsLargeAsThePageAllowsCentred)
{
    CRGBImage picture;
    picture.Create(2, 1, "two pixels");
    // Pixel bytes are in the order red, green, blue. With a single row, the bottom-first storage
    // does not matter.
    const std::uint8_t red[] = {255, 0, 0};
    const std::uint8_t blue[] = {0, 0, 255};
    std::copy(red, red + 3, picture.GetPixels().data());
    std::copy(blue, blue + 3, picture.GetPixels().data() + 3);
    CImageDocument* document = Open(WritePicture("print.bmp", picture));
    ASSERT_NE(nullptr, document);

    wxBitmap page(100, 200, 24);
    {
        wxMemoryDC dc(page);
        // The page is cleared to white first so that the area around the picture has a known
        // colour to test.
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        // The scale is the smaller of 100 / 2 and 200 / 1, that is 50, which gives 100 x 50
        // pixels. The space left above is (200 - 50) / 2 = 75.
        ViewOf(*document).PrintPage(dc, 100, 200, false);
    }
    const wxImage printed = page.ConvertToImage();
    // 100 x 50, centred: rows 75 to 124; red on the left half, blue on the right.
    EXPECT_EQ((std::array<int, 3>{255, 0, 0}), ColourAt(printed, 20, 100));
    // Columns 20 and 80 lie well away from the colour border at 50, where scaling might blend the
    // two pixels.
    EXPECT_EQ((std::array<int, 3>{0, 0, 255}), ColourAt(printed, 80, 100));
    EXPECT_EQ((std::array<int, 3>{255, 255, 255}), ColourAt(printed, 50, 60));
    EXPECT_EQ((std::array<int, 3>{255, 255, 255}), ColourAt(printed, 50, 140));
}

TEST_F(CImageViewTest, ShiftClicksPlaceLandmarksAndDragsPanWithinLimits)
{
    CImageDocument* document = Open(WritePicture("pan.pbm", Picture(100, 80, 5)));
    ASSERT_NE(nullptr, document);
    CImageView& view = ViewOf(*document);
    EXPECT_EQ(wxPoint(10, 10), view.GetPicturePosition());

    PlaceLandmark(view, 3, 4);
    PlaceLandmark(view, -5, 25); // outside the picture: still a landmark
    ASSERT_EQ(2, document->GetLandmarks().GetCount());
    EXPECT_EQ(Toolbox::CPoint<float>(3, 4, 0), *document->GetLandmarks().GetPoint(0));
    // Coordinates count from the picture's top left corner and may be negative: the click fell at
    // (5, 35) on the canvas with the picture at (10, 10).
    EXPECT_EQ(Toolbox::CPoint<float>(-5, 25, 0), *document->GetLandmarks().GetPoint(1));
    EXPECT_FALSE(document->GetLandmarks().IsMissing(0));
    EXPECT_EQ(0, document->GetLandmarks().GetFlag(0));
    EXPECT_FALSE(document->IsModified()) << "landmarks are never saved";

    // A plain drag moves the picture by the mouse's movement, kept inside the limits.
    const wxSize client = view.GetViewWindow()->GetClientSize();
    // The limits are computed from the real canvas size because the window's size is not fixed by
    // the test.
    const CImageView::CLimits limits = CImageView::ComputeLimits(client, {100, 80});
    SendMouse(view, wxEVT_LEFT_DOWN, {50, 50}, false, true);
    EXPECT_TRUE(view.GetViewWindow()->HasCapture());
    SendMouse(view, wxEVT_MOTION, {57, 53}, false, true);
    // The mouse went from (50, 50) to (57, 53), so the start position (10, 10) moves by (7, 3).
    EXPECT_EQ(wxPoint(17, 13), view.GetPicturePosition());
    SendMouse(view, wxEVT_MOTION, {50 + 5000, 50 - 5000}, false, true);
    EXPECT_EQ(wxPoint(limits.maxX, limits.minY), view.GetPicturePosition());
    SendMouse(view, wxEVT_LEFT_UP, {50 + 5000, 50 - 5000}, false, false);
    EXPECT_FALSE(view.GetViewWindow()->HasCapture());
    // The button is up now, so this motion must leave the picture alone even though it is far from
    // the last position.
    SendMouse(view, wxEVT_MOTION, {0, 0}, false, false);
    EXPECT_EQ(wxPoint(limits.maxX, limits.minY), view.GetPicturePosition()) << "no drag after release";
    EXPECT_EQ(2, document->GetLandmarks().GetCount()) << "plain clicks add no landmark";

    // A smaller window keeps the picture inside its limits; the old size brings the chosen place back.
    const wxPoint chosen = view.GetPicturePosition();
    view.GetViewWindow()->SetSize(200, 120);
    // The size change may arrive as a later event, so events are pumped until the position reacts.
    PumpUiEvents([&] { return view.GetPicturePosition() != chosen; });
    // Only x is forced to move. The new lowest y is 30 - 80 = -50, while a canvas with the full
    // margin of 40 put the chosen y at -40, which is still allowed.
    EXPECT_EQ(wxPoint(200 - 30, chosen.y), view.GetPicturePosition()) << "margin min(50, 30)";
    view.GetViewWindow()->SetSize(client);
    // This works only if the view keeps the chosen place apart from the limited one; had it
    // overwritten the choice with x = 170, the larger window would leave the picture there.
    PumpUiEvents([&] { return view.GetPicturePosition() == chosen; });
    EXPECT_EQ(chosen, view.GetPicturePosition());
}

TEST_F(CImageViewTest, DrawsThePictureItsOutlineAndTheLandmarks)
{
    const CRGBImage picture = Picture(30, 20, 6);
    CImageDocument* document = Open(WritePicture("draw.bmp", picture));
    ASSERT_NE(nullptr, document);
    CImageView& view = ViewOf(*document);
    PlaceLandmark(view, 15, 10);

    const wxImage drawn = Drawn(view);
    const wxPoint at = view.GetPicturePosition();
    // Three corners and one inner point reveal a flipped or shifted picture. All four avoid the
    // landmark's square, which covers columns 13 to 16 and rows 8 to 11.
    for (const wxPoint& p : {wxPoint(0, 0), wxPoint(29, 0), wxPoint(5, 7), wxPoint(29, 19)})
    {
        SCOPED_TRACE(testing::Message() << "picture pixel " << p.x << ", " << p.y);
        EXPECT_EQ(PictureColour(picture, p.x, p.y), ColourAt(drawn, at.x + p.x, at.y + p.y));
    }
    const std::array<int, 3> black{0, 0, 0};
    const std::array<int, 3> white{255, 255, 255};
    // The outline's edges, 2 pixels outside the picture on every side (corners may be blended).
    EXPECT_EQ(black, ColourAt(drawn, at.x - 2, at.y + 10));
    // The last column is 29 and the last row 19, so two pixels outside means 31 and 21.
    EXPECT_EQ(black, ColourAt(drawn, at.x + 31, at.y + 10));
    EXPECT_EQ(black, ColourAt(drawn, at.x + 15, at.y - 2));
    EXPECT_EQ(black, ColourAt(drawn, at.x + 15, at.y + 21));
    // One pixel outside is still white, as is three pixels outside, so the outline is a thin line
    // with a gap between it and the picture.
    EXPECT_EQ(white, ColourAt(drawn, at.x - 1, at.y - 1));
    EXPECT_EQ(white, ColourAt(drawn, at.x - 3, at.y + 5));
    // The landmark square covers (x - 2, y - 2) to (x + 1, y + 1).
    EXPECT_EQ(black, ColourAt(drawn, at.x + 13, at.y + 8));
    EXPECT_EQ(black, ColourAt(drawn, at.x + 16, at.y + 11));
    // This is the first pixel diagonally past the square, where the picture must show again.
    EXPECT_EQ(PictureColour(picture, 17, 12), ColourAt(drawn, at.x + 17, at.y + 12));
}

TEST_F(CImageViewTest, DifferenceToolOpensTheDifferenceAsANewDocumentThatSaves)
{
    const CRGBImage first = Picture(6, 4, 7);
    const CRGBImage second = Picture(6, 4, 90);
    CImageDocument* a = Open(WritePicture("a.bmp", first));
    CImageDocument* b = Open(WritePicture("b.pbm", second));
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    PlaceLandmark(ViewOf(*a), 1, 1); // landmarks do not matter to the difference

    std::vector<std::string> rows;
    RunWithChosenView(ViewOf(*a), CImageView::kCreateDifferenceImageId, b, rows);
    EXPECT_EQ(1u, rows.size()) << "only the other picture is listed";
    ASSERT_EQ(3u, Manager().GetDocumentsVector().size());
    CImageDocument* result = NewestDocument();
    ASSERT_NE(nullptr, result);
    CRGBImage expected;
    std::string error;
    // The expected pixels come from the toolbox function called directly, so this test covers the
    // path from command to new document rather than the arithmetic.
    ASSERT_TRUE(MakeDifferenceImage(first, second, expected, error));
    EXPECT_EQ(PixelsOf(expected), PixelsOf(result->GetPicture()));
    // Guards the comparison above: if the expected difference were all zero, a blank result would
    // pass too.
    EXPECT_NE(std::vector<std::uint8_t>(expected.GetPixels().size(), 0), PixelsOf(expected));
    EXPECT_TRUE(result->CanSave());
    EXPECT_EQ(PixelsOf(first), PixelsOf(a->GetPicture())) << "the inputs are unchanged";
    EXPECT_EQ(1, a->GetLandmarks().GetCount());
    EXPECT_TRUE(m_reporter.Texts().empty());

    const std::string saved = ScratchFile("difference.bmp");
    ASSERT_TRUE(result->OnSaveDocument(wxString::FromUTF8(saved)));
    CRGBImage readBack;
    ASSERT_TRUE(ReadBMPFile(saved, readBack, error)) << error;
    EXPECT_EQ(PixelsOf(expected), PixelsOf(readBack));
}

TEST_F(CImageViewTest, DifferenceOfPicturesOfDifferentSizesOrWithoutChoiceOpensNothing)
{
    CImageDocument* a = Open(WritePicture("a.pbm", Picture(6, 4, 1)));
    CImageDocument* wide = Open(WritePicture("wide.pbm", Picture(7, 4, 2)));
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, wide);
    std::vector<std::string> rows;
    // The widths 6 and 7 differ while the heights match, so one unequal side is enough for the
    // refusal.
    RunWithChosenView(ViewOf(*a), CImageView::kCreateDifferenceImageId, wide, rows);
    ASSERT_EQ(1u, m_reporter.Texts().size());
    EXPECT_EQ("Images are different size. Cannot perform difference operation.", m_reporter.Texts()[0]);
    EXPECT_EQ(2u, Manager().GetDocumentsVector().size());

    m_reporter.Clear();
    RunWithChosenView(ViewOf(*a), CImageView::kCreateDifferenceImageId, nullptr, rows);
    // The actor has to exist before the command is sent, because a modal dialog holds up
    // SendCommand until something ends it.
    CModalDialogActor cancel([](wxDialog& dialog) { dialog.EndModal(wxID_CANCEL); });
    SendCommand(ViewOf(*a), CImageView::kWarpId);
    // Without this check the test would also pass if no dialog had appeared. The picture has no
    // landmarks, yet cancelling brings no complaint about them.
    EXPECT_TRUE(cancel.HasActed());
    EXPECT_TRUE(m_reporter.Texts().empty()) << "no choice and Cancel do nothing";
    EXPECT_EQ(2u, Manager().GetDocumentsVector().size());
}

TEST_F(CImageViewTest, IntegrateIntensityShowsTheReport)
{
    const CRGBImage picture = Picture(5, 5, 8);
    CImageDocument* document = Open(WritePicture("bright.pbm", picture));
    ASSERT_NE(nullptr, document);
    SendCommand(ViewOf(*document), CImageView::kIntegrateIntensityId);
    ASSERT_EQ(1u, m_reporter.Messages().size());
    // The message must be exactly the toolbox function's report for the same pixels.
    EXPECT_EQ(IntegrateIntensity(picture), m_reporter.Messages()[0].text);
    EXPECT_EQ(Platform::MessageIcon::Information, m_reporter.Messages()[0].icon);
    EXPECT_EQ(1u, Manager().GetDocumentsVector().size());
}

TEST_F(CImageViewTest, WarpNeedsFourMatchingLandmarksAndOpensTheWarp)
{
    const CRGBImage sourcePicture = Picture(12, 9, 9);
    CImageDocument* source = Open(WritePicture("source.bmp", sourcePicture));
    CImageDocument* target = Open(WritePicture("target.pbm", Picture(10, 11, 10)));
    ASSERT_NE(nullptr, source);
    ASSERT_NE(nullptr, target);
    const wxPoint points[] = {{1, 1}, {8, 2}, {2, 8}, {7, 7}};
    // Three landmarks are one short of the minimum; the fourth is added between the two runs
    // below.
    for (int i = 0; i < 3; ++i)
        PlaceLandmark(ViewOf(*source), points[i].x, points[i].y);

    std::vector<std::string> rows;
    // The target has no landmarks yet, so the counts differ as well, but the message about four
    // points comes first. With four on the source, the second run gets past that check and meets
    // the mismatch, 4 against 0.
    RunWithChosenView(ViewOf(*source), CImageView::kWarpId, target, rows);
    PlaceLandmark(ViewOf(*source), points[3].x, points[3].y);
    RunWithChosenView(ViewOf(*source), CImageView::kWarpId, target, rows);
    ASSERT_EQ(2u, m_reporter.Texts().size());
    EXPECT_EQ("You need at least four points to perform the warping operation", m_reporter.Texts()[0]);
    EXPECT_EQ("Images have a differing number of landmarks. Cannot perform warping operation.",
              m_reporter.Texts()[1]);
    EXPECT_EQ(2u, Manager().GetDocumentsVector().size());

    // The same landmarks on the target: the warp is the source's picture on the target's canvas.
    m_reporter.Clear();
    // The source keeps its four landmarks from above, so only the target needs them now.
    for (const wxPoint& p : points)
        PlaceLandmark(ViewOf(*target), p.x, p.y);
    RunWithChosenView(ViewOf(*source), CImageView::kWarpId, target, rows);
    EXPECT_TRUE(m_reporter.Texts().empty());
    ASSERT_EQ(3u, Manager().GetDocumentsVector().size());
    const CImageDocument* warped = NewestDocument();
    ASSERT_NE(nullptr, warped);
    // The size is the target's 10 x 11, not the source's 12 x 9.
    EXPECT_EQ(10, warped->GetWidth());
    EXPECT_EQ(11, warped->GetHeight());
    EXPECT_TRUE(warped->CanSave());
}

TEST_F(CImageViewTest, MenusHoldTheToolsAndKeepThemWhenTheRenderMenuIsBuilt)
{
    CImageDocument* document = Open(WritePicture("menus.pbm", Picture(5, 5, 11)));
    ASSERT_NE(nullptr, document);
    CImageView& view = ViewOf(*document);
    wxFrame* frame = wxDynamicCast(view.GetFrame(), wxFrame);
    ASSERT_NE(nullptr, frame);
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(nullptr, bar);
    view.BuildRenderMenu(bar); // as the main frame does when the menu bar opens
    // Menu positions count from zero, so index 2 is the third menu.
    EXPECT_EQ("&View", bar->GetMenuLabel(2)) << "the rendering options go into the third menu";
    const struct
    {
        int id;
        const char* text;
        const char* help;
    } items[] = {
        {CImageView::kCreateDifferenceImageId, "&Create difference image",
         "Creates a difference image between this image and another open image."},
        {CImageView::kIntegrateIntensityId, "&Integrate intensity",
         "Integrates the intensity value over the image (useful on difference images)"},
        {CImageView::kWarpId, "&Warp...", ""},
    };
    // The menu is looked up after the render menu was built, so the checks below prove that
    // building it left the tools in place.
    const wxMenu* tools = bar->GetMenu(bar->FindMenu("&Tools"));
    ASSERT_NE(nullptr, tools);
    for (const auto& item : items)
    {
        SCOPED_TRACE(item.text);
        const wxMenuItem* found = tools->FindItem(item.id);
        ASSERT_NE(nullptr, found);
        // The item label keeps its "&" mnemonic marks, so the expected texts contain them too.
        EXPECT_EQ(item.text, found->GetItemLabel());
        EXPECT_EQ(item.help, found->GetHelp());
        wxUpdateUIEvent update(item.id);
        view.ProcessEvent(update);
        // The enabled flag of a new update event starts as false, so a true value shows that the
        // view handled the command and switched it on.
        EXPECT_TRUE(update.GetEnabled());
    }
}
