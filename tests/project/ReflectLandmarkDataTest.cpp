// Mirroring a specimen's landmarks: relabelling after Yes and No on a symmetric specimen with every kind
// of primitive, base planes whose sagittal plane and own plane are no plane of symmetry (refused, nothing
// scrambled), a primitive without a clear counterpart refusing the whole relabelling, landmarks marked
// missing, the tolerance, a specimen without a complete base plane, and the mirrored mesh's orientation;
// on real scans, a transverse, a midline and a coronal base plane.

#include "project/MatchMirroredPrimitives.h"
#include "project/ReflectLandmarkData.h"

#include "common/BilateralLandmarks.h"
#include "landmarks/CLandmarkData.h"

#include "toolbox/CMesh.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/CStlFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>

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

// Base-plane corners 0 to 3 on the plane x = planeX (y = -1 and 0.5, z = -1 and 1), the plane of
// symmetry it stands for; its first axis runs along y, so its sagittal plane is no plane of symmetry.
CLandmarkData WithBasePlane(float planeX)
{
    CLandmarkData data;
    const float corners[4][2] = {{-1, -1}, {0.5f, -1}, {-1, 1}, {0.5f, 1}};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_TRUE(data.SetBasePlanePoint(k, Add(data, planeX, corners[k][0], corners[k][1])));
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
CLandmarkData Head(float planeX)
{
    CLandmarkData data = WithBasePlane(planeX);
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
    std::vector<std::string> askedAgain;
    std::vector<std::string> told;

    CReflectQuestions Questions()
    {
        CReflectQuestions questions;
        questions.askRelabel = [this] { return ++asked, relabel; };
        questions.askAgain = [this](const std::string& text) { return askedAgain.push_back(text), again; };
        questions.tell = [this](const std::string& text) { told.push_back(text); };
        return questions;
    }
};

} // namespace

// Head(0) with its base plane laid on four new corners, in the base plane's order.
CLandmarkData HeadWithBasePlane(const std::array<Point, 4>& corners)
{
    CLandmarkData data = Head(0);
    for (int k = 0; k < 4; ++k)
    {
        const Point& c = corners[static_cast<std::size_t>(k)];
        EXPECT_TRUE(data.SetBasePlanePoint(k, Add(data, c.x, c.y, c.z)));
    }
    return data;
}

// The head's base plane through the midline; across it (transverse, y = 0) and from front to back
// (coronal, z = 0), each with its first axis from left to right; and the coronal plane with its first axis
// running up, whose sagittal plane is transverse.
const std::array<Point, 4> kTransverse = {Point(-1, 0, -1), Point(1, 0, -1), Point(-1, 0, 1), Point(1, 0, 1)};
const std::array<Point, 4> kCoronalAcross = {Point(-1.5f, -0.5f, 0), Point(1.5f, -0.5f, 0),
                                             Point(-1.5f, 2.5f, 0), Point(1.5f, 2.5f, 0)};
const std::array<Point, 4> kCoronalUp = {Point(-1.5f, -0.5f, 0), Point(-1.5f, 2.5f, 0), Point(1.5f, -0.5f, 0),
                                         Point(1.5f, 2.5f, 0)};

// A symmetric specimen reflected and relabelled is the specimen itself: every index names its own place
// again, whatever the primitive's kind, orientation (a curve or patch across the midline is its own
// counterpart turned round) or shared points (the dimension's ends are the eyes). The plane of symmetry
// is the sagittal plane, perpendicular to the base plane's first axis, wherever that runs from left to
// right; the base plane itself when it lies on the midline. No leaves every mirrored point under its old
// index.
TEST(ReflectLandmarkDataTest, YesRelabelsEveryPrimitiveAcrossThePlaneOfSymmetryAndNoRelabelsNone)
{
    struct Case
    {
        const char* name;
        CLandmarkData original;
        const char* across;
    };
    const Case cases[] = {
        {"midline", Head(0), "the base plane"},
        {"transverse", HeadWithBasePlane(kTransverse), "the sagittal plane"},
        {"coronal, first axis across", HeadWithBasePlane(kCoronalAcross), "the sagittal plane"}};
    for (const Case& c : cases)
    {
        for (const bool yes : {true, false})
        {
            SCOPED_TRACE(std::string(c.name) + (yes ? ", yes" : ", no"));
            CLandmarkData data = c.original;
            CScript script;
            script.relabel = yes;
            EXPECT_TRUE(ReflectSpecimenLandmarks(data, kTolerance, script.Questions()));
            EXPECT_EQ(1, script.asked);
            EXPECT_TRUE(script.askedAgain.empty());
            for (int i = 0; i < data.GetNumberOfPoints(); ++i)
            {
                const Point& p = c.original.GetPoint(i).position;
                ExpectAt(data, i, yes ? p : Mirrored(p));
                EXPECT_FLOAT_EQ(yes ? p.x : -p.x, data.GetPoint(i).normal.x) << i;
            }
            if (yes)
            {
                EXPECT_EQ(
                    std::vector<std::string>{"All 10 landmark primitives were relabelled across " +
                                             std::string(c.across) +
                                             ": their mirror images lie on primitives of the same kind."},
                    script.told);
            }
            else
            {
                EXPECT_TRUE(script.told.empty());
            }
        }
    }
}

