// A project closed with File Close and opened again in the same running program: the new window's pane A
// is on the screen and draws the model loaded into it.
#include "ProjectWindowFixture.h"

namespace
{
class ProjectReopenGuiTest : public CProjectWindowFixture
{
protected:
    // Loads the model "skull" into pane A and checks that the pane is on the screen and draws it: the
    // orange surface beside the centre (off the principal axes drawn from it), the white background in a
    // corner.
    void LoadSkullAndExpectItDrawn(CRegistrationView& view)
    {
        EXPECT_TRUE(view.GetPaneA()->IsShownOnScreen());
        Select(view, "skull");
        SendCommand(kLoadIntoA);
        WaitForLoads(view);
        ASSERT_EQ("A - skull", view.GetButton(0)->GetLabel());
        int width = 0;
        int height = 0;
        const std::vector<std::uint8_t> pixels = RenderPane(*view.GetPaneA(), width, height);
        ASSERT_GT(width, 20);
        const auto at = [&](int x, int y)
        {
            const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
            return std::array<int, 3>{pixels[i], pixels[i + 1], pixels[i + 2]};
        };
        const auto surface = at(width / 2 + width / 20, height / 2 + width / 20);
        EXPECT_GT(surface[0], surface[2] + 20) << "the orange surface beside the centre";
        const auto corner = at(2, height - 3);
        EXPECT_GT(corner[0], 250) << "the white background in a corner";
        EXPECT_GT(corner[2], 250) << "the white background in a corner";
    }
};
} // namespace

TEST_F(ProjectReopenGuiTest, PaneAIsShownAndDrawsAfterCloseAndReopen)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    LoadSkullAndExpectItDrawn(*view);

    SendCommand(CommandId::FileClose);
    PumpUiEvents([this] { return m_app->GetDocManager()->GetDocumentsVector().empty(); }, 3000);
    ASSERT_TRUE(m_app->GetDocManager()->GetDocumentsVector().empty());

    view = Open();
    ASSERT_NE(nullptr, view);
    LoadSkullAndExpectItDrawn(*view);
    EXPECT_TRUE(m_reporter.Texts().empty()) << m_reporter.Texts().front();
}
