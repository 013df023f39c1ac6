// A mesh pane draws the midline surface of its highlighted dimensions once three complete ones are
// highlighted, and keeps the surface's centre vertex for the retrodeformation display.
#include "common/GuiTest.h"
#include "common/PanePicture.h"

#include "editor/DisplayFlags.h"
#include "editor/ui/panes/CMeshDataRegistrationWindow.h"
#include "landmarks/CLandmarkData.h"
#include "project/CMeshData.h"
#include "project/CMeshName.h"

#include <gtest/gtest.h>
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include <vector>

namespace
{
using P = Toolbox::CPoint<float>;

// Four left/right pairs mirrored about the plane z = 0.2 (facing the view) (so their midpoints lie on it),
// each a dimension; the fourth pair's right point is missing from the dimension (incomplete).
void AddPairs(CLandmarkData& landmarks)
{
    const std::vector<std::pair<P, P>> pairs = {{{0, 0, -0.8f}, {0, 0, 1.2f}},
                                                {{0.5f, 0.3f, -0.6f}, {0.5f, 0.3f, 1.0f}},
                                                {{-0.4f, -0.2f, 1.1f}, {-0.4f, -0.2f, -0.7f}}};
    for (const auto& [left, right] : pairs)
    {
        CLandmarkPoint a;
        a.position = left;
        CLandmarkPoint b;
        b.position = right;
        landmarks.AddDimension(landmarks.FindOrAddPoint(a, -1), landmarks.FindOrAddPoint(b, -1));
    }
    CLandmarkPoint lone;
    lone.position = {0, 0, 1};
    landmarks.AddDimension(landmarks.FindOrAddPoint(lone, -1), 99);
}

class MeshPaneMidlineGuiTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "Pane A");
        m_pane = new CMeshDataRegistrationWindow(m_frame, 1000, "A");
        m_frame->SetClientSize(128, 128);
        m_frame->Show();
        PumpUiEvents([this] { return m_pane->IsShownOnScreen(); }, 2000);
        m_specimen.SetStorage(CMeshBlend::CMeshName::Create("./", "specimen.ply"));
        m_specimen.axes = {Toolbox::CVector<float>(1, 0, 0), Toolbox::CVector<float>(0, 1, 0),
                           Toolbox::CVector<float>(0, 0, 1)};
        AddPairs(m_specimen.GetLandmarks());
        m_pane->SetMeshData(&m_specimen);
        m_pane->SetBounds({-1, 1, -1, 1, -1, 1});
        m_pane->SetDisplayFlags(0);
    }

    void TearDown() override
    {
        m_pane->SetMeshData(nullptr);
        m_frame->Destroy();
        PumpUiEvents([] { return false; }, 20);
    }

    // Pixels of one frame that are not the background (white).
    int CountDrawn()
    {
        int width = 0;
        int height = 0;
        const std::vector<std::uint8_t> pixels = RenderPane(*m_pane, width, height);
        int drawn = 0;
        for (std::size_t p = 0; p + 2 < pixels.size(); p += 3)
            drawn += pixels[p] + pixels[p + 1] + pixels[p + 2] < 3 * 250 ? 1 : 0;
        return drawn;
    }

    wxFrame* m_frame = nullptr;
    CMeshDataRegistrationWindow* m_pane = nullptr;
    CMeshBlend::CMeshData m_specimen;
};
} // namespace

TEST_F(MeshPaneMidlineGuiTest, ThreeCompleteDimensionsDrawTheSurfaceThroughTheirMidpoints)
{
    const int background = CountDrawn();
    m_pane->SetHighlightedDimensions({3, 1, 0});
    EXPECT_EQ(CountDrawn(), background) << "two complete dimensions draw nothing";
    EXPECT_FALSE(m_pane->GetMidlineSurface().IsDrawable());

    m_pane->SetHighlightedDimensions({2, 0, 3, 1});
    EXPECT_GT(CountDrawn(), background + 200);
    ASSERT_TRUE(m_pane->GetMidlineSurface().IsDrawable());
    EXPECT_EQ(m_pane->GetMidlineSurface().GetRecords().size(), 3u);
    EXPECT_NEAR(m_pane->GetMiddleVertex().z, 0.2f, 1e-3f);
    EXPECT_EQ(m_pane->GetHighlightedDimensions(), (std::vector<int>{0, 1, 2, 3})) << "sorted in place";

    // The surface stays for the centre vertex when the highlight is cleared; nothing is drawn then.
    m_pane->SetHighlightedDimensions({});
    EXPECT_EQ(CountDrawn(), background);
    EXPECT_NEAR(m_pane->GetMiddleVertex().z, 0.2f, 1e-3f);

    // A loading pane draws no midline surface.
    m_pane->SetHighlightedDimensions({0, 1, 2});
    m_pane->SetLoading(true);
    EXPECT_LE(CountDrawn(), background) << "a loading pane draws at most its overlay";
    m_pane->SetLoading(false);
}