// A base plane whose sagittal plane and own plane are both no plane of symmetry refuses to relabel: off
// the midline (the plane x = 2, on which only the right eye meets a counterpart, itself) and across the
// head with its first axis running up (its sagittal plane y = 1 holds the eyes and the dimension between
// them, the best of the two planes). The user chooses between the plain mirror image and nothing; either
// way no landmark is moved onto another's place and no patch is pulled across the body.
TEST(ReflectLandmarkDataTest, ABasePlaneThatGivesNoPlaneOfSymmetryRefusesToRelabel)
{
    const std::pair<CLandmarkData, int> cases[] = {{Head(2), 9}, {HeadWithBasePlane(kCoronalUp), 7}};
    for (const auto& [original, kept] : cases)
    {
        const std::string refused =
            "Neither the sagittal plane nor the base plane can be a plane of symmetry of this specimen: " +
            std::to_string(kept) +
            " of its 10 landmark primitives have mirror images that lie on no primitive of the same kind, so "
            "their labels would end up on the wrong side. No landmark is relabelled.\r\n\r\n" +
            kReflectFirstAxisAdvice +
            "\r\n\r\nSelect OK to reflect the specimen without relabelling, or Cancel to stop.";
        for (const ReflectRelabelChoice again : {ReflectRelabelChoice::Keep, ReflectRelabelChoice::Cancel})
        {
            CLandmarkData data = original;
            CScript script;
            script.again = again;
            EXPECT_EQ(again != ReflectRelabelChoice::Cancel,
                      ReflectSpecimenLandmarks(data, kTolerance, script.Questions()));
            EXPECT_EQ(std::vector<std::string>{refused}, script.askedAgain);
            EXPECT_TRUE(script.told.empty());
            for (int i = 0; i < data.GetNumberOfPoints(); ++i)
                ExpectAt(data, i, Mirrored(original.GetPoint(i).position));
        }
    }
}

