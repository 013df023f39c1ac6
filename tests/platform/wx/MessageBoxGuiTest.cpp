// The program's message boxes with a long list, through the real reporter and real key presses: the box
// stays within the screen with its buttons in view, and Return answers the default the user sees. Set
// TESSOREL_SCREENSHOT_DIR to keep a picture of the box.
#include "common/GuiTest.h"
#include "common/ModalDialogActor.h"
#include "platform/Reporter.h"
#include "platform/wx/CMessageBox.h"
#include "platform/wx/WxPlatform.h"

#include <gtest/gtest.h>

#include <wx/display.h>
#include <wx/frame.h>
#include <wx/imagpng.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <string>

namespace
{

// What the screen shows of window; black until the window has been drawn.
wxImage ScreenPicture(wxWindow& window)
{
    const wxSize size = window.GetSize();
    wxBitmap bitmap(size);
    wxMemoryDC memory(bitmap);
    wxWindowDC source(&window);
    memory.Blit(0, 0, size.GetWidth(), size.GetHeight(), &source, 0, 0);
    memory.SelectObject(wxNullBitmap);
    return bitmap.ConvertToImage();
}

// Saves what the screen shows of window, once drawn, as name.png in TESSOREL_SCREENSHOT_DIR, when that is
// set.
void SaveScreenshot(wxWindow& window, const std::string& name)
{
    const char* folder = std::getenv("TESSOREL_SCREENSHOT_DIR");
    if (folder == nullptr)
        return;
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxImage::AddHandler(new wxPNGHandler);
    wxImage picture;
    PumpUiEvents(
        [&]
        {
            picture = ScreenPicture(window);
            return picture.GetRed(picture.GetWidth() / 2, picture.GetHeight() - 2) != 0;
        });
    picture.SaveFile(std::string(folder) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
}

// The export's question about 2,000 specimens that have no pairs with the atlas.
std::string TwoThousandNames()
{
    std::string text = "These specimens have no correspondence with the atlas \"atlas.ply\" for the exported "
                       "primitives:";
    for (int k = 1; k <= 2000; ++k)
        text += "\r\n\tspecimen " + std::to_string(k) + ".ply";
    return text + "\r\n\nExport the other specimens and leave these out?\r\nYes: export the others.   No: "
                  "cancel the export.";
}

// The box lies within the screen, its two buttons, its texts and the default button in view; it shows the
// first names, the count of the others and the question, and holds the whole list in its scrolled text.
void LookAtTheBox(wxDialog& dialog, const wxRect& screen, int defaultId)
{
    const wxRect box = dialog.GetScreenRect();
    EXPECT_TRUE(screen.Contains(box))
        << "box at " << box.x << "," << box.y << ", " << box.width << "x" << box.height;
    int buttons = 0;
    for (wxWindow* child : dialog.GetChildren())
        if (auto* button = wxDynamicCast(child, wxButton))
        {
            ++buttons;
            EXPECT_TRUE(button->IsShownOnScreen()) << button->GetLabel();
            EXPECT_TRUE(box.Contains(button->GetScreenRect())) << button->GetLabel();
        }
    EXPECT_EQ(2, buttons);
    auto* defaultButton = wxDynamicCast(dialog.GetDefaultItem(), wxButton);
    EXPECT_TRUE(defaultButton != nullptr && defaultButton->GetId() == defaultId);
    bool saidHowMany = false;
    for (wxWindow* child : dialog.GetChildren())
        if (auto* text = wxDynamicCast(child, wxStaticText))
        {
            const std::string label = text->GetLabel().utf8_string();
            saidHowMany = label.find("specimen 4.ply\n\tand 1,996 more\n") != std::string::npos &&
                          label.find("Export the other specimens") != std::string::npos;
            EXPECT_TRUE(box.Contains(text->GetScreenRect()));
        }
    EXPECT_TRUE(saidHowMany) << "the first names, the count of the others and the question";
    auto* own = dynamic_cast<Platform::CMessageBox*>(&dialog);
    EXPECT_NE(nullptr, own) << "the program's own box, not the system's";
    if (own != nullptr)
    {
        EXPECT_NE(wxNOT_FOUND, own->GetWholeText()->GetValue().Find("\tspecimen 2000.ply\n"))
            << "the whole list";
        EXPECT_TRUE(box.Contains(own->GetWholeText()->GetScreenRect()));
    }
}

TEST(MessageBoxGuiTest, ABoxOfTwoThousandNamesStaysOnTheScreenWithItsButtons)
{
    const wxRect screen = wxDisplay(0u).GetGeometry();
    for (const bool defaultNo : {false, true})
    {
        SCOPED_TRACE(defaultNo ? "No is the default" : "Yes is the default");
        Platform::CMessage message{TwoThousandNames(), "Tessorel", Platform::MessageButtons::YesNo,
                                   Platform::MessageIcon::Question, defaultNo};
        bool looked = false;
        CModalDialogActor actor(
            [&](wxDialog& dialog)
            {
                looked = true;
                PumpUiEvents([&] { return dialog.IsShownOnScreen(); });
                LookAtTheBox(dialog, screen, defaultNo ? wxID_NO : wxID_YES);
                SaveScreenshot(dialog,
                               defaultNo ? "message-box-2000-names-no" : "message-box-2000-names-yes");
                // Without a window manager keys go to the window under the pointer.
                wxUIActionSimulator input;
                const wxRect box = dialog.GetScreenRect();
                input.MouseMove(box.GetPosition() + box.GetSize() / 2);
                wxYield();
                input.Char(WXK_RETURN);
            });
        const Platform::MessageAnswer answer = Platform::ShowMessage(message);
        EXPECT_TRUE(looked);
        EXPECT_EQ(defaultNo ? Platform::MessageAnswer::No : Platform::MessageAnswer::Yes, answer)
            << "Return answers the default button in view";
    }
}

// The box opens centred on the window it belongs to, wherever that window stands; on the screen when that
// window is hidden (not at the corner where a hidden window stands).
TEST(MessageBoxGuiTest, TheBoxOpensCentredOnItsWindowOrTheScreen)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(420, 260), wxSize(760, 700));
    frame->Show();
    PumpUiEvents([&] { return frame->IsShownOnScreen(); });
    Platform::CScopedMessageOwner scoped(frame);
    for (const bool shown : {true, false})
    {
        SCOPED_TRACE(shown ? "over its window" : "over the screen");
        frame->Show(shown);
        const wxRect around = shown ? frame->GetScreenRect() : wxDisplay(0u).GetClientArea();
        const wxPoint wanted = around.GetPosition() + around.GetSize() / 2;
        wxPoint centre;
        CModalDialogActor actor(
            [&](wxDialog& dialog)
            {
                // A window manager may place the box after it is shown: its place is read as it settles.
                PumpUiEvents(
                    [&]
                    {
                        const wxRect box = dialog.GetScreenRect();
                        centre = box.GetPosition() + box.GetSize() / 2;
                        return dialog.IsShownOnScreen() && std::abs(centre.x - wanted.x) <= 40 &&
                               std::abs(centre.y - wanted.y) <= 60;
                    },
                    3000);
                SaveScreenshot(dialog, shown ? "message-box-over-window" : "message-box-over-screen");
                dialog.EndModal(wxID_OK);
            });
        Platform::ShowMessage({TwoThousandNames(), "Tessorel", Platform::MessageButtons::YesNo,
                               Platform::MessageIcon::Question});
        EXPECT_NEAR(wanted.x, centre.x, 40) << "box centre " << centre.x << "," << centre.y;
        EXPECT_NEAR(wanted.y, centre.y, 60) << "box centre " << centre.x << "," << centre.y;
    }
    frame->Destroy();
}

} // namespace
