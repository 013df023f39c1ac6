/*
 * Drives the closest-point transform at three levels: the merging of candidate faces into one
 * lattice node, the building of faces and edges from a triangle list, and the polyhedron of a flat
 * edge. The first test feeds hand-made planes into a single node one after another, so each
 * expectation rests on the state the updates before it left. The other two build a BRep from flat
 * vertex and index arrays and walk its edges with makeEdge, which returns 2 for an open edge and 1
 * for one shared by two triangles.
 */
#include "fields/cpt/BRep.h"
#include "fields/cpt/ClosestPointTransform3D.h"
#include "fields/cpt/Grid.h"

#include <gtest/gtest.h>

#include <sstream>

using cpt::Point;

namespace
{

// A one-node lattice at the origin with every grid present.
struct COneNode
{
    cpt::FloatGrid distance, second, separation{0.5f};
    cpt::BoolGrid valid;
    cpt::PointGrid gradient, closest;
    cpt::IntGrid face;
    cpt::Grid grid;

    COneNode()
    {
        for (auto* g : {&distance, &second, &separation})
            g->Allocate(1, 1, 1);
        valid.Allocate(1, 1, 1);
        closest.Allocate(1, 1, 1);
        face.Allocate(1, 1, 1);
        // Extent 1 and equal lower and upper corners put the only node at the origin, so its
        // distance to a plane is simply how far the plane lies from the origin.
        grid = cpt::Grid(geom::RegularGrid<3, float>({{1, 1, 1}}, {{0, 0, 0}}, {{0, 0, 0}}), distance, second,
                         separation, valid, gradient, closest, face);
        grid.reset();
    }
};

// A face through a point with a normal, carrying an index.
cpt::Face Plane(const Point& through, const Point& normal, int index)
{
    // The fixed oblique vector only has to be non-parallel to the normal, else the cross product
    // is zero and cannot be normalized. For normal (0, 0, -1) it gives (0.5, -0.3, 0) before
    // normalizing.
    const Point a = ads::normalized(ads::cross(normal, Point{{0.3f, 0.5f, 0.7f}}));
    const Point b = ads::cross(normal, a);
    // For a unit normal, a x b is the normal again, so the three corners run counterclockwise
    // about it. The first corner is the given point, which in these tests is also the plane's
    // nearest point to the origin.
    return cpt::Face(through, through + a, through + b, normal, index);
}

} // namespace

TEST(ClosestPointTransformTest, TiesKeepTheFirstElementAndFeedTheSecondDistance)
{
    COneNode node;
    node.grid.update(0, 0, 0, Plane({{0, 0, 1}}, {{0, 0, -1}}, 7), 2.0f, 1);
    node.grid.update(0, 0, 0, Plane({{1, 0, 0}}, {{-1, 0, 0}}, 8), 2.0f, 1); // the same distance
    // Both planes are at distance 1. The later one does not displace face 7, but its distance
    // still becomes the second distance, and the separation is the gap between the two closest
    // points, sqrt(1 + 1).
    EXPECT_EQ(node.face.Get(0, 0, 0), 7);
    EXPECT_EQ(node.second.Get(0, 0, 0), 1.0f);
    EXPECT_FLOAT_EQ(node.separation.Get(0, 0, 0), std::sqrt(2.0f)); // between (0,0,1) and (1,0,0)
    const Point& vector = node.closest.Get(0, 0, 0);
    // With the node at the origin, the closest point and the vector to it have the same
    // components.
    EXPECT_EQ(vector, (Point{{0, 0, 1}}));

    node.grid.update(0, 0, 0, Plane({{0, 0.5f, 0}}, {{0, -1, 0}}, 9), 2.0f, 0); // nearer, signed
    EXPECT_EQ(node.face.Get(0, 0, 0), 9);
    // The origin is on the side this normal points to, so the signed distance is positive: (0 -
    // 0.5) * -1 = 0.5.
    EXPECT_EQ(node.distance.Get(0, 0, 0), 0.5f);
    EXPECT_EQ(node.second.Get(0, 0, 0), 1.0f); // the displaced nearest
    // The separation now runs from (0, 0.5, 0) to the former nearest point (0, 0, 1): sqrt(0.25 +
    // 1).
    EXPECT_FLOAT_EQ(node.separation.Get(0, 0, 0), std::sqrt(1.25f));

    // The node already holds 0.5, so neither this plane at 3 nor the next one at 2 can take the
    // nearest place.
    node.grid.update(0, 0, 0, Plane({{0, 0, 3}}, {{0, 0, -1}}, 10), 2.0f, 1); // beyond the maximum
    EXPECT_EQ(node.face.Get(0, 0, 0), 9);
    node.grid.update(0, 0, 0, Plane({{0, 0, 2}}, {{0, 0, -1}}, 11), 2.0f, 1); // exactly at it: accepted
    EXPECT_EQ(node.face.Get(0, 0, 0), 9);
}