// With a midline base plane, one primitive without a clear counterpart refuses the relabelling of all:
// a lone point, a pair whose mirror image falls between two candidates, and a pair beyond the tolerance.
// A pair with a clearly nearer candidate is relabelled with the others.
TEST(ReflectLandmarkDataTest, OnePrimitiveWithoutAClearCounterpartRefusesTheRelabelling)
{
    struct Case
    {
        const char* name;
        std::vector<Point> extra; // single points besides the eyes and the nose
        int kept;                 // primitives without a counterpart; 0 when relabelled
    };
    const Case cases[] = {
        {"a lone point", {Point(-2.5f, -3, 0)}, 1},
        // The right point's mirror image falls between the two left points, so the pair is not mutual.
        {"two candidates almost as near", {Point(-2, -3, 0), Point(-2, -2.9f, 0), Point(2, -2.96f, 0)}, 3},
        {"a clearly nearer candidate",
         {Point(-2, -3, 0), Point(-2, -2.5f, 0), Point(2, -2.95f, 0), Point(2, -2.5f, 0)},
         0},
        {"beyond the tolerance", {Point(-2, -3, 0), Point(2.3f, -3, 0)}, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CLandmarkData data = WithBasePlane(0);
        for (const Point& p : {Point(-2, 1, 0.5f), Point(2, 1, 0.5f), Point(0, 2, 0.25f)})
            data.AddSinglePoint(Add(data, p.x, p.y, p.z));
        for (const Point& p : c.extra)
            data.AddSinglePoint(Add(data, p.x, p.y, p.z));
        const CLandmarkData original = data;
        std::vector<Point> positions, reflected;
        ASSERT_TRUE(ReflectAcrossPlane(data, ESymmetryPlane::BasePlane, positions, reflected));
        const CMirrorRelabelling relabelling =
            MatchMirroredPrimitives(data, positions, reflected, kTolerance);
        EXPECT_EQ(c.kept, relabelling.kept);
        CScript script;
        EXPECT_TRUE(ReflectSpecimenLandmarks(data, kTolerance, script.Questions()));
        EXPECT_EQ(c.kept == 0 ? 0u : 1u, script.askedAgain.size());
        EXPECT_EQ(c.kept == 0 ? 1u : 0u, script.told.size());
        for (int i = 4; i < data.GetNumberOfPoints(); ++i)
        {
            const Point& p = original.GetPoint(i).position;
            if (c.kept == 0)
                EXPECT_NEAR(p.x, data.GetPoint(i).position.x, 0.1f) << i; // near its own place
            else
                ExpectAt(data, i, Mirrored(p));
        }
    }
}

// A kept patch shares a corner with a single point whose mirror image alone would meet a counterpart:
// relabelling that point would tear the patch, so both are kept, and nothing is relabelled.
TEST(ReflectLandmarkDataTest, APointSharedWithAKeptPatchIsNotRelabelled)
{
    CLandmarkData data = WithBasePlane(0);
    AddPatch(data, [](int r, int c) { return Point(-3 - 0.5f * c, 0.5f * r, 2 + 0.1f * r * c); });
    data.AddSinglePoint(4); // the patch's first cell, at (-3, 0, 2)
    data.AddSinglePoint(Add(data, 3, 0, 2));
    const CLandmarkData original = data;
    std::vector<Point> positions, reflected;
    ASSERT_TRUE(ReflectAcrossPlane(data, ESymmetryPlane::BasePlane, positions, reflected));
    const CMirrorRelabelling relabelling = MatchMirroredPrimitives(data, positions, reflected, kTolerance);
    EXPECT_EQ(0, relabelling.matched);
    EXPECT_EQ(3, relabelling.kept);
    EXPECT_FALSE(relabelling.CanBeSymmetryPlane());
    for (int i = 4; i < data.GetNumberOfPoints(); ++i)
        EXPECT_EQ(i, relabelling.source[static_cast<std::size_t>(i)]);
    CScript script;
    EXPECT_TRUE(ReflectSpecimenLandmarks(data, kTolerance, script.Questions()));
    EXPECT_EQ(
        std::vector<std::string>{
            "Neither the sagittal plane nor the base plane can be a plane of symmetry of "
            "this specimen: none of its 3 landmark primitives has a mirror image that "
            "lies on a primitive of the same kind. No landmark is relabelled.\r\n\r\n" +
            std::string(kReflectFirstAxisAdvice) +
            "\r\n\r\nSelect OK to reflect the specimen without relabelling, or Cancel to stop."},
        script.askedAgain);
    for (int i = 0; i < data.GetNumberOfPoints(); ++i)
        ExpectAt(data, i, Mirrored(original.GetPoint(i).position));
}

// Marks the points missing with a placeholder position at the origin, as carried and imported missing
// landmarks hold.
void MarkMissing(CLandmarkData& data, const std::vector<int>& points)
{
    for (const int i : points)
    {
        CLandmarkPoint record = data.GetPoint(i);
        record.missing = true;
        record.position = Point(0, 0, 0);
        data.SetPoint(i, record, false);
    }
}

// A landmark marked missing has no position to match by; it is matched through its primitive: a curve
// by its other points, a dimension by its other end, a wholly missing single point as the one left
// without a counterpart (the left eye, whose right one finds no other) or as itself (the nose; both eyes).
// The relabelling is never refused for it, and each index receives its counterpart's record, the missing
// mark and placeholder included.
TEST(ReflectLandmarkDataTest, MissingLandmarksAreMatchedThroughTheirPrimitives)
{
    const CLandmarkData full = Head(0);
    std::vector<Point> positions, reflected;
    ASSERT_TRUE(ReflectAcrossPlane(full, ESymmetryPlane::BasePlane, positions, reflected));
    const std::vector<int> counterpart =
        MatchMirroredPrimitives(full, positions, reflected, kTolerance).source;
    // Points: 4 left eye, 5 right eye, 6 nose, 7 to 9 the left cheek curve, 10 to 12 the right one.
    const std::pair<const char*, std::vector<int>> cases[] = {{"left eye", {4}},
                                                              {"both eyes", {4, 5}},
                                                              {"nose", {6}},
                                                              {"middle of the left cheek", {8}},
                                                              {"left eye and right cheek's end", {4, 12}}};
    for (const auto& [name, missing] : cases)
    {
        SCOPED_TRACE(name);
        CLandmarkData data = full;
        MarkMissing(data, missing);
        CScript script;
        EXPECT_TRUE(ReflectSpecimenLandmarks(data, kTolerance, script.Questions()));
        EXPECT_TRUE(script.askedAgain.empty());
        EXPECT_EQ(
            std::vector<std::string>{"All 10 landmark primitives were relabelled across the base plane: "
                                     "their mirror images lie on primitives of the same kind."},
            script.told);
        for (int i = 0; i < data.GetNumberOfPoints(); ++i)
        {
            const int from = counterpart[static_cast<std::size_t>(i)];
            const bool placeholder = std::find(missing.begin(), missing.end(), from) != missing.end();
            EXPECT_EQ(placeholder, data.GetPoint(i).missing) << i;
            ExpectAt(data, i, placeholder ? Point(0, 0, 0) : full.GetPoint(i).position);
        }
    }
}

// The tolerance is a third of the median distance from a landmark to its nearest other one, whatever the
// specimen's size; points at one place count once.
TEST(ReflectLandmarkDataTest, ToleranceFollowsTheDistancesBetweenTheLandmarks)
{
    CLandmarkData data;
    for (const float x : {0.0f, 1.0f, 3.0f, 6.0f, 6.0f})
    {
        CLandmarkPoint point;
        point.position = Point(100 * x, 0, 0);
        data.FindOrAddPoint(point, -1);
    }
    // Nearest distances 100, 100, 200, 300, 300: the median is 200.
    EXPECT_FLOAT_EQ(200.0f / 3, ReflectMatchTolerance(data));
    // A missing point's placeholder position is no landmark.
    CLandmarkPoint placeholder;
    placeholder.position = Point(610, 0, 0);
    placeholder.missing = true;
    data.FindOrAddPoint(placeholder, -1);
    EXPECT_FLOAT_EQ(200.0f / 3, ReflectMatchTolerance(data));
    EXPECT_EQ(0, ReflectMatchTolerance(CLandmarkData()));
}

// The base-plane frames of the mirrored and unmirrored points, for a plane y = 0 whose columns run across
// the midline x = 0.
TEST(ReflectLandmarkDataTest, FrameCoordinatesBringMirroredPointsOntoTheirCounterparts)
{
    CLandmarkData data = Head(0);
    const float corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (int k = 0; k < 4; ++k)
        ASSERT_TRUE(data.SetBasePlanePoint(k, Add(data, corners[k][0], 0, corners[k][1])));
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
    std::vector<std::string> notes;
    questions.note = [&notes](const std::string& text) { notes.push_back(text); };
    EXPECT_TRUE(ReflectSpecimenLandmarks(data, kTolerance, questions));
    ExpectAt(data, 0, Point(2, 1, 0.5f));
    ExpectAt(data, 1, Point(-2, 1, 0.5f));
    // The user is told what was done, why, and how to complete the base plane.
    ASSERT_EQ(1u, notes.size());
    EXPECT_EQ(ReflectWithoutBasePlaneNote(0), notes[0]);
    for (const char* said : {"keep their labels", "not matched to their mirror partners",
                             "base plane is not complete (none of its 4 corners is set",
                             "Define transverse (axial) plane", "Shift+drag each numbered corner onto a landmark"})
        EXPECT_NE(std::string::npos, notes[0].find(said)) << said;

    // Two corners set: the note counts them; a complete base plane asks instead and notes nothing.
    CLandmarkData partial = data;
    ASSERT_TRUE(partial.SetBasePlanePoint(0, 0));
    ASSERT_TRUE(partial.SetBasePlanePoint(1, 1));
    notes.clear();
    EXPECT_TRUE(ReflectSpecimenLandmarks(partial, kTolerance, questions));
    ASSERT_EQ(1u, notes.size());
    EXPECT_NE(std::string::npos, notes[0].find("only 2 of its 4 corners are set")) << notes[0];
    CLandmarkData head = Head(0);
    notes.clear();
    questions.askRelabel = [] { return false; };
    EXPECT_TRUE(ReflectSpecimenLandmarks(head, kTolerance, questions));
    EXPECT_TRUE(notes.empty());
    // Nothing to mislead about without points.
    CLandmarkData empty;
    EXPECT_TRUE(ReflectSpecimenLandmarks(empty, kTolerance, questions));
    EXPECT_TRUE(notes.empty());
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

namespace
{

CMesh LoadScan(const char* name)
{
    CMesh mesh;
    std::string error;
    const std::string path = std::string(TESSOREL_TEST_DATA_DIR "/") + name;
    const bool loaded = path.ends_with(".stl") ? CStlFile().Load(path, mesh, CProgressManager(), error)
                                               : CPlyFile().Load(path, mesh, CProgressManager(), error);
    EXPECT_TRUE(loaded) << error;
    return mesh;
}

} // namespace

// Real scans symmetric about x = 0 with landmarks placed a little off the exact mirror places: the Wuson
// figure, and the bunny joined with its mirror image. With the base plane laid across the body as the
// menu asks (transverse, its first axis from left to right), Yes relabels across its sagittal plane; with
// the base plane through the midline, across the base plane itself. Either swaps every left/right pair and
// keeps the midline points, so each index names its own structure again (the mirrored right point lands
// within the placing error of the left one); a left point marked missing takes its right one's place all
// the same. With a coronal base plane whose first axis runs up, neither plane is a plane of symmetry: the
// relabelling is refused and every point keeps its own index.
TEST(ReflectLandmarkDataTest, RealScansRelabelAcrossTheirPlaneOfSymmetryAndRefuseACoronalPlane)
{
    using namespace BilateralLandmarks;
    struct Case
    {
        const char* name;
        Plane plane;
        const char* across; // null: refused
        bool leftMissing;   // the first left point marked missing
    };
    const Case cases[] = {{"transverse", Plane::Transverse, "the sagittal plane", false},
                          {"transverse, a left point missing", Plane::Transverse, "the sagittal plane", true},
                          {"midline", Plane::Midline, "the base plane", false},
                          {"coronal", Plane::Coronal, nullptr, false}};
    for (const bool wuson : {true, false})
    {
        SCOPED_TRACE(wuson ? "wuson" : "bunny and its mirror image");
        const CMesh mesh = wuson ? LoadScan("wuson.stl") : WithMirrorImage(LoadScan("bunny.ply"));
        ASSERT_GT(mesh.GetVertexCount(), 0);
        const CBounds bounds = BoundsOf(mesh);
        const float slip = 0.01f * (bounds.high.y - bounds.low.y);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            const CLandmarkData original = Place(mesh, c.plane, slip);
            const int singles = original.GetNumberOfSinglePoints();
            ASSERT_GE(singles, 7);
            const float tolerance = ReflectMatchTolerance(original);
            EXPECT_GT(tolerance, 3 * slip) << "the placing error is well within the tolerance";
            // Points 4 and 5 are the first left point and its right counterpart.
            CLandmarkData data = original;
            if (c.leftMissing)
                MarkMissing(data, {4});
            CScript script;
            EXPECT_TRUE(ReflectSpecimenLandmarks(data, tolerance, script.Questions()));
            if (c.across == nullptr)
            {
                EXPECT_EQ(1u, script.askedAgain.size());
                EXPECT_TRUE(script.told.empty());
                for (int i = 0; i < data.GetNumberOfPoints(); ++i)
                    ExpectAt(data, i, Mirrored(original.GetPoint(i).position));
                continue;
            }
            EXPECT_TRUE(script.askedAgain.empty());
            EXPECT_EQ(std::vector<std::string>{"All " + std::to_string(singles) +
                                               " landmark primitives were relabelled across " + c.across +
                                               ": their mirror images lie on primitives of the same kind."},
                      script.told);
            for (int i = 0; i < data.GetNumberOfPoints(); ++i)
            {
                const bool placeholder = c.leftMissing && i == 5;
                EXPECT_EQ(placeholder, data.GetPoint(i).missing) << i;
                if (!placeholder)
                {
                    EXPECT_LT(original.GetPoint(i).position.Distance(data.GetPoint(i).position), 2 * slip)
                        << i;
                }
            }
            // A left point now holds the mirror image of its right counterpart.
            ExpectAt(data, 4, Mirrored(original.GetPoint(5).position));
            ExpectAt(data, 5, c.leftMissing ? Point(0, 0, 0) : Mirrored(original.GetPoint(4).position));
        }
    }
}
