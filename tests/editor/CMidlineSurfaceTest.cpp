#include "editor/CMidlineSurface.h"

#include "landmarks/CLandmarkData.h"

#include <gtest/gtest.h>

#include <cmath>

using Point = Toolbox::CPoint<float>;

namespace
{
int AddPoint(CLandmarkData& set, Point p)
{
    CLandmarkPoint point;
    point.position = p;
    return set.FindOrAddPoint(point, -1);
}

// Dimensions across a bent midline: left point (-2 + bend, y, z), right point (2 + bend, y, z); every
// second one is drawn right to left.
CLandmarkData Dimensions()
{
    CLandmarkData set;
    const Point mids[] = {Point(0, 0, 0), Point(0.3f, 4, 0), Point(-0.2f, 0, 5), Point(0.5f, 4, 6),
                          Point(0.1f, 2, 3)};
    for (int i = 0; i < 5; ++i)
    {
        const Point left(mids[i].x - 2, mids[i].y, mids[i].z);
        const Point right(mids[i].x + 2, mids[i].y, mids[i].z);
        const int a = AddPoint(set, i % 2 ? right : left);
        const int b = AddPoint(set, i % 2 ? left : right);
        set.AddDimension(a, b);
    }
    return set;
}

float DistanceToMesh(const CMesh& mesh, const Point& p)
{
    float best = 1e30f;
    for (int k = 0; k < mesh.GetVertexCount(); ++k)
    {
        const auto d = mesh.GetVertex(k) - p;
        best = std::min(best, std::sqrt(d.Dot(d)));
    }
    return best;
}
} // namespace

// The surface passes through each midpoint even with directions drawn both ways.
TEST(CMidlineSurface, PassesThroughEveryMidpoint)
{
    const CLandmarkData set = Dimensions();
    CMidlineSurface surface;
    std::vector<int> highlighted{4, 0, 2, 1, 3};
    ASSERT_TRUE(surface.Update(highlighted, set, Toolbox::CVector<float>(0, 1, 0)));
    EXPECT_EQ(highlighted, (std::vector<int>{0, 1, 2, 3, 4}));
    ASSERT_TRUE(surface.IsDrawable());
    ASSERT_EQ(surface.GetMesh().GetVertexCount(), 101 * 101);
    EXPECT_EQ(surface.GetMesh().GetTriangleCount(), 20000);
    // Grid vertices lie under 0.06 apart here; the flat plane misses some midpoints by 0.3.
    for (const auto& record : surface.GetRecords())
        EXPECT_LT(DistanceToMesh(surface.GetMesh(), record.midpoint), 0.08f);
    // Directions were summed consistently: the normal runs along x, so all vertices keep x near 0.
    for (int k = 0; k < surface.GetMesh().GetVertexCount(); k += 97)
        EXPECT_LT(std::abs(surface.GetMesh().GetVertex(k).x), 3.0f);
}

// The same dimensions in another order recompute nothing; too few complete dimensions draw nothing
// but keep the last mesh for its middle vertex.
TEST(CMidlineSurface, RecomputesOnlyOnChangeAndNeedsThreeComplete)
{
    CLandmarkData set = Dimensions();
    CMidlineSurface surface;
    EXPECT_EQ(surface.GetMiddleVertex(), Point(0, 0, 0));
    std::vector<int> highlighted{0, 1, 2};
    ASSERT_TRUE(surface.Update(highlighted, set, Toolbox::CVector<float>(0, 1, 0)));
    const Point middle = surface.GetMiddleVertex();
    std::vector<int> again{2, 0, 1};
    EXPECT_FALSE(surface.Update(again, set, Toolbox::CVector<float>(0, 1, 0)));

    set.AddDimension(-1, 0); // incomplete
    std::vector<int> withIncomplete{0, 1, 5};
    EXPECT_TRUE(surface.Update(withIncomplete, set, Toolbox::CVector<float>(0, 1, 0)));
    EXPECT_FALSE(surface.IsDrawable());
    EXPECT_EQ(surface.GetRecords().size(), 2u);
    EXPECT_EQ(surface.GetMiddleVertex(), middle);
    std::vector<int> none;
    surface.Update(none, set, Toolbox::CVector<float>(0, 1, 0));
    EXPECT_FALSE(surface.IsDrawable());
}
