// Mirroring a specimen's landmarks: relabelling after Yes and No on a symmetric specimen with every kind
// of primitive, a base plane off the midline (asked again, nothing scrambled), primitives without a clear
// counterpart kept and counted, the messages, a specimen without a complete base plane, and the mirrored
// mesh's orientation.

#include "project/MatchMirroredPrimitives.h"
#include "project/ReflectLandmarkData.h"

#include "landmarks/CLandmarkData.h"

#include "toolbox/CMesh.h"

#include <gtest/gtest.h>

using Point = Toolbox::CPoint<float>;

namespace
{

constexpr float kTolerance = 0.25f;

int Add(CLandmarkData& data, float x, float y, float z)
{
    CLandmarkPoint point;
    point.position = Point(x, y, z);
    point.normal = Toolbox::CVector<float>(x, 1, 0);
    return data.FindOrAddPoint(point, -1);
}

// Base-plane corners 0 to 3 in the plane y = 0 at x = left and right, z = -1 and 1: the plane of
// symmetry it stands for is x = (left + right) / 2.
CLandmarkData WithBasePlane(float left, float right)
{
    CLandmarkData data;
    const float corners[4][2] = {{left, -1}, {right, -1}, {left, 1}, {right, 1}};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_TRUE(data.SetBasePlanePoint(k, Add(data, corners[k][0], 0, corners[k][1])));
    }
    return data;
}

// A patch whose cell (r, c) lies at cell(r, c).
template <typename Cell> int AddPatch(CLandmarkData& data, Cell cell)
{
    CPatch::CIndexGrid grid{};
    for (int k = 0; k < 9; ++k)
    {
        const Point p = cell(k / 3, k % 3);
        grid[static_cast<std::size_t>(k)] = Add(data, p.x, p.y, p.z);
    }
    return data.AddPatch(grid);
}

// A head symmetric about x = 0 with every kind of primitive: eyes (single points 0 and 1) and a nose
// (2); curves along the left and right cheek and one across the forehead; patches on the left and right
// and one across the chin; a dimension between the eyes. Ten primitives.
CLandmarkData Head(float left, float right)
{
    CLandmarkData data = WithBasePlane(left, right);
    const int leftEye = Add(data, -2, 1, 0.5f);
    const int rightEye = Add(data, 2, 1, 0.5f);
    data.AddSinglePoint(leftEye);
    data.AddSinglePoint(rightEye);
    data.AddSinglePoint(Add(data, 0, 2, 0.25f));
    for (const float side : {-1.0f, 1.0f})
        data.AddCurve(Add(data, 2 * side, 0, -1), Add(data, 2.5f * side, 0.5f, -1),
                      Add(data, 3 * side, 1, -1));
    data.AddCurve(Add(data, -1, 3, 0), Add(data, 0, 3.2f, 0), Add(data, 1, 3, 0));
    for (const float side : {-1.0f, 1.0f})
        AddPatch(data, [side](int r, int c) { return Point(side * (3 + 0.5f * c), 0.5f * r, 2); });
    AddPatch(data, [](int r, int c) { return Point(0.5f * (c - 1), -2 - 0.5f * r, 0.3f * r); });
    data.AddDimension(leftEye, rightEye);
    return data;
}

Point Mirrored(const Point& p)
{
    return Point(-p.x, p.y, p.z);
}

void ExpectAt(const CLandmarkData& data, int i, const Point& expected)
{
    const Point& p = data.GetPoint(i).position;
    EXPECT_NEAR(expected.x, p.x, 1e-5f) << "point " << i;
    EXPECT_NEAR(expected.y, p.y, 1e-5f) << "point " << i;
    EXPECT_NEAR(expected.z, p.z, 1e-5f) << "point " << i;
}

// The questions with a scripted first answer and second choice, recording what was asked and told.
struct CScript
{
    bool relabel = true;
    ReflectRelabelChoice again = ReflectRelabelChoice::Keep;
    int asked = 0;
    std::vector<std::pair<std::string, bool>> askedAgain;
    std::vector<std::string> told;

