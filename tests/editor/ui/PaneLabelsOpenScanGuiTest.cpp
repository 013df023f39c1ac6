// The labels of the bunny scan open at its base, as pane A shows them from around it: a label whose landmark
// is in sight is drawn whole over the surface, the axes and the box around it; the label of a landmark
// behind the surface is not drawn. Set TESSOREL_SCREENSHOT_DIR to keep the pictures.
#include "ProjectWindowFixture.h"

#include "editor/CollectPrimitiveLabels.h"
#include "editor/DisplayFlags.h"
#include "morphometrics/TreeScans.h"
#include "project/CMeshData.h"

#include <GL/glu.h>

namespace
{
using Point = Toolbox::CPoint<float>;

// A picture of a pane with the matrices it was drawn with.
struct CPaneShot
{
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
    double modelView[16] = {};
    double projection[16] = {};
    int viewport[4] = {};

    // The point's pixel, counted from the top left.
    std::array<double, 2> Project(const Point& p) const
    {
        double x = 0, y = 0, z = 0;
        gluProject(p.x, p.y, p.z, modelView, projection, viewport, &x, &y, &z);
        return {x, height - 1 - y};
    }

    bool IsDark(int x, int y) const
    {
        const std::array<int, 3> c = PixelAt(pixels, width, height, x, y);
        return std::max({c[0], c[1], c[2]}) < 90;
    }
};

// The pixel's distance from the segment a-b.
double DistanceToSegment(double x, double y, const std::array<double, 2>& a, const std::array<double, 2>& b)
{
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double length = dx * dx + dy * dy;
    const double t = length > 0 ? std::clamp(((x - a[0]) * dx + (y - a[1]) * dy) / length, 0.0, 1.0) : 0.0;
    return std::hypot(x - a[0] - t * dx, y - a[1] - t * dy);
}

class PaneLabelsOpenScanGuiTest : public CProjectWindowFixture
{
public:
    // The project "Scans" with the scans of TreeScans.h: "open.ply" is the bunny open at its base; its
    // landmark s4 lies at the bottom of the grid box, where the base was.
    void MakeProject() override
    {
        m_path = (m_folder / "scans.tess").string();
        ASSERT_TRUE(CModelDatabase::CreateNewFile("Scans", m_path));
        CModelDatabase database;
        ASSERT_TRUE(database.Open(m_path));
        ImportSpecimens(database, TreeScans::MakeSpecimens(),
                        {std::begin(TreeScans::kNames), std::end(TreeScans::kNames)});
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(database.UpdateFile());
    }

    // Turns the pane's view by angle degrees about the screen's axis (x, y, 0) through the box's centre,
    // as a trackball drag does.
    static void Turn(CRegistrationWindow& pane, float angle, float x, float y)
    {
        pane.LockContext();
        if (pane.GetContext().MakeCurrent())
        {
            glMatrixMode(GL_MODELVIEW);
            GLfloat m[16];
            glGetFloatv(GL_MODELVIEW_MATRIX, m);
            glLoadIdentity();
            glRotatef(angle, x, y, 0.0f);
            glMultMatrixf(m);
        }
        pane.GetContext().ReleaseCurrent();
        pane.UnlockContext();
    }

    static CPaneShot Shot(CRegistrationWindow& pane, std::uint32_t flags, const std::string& name)
    {
        CPaneShot shot;
        pane.SetDisplayFlags(flags);
        shot.pixels = RenderPane(pane, shot.width, shot.height);
        SavePixels(shot.pixels, shot.width, shot.height, name);
        pane.LockContext();
        if (pane.GetContext().MakeCurrent())
        {
            glGetDoublev(GL_MODELVIEW_MATRIX, shot.modelView);
            glGetDoublev(GL_PROJECTION_MATRIX, shot.projection);
            glGetIntegerv(GL_VIEWPORT, shot.viewport);
        }
        pane.GetContext().ReleaseCurrent();
        pane.UnlockContext();
        return shot;
    }

    // Of the dark pixels that the label drawn alone shows near its text (its arrow left out): their
    // number, and the share of them that are dark in the scene as well.
    static std::pair<int, double> ShownShare(const CPaneShot& alone, const CPaneShot& scene,
                                             const CLabelledVector& label)
    {
        const std::array<double, 2> text = alone.Project(label.position - label.direction * 0.1f);
        const std::array<double, 2> tail = alone.Project(label.position);
        const std::array<double, 2> head = alone.Project(label.position + label.direction);
        int ink = 0;
        int shown = 0;
        for (int y = static_cast<int>(text[1]) - 24; y <= static_cast<int>(text[1]) + 24; ++y)
            for (int x = static_cast<int>(text[0]) - 30; x <= static_cast<int>(text[0]) + 30; ++x)
                if (x >= 0 && y >= 0 && x < alone.width && y < alone.height && alone.IsDark(x, y) &&
                    DistanceToSegment(x, y, tail, head) > 2.5)
                {
                    ++ink;
                    shown += scene.IsDark(x, y) ? 1 : 0;
                }
        return {ink, ink > 0 ? static_cast<double>(shown) / ink : 0.0};
    }
};
} // namespace

