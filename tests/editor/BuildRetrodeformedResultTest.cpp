// Pane C's retrodeformation result on the real scans: dimensions placed across each scan's middle plane,
// every method run as the program runs it, and the turned specimen built and framed. The grid box holds
// every vertex and landmark point of the result and fits it tightly.
#include "editor/BuildRetrodeformedResult.h"

#include "common/DimensionsAcrossTheMiddle.h"

#include "editor/ComputeFramingExtent.h"
#include "editor/MidlineMiddleVertex.h"
#include "landmarks/CLandmarkData.h"
#include "morphometrics/CRetrodeformationRequest.h"
#include "morphometrics/MakeRetrodeformationRequest.h"
#include "morphometrics/RunRetrodeformation.h"
#include "toolbox/CMesh.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/CStlFile.h"
#include "toolbox/ComputePrincipalAxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
using Point = Toolbox::CPoint<float>;
using CExtent = std::array<float, 6>;

// The box stores a low and a high wall for each axis in turn: e[0] and e[1] for x, e[2] and e[3]
// for y, e[4] and e[5] for z. Slack moves each wall outward and the comparisons are inclusive, so
// a point lying on a wall counts as held. A NaN coordinate fails its comparisons and counts as
// outside.
bool Holds(const CExtent& e, const Point& p, float slack)
{
    return p.x >= e[0] - slack && p.x <= e[1] + slack && p.y >= e[2] - slack && p.y <= e[3] + slack &&
           p.z >= e[4] - slack && p.z <= e[5] + slack;
}

// The longest edge sets the scale for the rounding tolerance, so one relative factor suits scans
// of different sizes.
float Longest(const CExtent& e)
{
    return std::max({e[1] - e[0], e[3] - e[2], e[5] - e[4]});
}
} // namespace

TEST(BuildRetrodeformedResultTest, TheGridBoxHoldsTheTurnedScanAndFitsIt)
{
    for (const char* scan : {"bunny.ply", "wuson.stl"})
    {
        SCOPED_TRACE(scan);
        CMesh mesh;
        std::string error;
        const std::string path = std::string(TESSOREL_TEST_DATA_DIR "/") + scan;
        // The file suffix picks the reader; both leave their reason in error, which the assertion
        // below prints.
        const bool read = path.ends_with(".stl") ? CStlFile().Load(path, mesh, CProgressManager(), error)
                                                 : CPlyFile().Load(path, mesh, CProgressManager(), error);
        ASSERT_TRUE(read) << error;
        const CLandmarkData landmarks = DimensionsAcrossTheMiddle(mesh);
        std::vector<Point> vertices(mesh.GetVertices().begin(), mesh.GetVertices().end());
        Point centroid;
        Toolbox::CVector<float> axes[3];
        std::array<float, 6> extents{};
        ComputePrincipalAxes(vertices, centroid, axes[0], axes[1], axes[2], extents);
        CRetrodeformationPane pane;
        // The pane keeps a pointer to the landmarks, so they must stay alive while requests are
        // made from it.
        pane.landmarks = &landmarks;
        pane.dimensions = {0, 1, 2, 3, 4, 5};
        pane.hasMiddleVertex =
            ComputeMidlineMiddleVertex(landmarks, pane.dimensions, axes[1], pane.middleVertex);
        ASSERT_TRUE(pane.hasMiddleVertex);
        for (const std::int32_t method : {kRetroSingleAxis, kRetroClosedForm})
        {
            SCOPED_TRACE(method);
            CRetrodeformationRequest request;
            // The second pane is default-constructed, so the request is made from one specimen
            // alone.
            ASSERT_TRUE(MakeRetrodeformationRequest(pane, CRetrodeformationPane(), method,
                                                    {0, 180, -90, 90, 0, 0, 121, 121, 100, 100}, request,
                                                    error))
                << error;
            const CRetrodeformationOutcome outcome = RunRetrodeformation(request);
            ASSERT_FALSE(outcome.failed) << outcome.message;
            CMesh red;
            CMesh blue;
            CMesh combined;
            CLandmarkData moved;
            const CExtent box =
                BuildRetrodeformedResult(outcome.matrix, mesh, landmarks, red, blue, combined, moved);
            // Red stays empty in this result; the turned specimen appears in blue and again in
            // combined, each with as many vertices as the scan.
            EXPECT_EQ(0, red.GetVertexCount());
            ASSERT_EQ(mesh.GetVertexCount(), blue.GetVertexCount());
            ASSERT_EQ(mesh.GetVertexCount(), combined.GetVertexCount());
            ASSERT_EQ(landmarks.GetNumberOfPoints(), moved.GetNumberOfPoints());
            // Every vertex drawn and every landmark point inside the box; each wall touched by a vertex.
            const float slack = 1e-5f * Longest(box);
            // Every low end starts at +infinity and every high end at -infinity, so the first
            // vertex replaces both.
            CExtent reached = {INFINITY, -INFINITY, INFINITY, -INFINITY, INFINITY, -INFINITY};
            int outside = 0;
            for (const CMesh* drawn : {&blue, &combined})
                for (int i = 0; i < drawn->GetVertexCount(); ++i)
                {
                    const Point& p = drawn->GetVertex(i);
                    // Misses are counted and checked once after the loops, so a wrong box gives
                    // one failure instead of one per vertex.
                    outside += Holds(box, p, slack) ? 0 : 1;
                    const float c[3] = {p.x, p.y, p.z};
                    for (int axis = 0; axis < 3; ++axis)
                    {
                        // Axis 1 (y) updates slots 2 and 3, the same layout as the box, which lets
                        // the two arrays be compared slot by slot below.
                        reached[2 * axis] = std::min(reached[2 * axis], c[axis]);
                        reached[2 * axis + 1] = std::max(reached[2 * axis + 1], c[axis]);
                    }
                }
            EXPECT_EQ(0, outside) << "vertices outside the grid box";
            for (const CLandmarkPoint& point : moved.GetPoints())
                EXPECT_TRUE(Holds(box, point.position, slack)) << "a landmark point outside the grid box";
            // Containment alone would accept a box that is far too large, so the walls are also
            // compared with the vertices' own range. Landmark points are not part of reached: one
            // that pushed a wall out beyond the vertices by more than slack would fail here.
            for (int k = 0; k < 6; ++k)
                EXPECT_NEAR(reached[k], box[k], slack) << "wall " << k << " fits the result";
        }
    }
}