    CReflectQuestions Questions()
    {
        CReflectQuestions questions;
        questions.askRelabel = [this] { return ++asked, relabel; };
        questions.askAgain = [this](const std::string& text, bool canRelabel)
        { return askedAgain.emplace_back(text, canRelabel), again; };
        questions.tell = [this](const std::string& text) { told.push_back(text); };
        return questions;
    }
};

} // namespace

// A symmetric specimen reflected and relabelled is the specimen itself: every index names its own place
// again, whatever the primitive's kind, orientation (a curve or patch across the midline is its own
// counterpart turned round) or shared points (the dimension's ends are the eyes). No leaves every
// mirrored point under its old index.
TEST(ReflectLandmarkDataTest, YesOnAMidlineBasePlaneRelabelsEveryPrimitiveAndNoRelabelsNone)
{
    for (const bool yes : {true, false})
    {
        const CLandmarkData original = Head(-1, 1);
        CLandmarkData data = original;
        CScript script;
        script.relabel = yes;
        EXPECT_TRUE(ReflectSpecimenLandmarks(data, kTolerance, script.Questions()));
        EXPECT_EQ(1, script.asked);
        EXPECT_TRUE(script.askedAgain.empty());
        for (int i = 0; i < data.GetNumberOfPoints(); ++i)
        {
            const Point& p = original.GetPoint(i).position;
            ExpectAt(data, i, yes ? p : Mirrored(p));
            EXPECT_FLOAT_EQ(yes ? p.x : -p.x, data.GetPoint(i).normal.x) << i;
        }
        if (yes)
        {
            EXPECT_EQ(
                std::vector<std::string>{"All 10 landmark primitives were relabelled: their mirror images "
                                         "lie on primitives of the same kind."},
                script.told);
        }
        else
        {
            EXPECT_TRUE(script.told.empty());
        }
    }
}

// A base plane off the midline (it stands for the plane x = 2) cannot be a plane of symmetry: only the
// right eye, on that plane, meets a counterpart (itself). The user is asked again; whatever the answer,
// no landmark is moved onto another's place and no patch is pulled across the body: every point of a
// primitive keeps its own mirrored position.
TEST(ReflectLandmarkDataTest, ABasePlaneOffTheMidlineIsAskedAgainAndScramblesNothing)
{
    const CLandmarkData original = Head(1, 3);
    for (const ReflectRelabelChoice again :
         {ReflectRelabelChoice::Relabel, ReflectRelabelChoice::Keep, ReflectRelabelChoice::Cancel})
    {
        CLandmarkData data = original;
        CScript script;
        script.again = again;
        EXPECT_EQ(again != ReflectRelabelChoice::Cancel,
                  ReflectSpecimenLandmarks(data, kTolerance, script.Questions()));
        ASSERT_EQ(1u, script.askedAgain.size());
        EXPECT_EQ(
            "The base plane cannot be a plane of symmetry of this specimen: only 1 of its 10 landmark "
            "primitives has a mirror image that lies on a primitive of the same kind.\r\n\r\nSelect Yes to "
            "relabel that one and keep the other 9 as they are, No to reflect the specimen without "
            "relabelling, or Cancel to stop.",
            script.askedAgain[0].first);
        EXPECT_TRUE(script.askedAgain[0].second);
        for (int i = 4; i < data.GetNumberOfPoints(); ++i)
            ExpectAt(data, i, Mirrored(original.GetPoint(i).position));
        if (again == ReflectRelabelChoice::Relabel)
        {
            EXPECT_EQ(
                std::vector<std::string>{
                    "1 landmark primitive was relabelled: its mirror image lies on a "
                    "primitive of the same kind. 9 were kept as they were because "
                    "their mirror images have no clear counterpart; check them in pane C."},
                script.told);
            // The base plane is its own counterpart with its columns exchanged.
            ExpectAt(data, 0, Mirrored(original.GetPoint(1).position));
        }
        else
        {
            EXPECT_TRUE(script.told.empty());
            ExpectAt(data, 0, Mirrored(original.GetPoint(0).position));
        }
    }
}