// A view of a pane: the turns from the view before, and the numbers of the single points whose labels are
// whole and of those whose labels are hidden.
struct CLabelView
{
    struct CTurn
    {
        float angle, x, y;
    };
    const char* name;
    std::vector<CTurn> turns;
    std::vector<int> whole;
    std::vector<int> hidden;
};

// Turns the pane through the views; in each, the labels drawn alone (and their arrows, at the sizes of the
// scene) against the scene.
void CheckLabelViews(CRegistrationWindow& pane, const std::string& paneName,
                     const std::vector<CLabelledVector>& labels, const std::vector<CLabelView>& views)
{
    const std::uint32_t scene = pane.GetDisplayFlags();
    std::uint32_t sizes = 0;
    for (std::uint32_t bit : DisplayFlags::kFontBits)
        sizes |= bit;
    for (std::uint32_t bit : DisplayFlags::kLandmarkBits)
        sizes |= bit;
    for (const CLabelView& v : views)
    {
        for (const CLabelView::CTurn& turn : v.turns)
            PaneLabelsOpenScanGuiTest::Turn(pane, turn.angle, turn.x, turn.y);
        const std::string name = paneName + "_" + v.name;
        const CPaneShot alone =
            PaneLabelsOpenScanGuiTest::Shot(pane, scene & sizes, "open_labels_alone_" + name);
        const CPaneShot drawn = PaneLabelsOpenScanGuiTest::Shot(pane, scene, "open_labels_" + name);
        pane.SetDisplayFlags(scene);
        for (const bool whole : {true, false})
            for (int number : whole ? v.whole : v.hidden)
            {
                const auto [ink, share] =
                    PaneLabelsOpenScanGuiTest::ShownShare(alone, drawn, labels[number - 1]);
                EXPECT_GT(ink, 20) << name << ": s" << number << " drawn alone";
                if (whole)
                    EXPECT_GT(share, 0.95) << name << ": s" << number << " is whole";
                else
                    EXPECT_LT(share, 0.05) << name << ": s" << number << " is hidden";
            }
    }
}

// The open scan in pane A, the closed one in pane B, their morph in pane C; each pane from its first view
// and from below into the opening. The labels of the landmarks in sight are as dark as drawn alone; those
// of landmarks behind the surface (the nose behind the head, the base under the closed scan) show nothing.
// From below, pane A's "s4" hangs in the opening beside the rim and "s6" is seen from inside the scan with
// its label outside the wall: both are whole.
TEST_F(PaneLabelsOpenScanGuiTest, LabelsOfLandmarksInSightAreWholeAndOthersHidden)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    LoadInto(*view, "open.ply", kLoadIntoA);
    LoadInto(*view, "atlas.ply", kLoadIntoB);
    CMeshDataRegistrationWindow* paneA = view->GetPaneA();
    CPointSetRegistrationWindow* paneC = view->GetPaneC();
    ASSERT_NE(nullptr, paneA->GetMeshData());
    const std::vector<CLabelView::CTurn> below = {{-30, 1, 0}, {45, 0, 1}, {240, 1, 0}};

    std::vector<CLabelledVector> labels;
    std::vector<CLabelledVector> named;
    CollectPrimitiveLabels(paneA->GetMeshData()->GetLandmarks(),
                           CPrimitiveLabelRule::ForMeshPane(paneA->GetDisplayFlags(), paneA->GetGlyphSize()),
                           labels, named);
    ASSERT_EQ(6u, labels.size());
    CheckLabelViews(*paneA, "A", labels, {{"first", {}, {2, 6}, {1, 5}}, {"below", below, {4, 6}, {}}});

    labels.clear();
    CollectPrimitiveLabels(paneC->GetLandmarks(), CPrimitiveLabelRule::ForPaneC(paneC->GetGlyphSize()),
                           labels, named);
    ASSERT_EQ(6u, labels.size());
    CheckLabelViews(*paneC, "C", labels,
                    {{"first", {}, {1, 2, 3, 6}, {4}}, {"below", below, {2, 3, 4, 5}, {1}}});
}