TEST(ClosestPointTransformTest, BRepCountsAndInconsistentEdgesBecomeOpen)
{
    struct Case
    {
        const char* name;
        std::vector<float> vertices;
        std::vector<int> triangles;
        int edges;
        bool closed;
    };
    const std::vector<float> tetra = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    // An edge whose two triangles run it in opposite directions counts once: the tetrahedron has 4
    // * 3 / 2 = 6. The inconsistent pair also has 6, because both triangles run 0 to 1 and nothing
    // is shared: 2 * 3.
    const Case cases[] = {
        {"tetrahedron", tetra, {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3}, 6, true},
        {"single triangle", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, 3, false},
        // The second triangle repeats the orientation of the shared edge 0-1: it gets an open edge of its
        // own.
        {"inconsistent pair", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, -1, 0}, {0, 1, 2, 0, 1, 3}, 6, false},
    };
    for (const Case& c : cases)
    {
        cpt::BRep brep;
        ASSERT_TRUE(brep.make(c.vertices.data(), static_cast<int>(c.vertices.size() / 3), c.triangles.data(),
                              static_cast<int>(c.triangles.size() / 3), {{-1, -1, -1}}, {{2, 2, 2}}, 0.5f));
        EXPECT_EQ(brep.getEdgeCount(), c.edges) << c.name;
        EXPECT_EQ(brep.isClosed(), c.closed) << c.name;
        std::ostringstream text;
        brep.printInformation(text);
        EXPECT_NE(text.str().find(c.closed ? "The surface is closed." : "The surface is not closed."),
                  std::string::npos);
        int open = 0;
        cpt::Edge first, second;
        for (int k = 0; k < brep.getEdgeCount(); ++k)
            if (brep.makeEdge(k, first, second) == 2)
            {
                // An open edge fills both first and second, and each has sign 1.
                ++open;
                EXPECT_EQ(first.sign(), 1) << c.name;
                EXPECT_EQ(second.sign(), 1) << c.name;
            }
        // No case mixes the two kinds: either no edge is open or all of them are.
        EXPECT_EQ(open, c.closed ? 0 : c.edges) << c.name;
    }
    cpt::BRep brep;
    const std::vector<float> v = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const std::vector<int> bad = {0, 1, 2, 0, 3, 1};
    // Three vertices allow the indices 0 to 2, so the 3 in the second triangle makes the whole
    // call fail. The error text counts triangles from zero and names it Triangle 1.
    EXPECT_FALSE(brep.make(v.data(), 3, bad.data(), 2, {{0, 0, 0}}, {{1, 1, 1}}, 0.1f));
    EXPECT_NE(brep.error().find("Triangle 1"), std::string::npos);
}

TEST(ClosestPointTransformTest, FlatEdgesGetNoPolyhedron)
{
    // Two coplanar triangles: the shared edge is flat.
    const std::vector<float> square = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    const std::vector<int> triangles = {0, 1, 2, 0, 2, 3};
    cpt::BRep brep;
    ASSERT_TRUE(brep.make(square.data(), 4, triangles.data(), 2, {{-1, -1, -1}}, {{2, 2, 2}}, 0.5f));
    cpt::Edge first, second;
    int interior = 0;
    // Of the five edges only the diagonal 0-2 belongs to both triangles; the four sides are passed
    // over here.
    for (int k = 0; k < brep.getEdgeCount(); ++k)
        if (brep.makeEdge(k, first, second) == 1)
        {
            ++interior;
            // Sign 0 marks the edge as neither convex nor concave, and buildPolyhedron then leaves
            // the polyhedron without edges.
            EXPECT_EQ(first.sign(), 0);
            cpt::Polyhedron polyhedron;
            first.buildPolyhedron(polyhedron, 0.5f,
                                  geom::RegularGrid<3, float>({{4, 4, 4}}, {{-1, -1, -1}}, {{2, 2, 2}}));
            EXPECT_TRUE(polyhedron.edges.empty());
        }
    EXPECT_EQ(interior, 1);
}