// With a midline base plane, primitives without a clear counterpart are kept (mirrored under their own
// index) and counted, the others relabelled: a lone point, a pair whose mirror image falls between two
// candidates, and a pair beyond the tolerance.
TEST(ReflectLandmarkDataTest, PrimitivesWithoutAClearCounterpartAreKeptAndCounted)
{
    struct Case
    {
        const char* name;
        std::vector<Point> extra; // single points besides the eyes and the nose
        std::vector<bool> relabelled;
        const char* told;
    };
    const Case cases[] = {
        {"a lone point",
         {Point(-2.5f, -3, 0)},
         {false},
         "3 landmark primitives were relabelled: their mirror images lie on primitives of the same kind. 1 "
         "was "
         "kept as it was because its mirror image has no clear counterpart; check it in pane C."},
        // The right point's mirror image falls between the two left points, so the pair is not mutual.
        {"two candidates almost as near",
         {Point(-2, -3, 0), Point(-2, -2.9f, 0), Point(2, -2.96f, 0)},
         {false, false, false},
         "3 landmark primitives were relabelled: their mirror images lie on primitives of the same kind. 3 "
         "were "
         "kept as they were because their mirror images have no clear counterpart; check them in pane C."},
        {"a clearly nearer candidate",
         {Point(-2, -3, 0), Point(-2, -2.5f, 0), Point(2, -2.95f, 0), Point(2, -2.5f, 0)},
         {true, true, true, true},
         "All 7 landmark primitives were relabelled: their mirror images lie on primitives of the same "
         "kind."},
        {"beyond the tolerance",
         {Point(-2, -3, 0), Point(2.3f, -3, 0)},
         {false, false},
         "3 landmark primitives were relabelled: their mirror images lie on primitives of the same kind. 2 "
         "were "
         "kept as they were because their mirror images have no clear counterpart; check them in pane C."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CLandmarkData data = WithBasePlane(-1, 1);
        for (const Point& p : {Point(-2, 1, 0.5f), Point(2, 1, 0.5f), Point(0, 2, 0.25f)})
            data.AddSinglePoint(Add(data, p.x, p.y, p.z));
        for (const Point& p : c.extra)
            data.AddSinglePoint(Add(data, p.x, p.y, p.z));
        const CLandmarkData original = data;
        CScript script;
        EXPECT_TRUE(ReflectSpecimenLandmarks(data, kTolerance, script.Questions()));
        EXPECT_TRUE(script.askedAgain.empty());
        EXPECT_EQ(std::vector<std::string>{c.told}, script.told);
        ExpectAt(data, 4, original.GetPoint(4).position);
        ExpectAt(data, 5, original.GetPoint(5).position);
        for (std::size_t k = 0; k < c.extra.size(); ++k)
        {
            const int i = 7 + static_cast<int>(k);
            const Point& p = original.GetPoint(i).position;
            if (c.relabelled[k])
                EXPECT_NEAR(p.x, data.GetPoint(i).position.x, 0.1f) << i; // near its own place
            else
                ExpectAt(data, i, Mirrored(p));
        }
    }
}

// A kept patch shares a corner with a single point whose mirror image alone would meet a counterpart:
// relabelling that point would tear the patch, so both are kept.
TEST(ReflectLandmarkDataTest, APointSharedWithAKeptPatchIsNotRelabelled)
{
    CLandmarkData data = WithBasePlane(-1, 1);
    AddPatch(data, [](int r, int c) { return Point(-3 - 0.5f * c, 0.5f * r, 2 + 0.1f * r * c); });
    data.AddSinglePoint(4); // the patch's first cell, at (-3, 0, 2)
    data.AddSinglePoint(Add(data, 3, 0, 2));
    const CLandmarkData original = data;
    std::vector<Point> unmirrored, mirrored;
    ASSERT_TRUE(ReflectLandmarkData(data, unmirrored, mirrored, false, false));
    const CMirrorRelabelling relabelling = MatchMirroredPrimitives(data, unmirrored, mirrored, kTolerance);
    EXPECT_EQ(0, relabelling.matched);
    EXPECT_EQ(3, relabelling.kept);
    EXPECT_FALSE(relabelling.CanBeSymmetryPlane());
    for (int i = 4; i < data.GetNumberOfPoints(); ++i)
        EXPECT_EQ(i, relabelling.source[static_cast<std::size_t>(i)]);
    CScript script;
    EXPECT_TRUE(ReflectSpecimenLandmarks(data, kTolerance, script.Questions()));
    ASSERT_EQ(1u, script.askedAgain.size());
    EXPECT_FALSE(script.askedAgain[0].second) << "nothing to relabel: only OK and Cancel";
    EXPECT_EQ(
        "The base plane cannot be a plane of symmetry of this specimen: none of its 3 landmark primitives "
        "has a mirror image that lies on a primitive of the same kind.\r\n\r\nSelect OK to reflect the "
        "specimen without relabelling, or Cancel to stop.",
        script.askedAgain[0].first);
    for (int i = 0; i < data.GetNumberOfPoints(); ++i)
        ExpectAt(data, i, Mirrored(original.GetPoint(i).position));
}

TEST(ReflectLandmarkDataTest, FrameCoordinatesBringMirroredPointsOntoTheirCounterparts)
{
    CLandmarkData data = Head(-1, 1);
    const CLandmarkData before = data;
    std::vector<Point> unmirrored, mirrored;
    ASSERT_TRUE(ReflectLandmarkData(data, unmirrored, mirrored, false, true));
    ASSERT_EQ(static_cast<std::size_t>(data.GetNumberOfPoints()), mirrored.size());
    EXPECT_NEAR(0, (mirrored[4] - unmirrored[5]).Length(), 1e-5f);
    EXPECT_NEAR(0, (mirrored[6] - unmirrored[6]).Length(), 1e-5f);
    // Without write the data is untouched.
    for (int i = 0; i < data.GetNumberOfPoints(); ++i)
        EXPECT_EQ(before.GetPoint(i).position.x, data.GetPoint(i).position.x);
}

TEST(ReflectLandmarkDataTest, WithoutACompleteBasePlaneThePointsAreOnlyMirrored)
{
    CLandmarkData data;
    const int left = Add(data, -2, 1, 0.5f);
    data.AddSinglePoint(left);
    data.AddSinglePoint(Add(data, 2, 1, 0.5f));
    std::vector<Point> unmirrored, mirrored;
    EXPECT_FALSE(ReflectLandmarkData(data, unmirrored, mirrored, true, false));
    ExpectAt(data, 0, Point(-2, 1, 0.5f));
    CReflectQuestions questions;
    questions.askRelabel = [] { return ADD_FAILURE() << "asked", true; };
    EXPECT_TRUE(ReflectSpecimenLandmarks(data, kTolerance, questions));
    ExpectAt(data, 0, Point(2, 1, 0.5f));
    ExpectAt(data, 1, Point(-2, 1, 0.5f));
}

TEST(ReflectLandmarkDataTest, MirroredMeshKeepsItsTrianglesFacingOutwards)
{
    CMesh mesh;
    ASSERT_TRUE(mesh.Allocate(3, 1));
    mesh.GetVertex(1) = Point(1, 0, 0);
    mesh.GetVertex(2) = Point(0, 1, 0);
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(mesh.GetTriangle(0).SetCorner(k, &mesh.GetKnot(k)));
    MirrorMesh(mesh);
    EXPECT_EQ(-1, mesh.GetVertex(1).x);
    Toolbox::CVector<float> normal;
    const TRI& t = mesh.GetTriangle(0);
    normal.SetTriangleNormal(mesh.GetVertex(t.GetVertex(0)), mesh.GetVertex(t.GetVertex(1)),
                             mesh.GetVertex(t.GetVertex(2)));
    // Before mirroring the triangle faced +z; mirrored in x with reversed corners it still does.
    EXPECT_GT(normal.z, 0);
}
