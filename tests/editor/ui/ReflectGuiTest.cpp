// Reflect A and B in the real program with scripted answers: a specimen whose base plane is its midline
// relabelled whole and told so; one whose base plane is off the midline refused, with Cancel leaving
// pane C alone and OK reflecting without relabelling; the Wuson scan with a transverse base plane (across
// its sagittal plane), a midline one (across the base plane) and a coronal one (refused).
#include "ProjectWindowFixture.h"

#include "common/BilateralLandmarks.h"
#include "project/CMeshData.h"
#include "project/ReflectLandmarkData.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/CStlFile.h"

namespace
{
using Point = Toolbox::CPoint<float>;

int AddPoint(CLandmarkData& data, const Point& p)
{
    CLandmarkPoint point;
    point.position = p;
    return data.FindOrAddPoint(point, -1);
}

// Landmarks on the octahedron of radius 1, symmetric about x = 0: eyes and a nose (single points) and a
// curve down each cheek; five primitives. The base plane's corners are points of their own; with
// basePlane clear the corner points are there but no corner is set on them.
CLandmarkData Face(const std::array<Point, 4>& corners, bool basePlane = true)
{
    CLandmarkData data;
    for (int k = 0; k < 4; ++k)
    {
        const int point = AddPoint(data, corners[static_cast<std::size_t>(k)]);
        if (basePlane)
        {
            EXPECT_TRUE(data.SetBasePlanePoint(k, point));
        }
    }
    for (const Point& p : {Point(-0.5f, 0.3f, 0.2f), Point(0.5f, 0.3f, 0.2f), Point(0, 0.75f, 0.25f)})
        data.AddSinglePoint(AddPoint(data, p));
    for (const float side : {-1.0f, 1.0f})
        data.AddCurve(AddPoint(data, Point(0.7f * side, 0, 0.3f)),
                      AddPoint(data, Point(0.5f * side, -0.2f, 0.3f)),
                      AddPoint(data, Point(0.3f * side, -0.4f, 0.3f)));
    return data;
}

const std::array<Point, 4> kMidline = {Point(0, -0.3f, -0.7f), Point(0, 0.3f, -0.7f), Point(0, -0.3f, 0.7f),
                                       Point(0, 0.3f, 0.7f)};
// A base plane on the right half: the plane x = 0.4.
const std::array<Point, 4> kOffMidline = {Point(0.4f, -0.3f, -0.7f), Point(0.4f, 0.3f, -0.7f),
                                          Point(0.4f, -0.3f, 0.7f), Point(0.4f, 0.3f, 0.7f)};

// The project "Faces": models "face" (midline base plane), "lopsided" (base plane off the midline) and
// "bare" (no base plane), and the Wuson scan as "wuson" (midline base plane), "wuson-transverse" and "wuson-coronal".
void MakeFaces(const std::string& path)
{
    ASSERT_TRUE(CModelDatabase::CreateNewFile("Faces", path));
    CModelDatabase database;
    ASSERT_TRUE(database.Open(path));
    CImportQuestions questions;
    for (const auto& [name, corners] :
         {std::pair{"face", kMidline}, std::pair{"lopsided", kOffMidline}, std::pair{"bare", kMidline}})
    {
        Toolbox::CMemoryFile meshFile;
        Toolbox::CMemoryFile landmarkFile;
        Fill(meshFile, kOctahedron);
        ASSERT_TRUE(Face(corners, std::string(name) != "bare").Write(landmarkFile));
        int id = 0;
        ASSERT_TRUE(database.ImportModel(meshFile, landmarkFile, name, ".ply", 0, questions, id));
    }
    CMesh wuson;
    std::string error;
    ASSERT_TRUE(CStlFile().Load(TESSOREL_TEST_DATA_DIR "/wuson.stl", wuson, CProgressManager(), error))
        << error;
    const float slip =
        0.01f * (BilateralLandmarks::BoundsOf(wuson).high.y - BilateralLandmarks::BoundsOf(wuson).low.y);
    using BilateralLandmarks::Plane;
    for (const auto& [name, plane] :
         {std::pair{"wuson", Plane::Midline}, std::pair{"wuson-transverse", Plane::Transverse},
          std::pair{"wuson-coronal", Plane::Coronal}})
    {
        Toolbox::CMemoryFile meshFile;
        Toolbox::CMemoryFile landmarkFile;
        ASSERT_TRUE(CPlyFile::Write(meshFile, wuson, true, CProgressManager(), error)) << error;
        ASSERT_TRUE(BilateralLandmarks::Place(wuson, plane, slip).Write(landmarkFile));
        int id = 0;
        ASSERT_TRUE(database.ImportModel(meshFile, landmarkFile, name, ".ply", 0, questions, id));
    }
    ASSERT_TRUE(database.UpdateFile());
}

class ReflectGuiTest : public CProjectWindowFixture
{
protected:
    void MakeProject() override
    {
        m_path = (m_folder / "faces.tess").string();
        MakeFaces(m_path);
    }

    // The positions of pane C's landmark points.
    static std::vector<Point> Positions(const CLandmarkData& data)
    {
        std::vector<Point> positions;
        for (const CLandmarkPoint& point : data.GetPoints())
            positions.push_back(point.position);
        return positions;
    }

    // Expects the texts and buttons of the messages shown since the last check, and forgets them.
    void ExpectMessages(const std::vector<std::pair<std::string, Platform::MessageButtons>>& expected)
    {
        const std::vector<Platform::CMessage> shown = m_reporter.Messages();
        ASSERT_EQ(expected.size(), shown.size());
        for (std::size_t i = 0; i < shown.size(); ++i)
        {
            EXPECT_EQ(expected[i].first, shown[i].text) << i;
            EXPECT_EQ(expected[i].second, shown[i].buttons) << i;
        }
        m_reporter.Clear();
    }
};

TEST_F(ReflectGuiTest, ReflectRelabelsAMidlineSpecimenAndAsksAgainForAnOffMidlineOne)
{
    using Platform::MessageAnswer;
    using Platform::MessageButtons;
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    LoadInto(*view, "face", kLoadIntoA);
    LoadInto(*view, "lopsided", kLoadIntoB);
    CPointSetRegistrationWindow& paneC = *view->GetPaneC();
    const CLandmarkData lopsided = view->GetPaneB()->GetMeshData()->GetLandmarks();
    const std::string noSymmetry =
        "Neither the sagittal plane nor the base plane can be a plane of symmetry of this specimen: none of "
        "its "
        "5 landmark primitives has a mirror image that lies on a primitive of the same kind. No landmark is "
        "relabelled.\r\n\r\n" +
        std::string(kReflectFirstAxisAdvice) +
        "\r\n\r\nSelect OK to reflect the specimen without relabelling, or Cancel to stop.";
    m_reporter.Clear();

    // Off the midline, Yes then Cancel: pane C keeps what it showed.
    const std::vector<Point> before = Positions(paneC.GetLandmarks());
    m_reporter.ScriptAnswer(MessageAnswer::Yes);
    m_reporter.ScriptAnswer(MessageAnswer::Cancel);
    SendCommand(kReflectB);
    ExpectMessages(
        {{kReflectRelabelQuestion, MessageButtons::YesNo}, {noSymmetry, MessageButtons::OkCancel}});
    EXPECT_EQ(before, Positions(paneC.GetLandmarks()));

    // Off the midline, Yes then OK: every point mirrored under its own index, none moved onto another's
    // place.
    m_reporter.ScriptAnswer(MessageAnswer::Yes);
    m_reporter.ScriptAnswer(MessageAnswer::Ok);
    SendCommand(kReflectB);
    ExpectMessages(
        {{kReflectRelabelQuestion, MessageButtons::YesNo}, {noSymmetry, MessageButtons::OkCancel}});
    ASSERT_EQ(lopsided.GetNumberOfPoints(), paneC.GetLandmarks().GetNumberOfPoints());
    for (int i = 0; i < lopsided.GetNumberOfPoints(); ++i)
    {
        const Point& p = lopsided.GetPoint(i).position;
        EXPECT_EQ(Point(-p.x, p.y, p.z), paneC.GetLandmarks().GetPoint(i).position) << i;
    }
    PumpUiEvents([] { return false; }, 300);
    PanePicture(paneC, "reflect-kept-pane-c");

    // On the midline, Yes: every primitive relabelled, so each index names its own place again, and told.
    m_reporter.ScriptAnswer(MessageAnswer::Yes);
    SendCommand(kReflectA);
    ExpectMessages(
        {{kReflectRelabelQuestion, MessageButtons::YesNo},
         {"All 5 landmark primitives were relabelled across the base plane: their mirror images lie on "
          "primitives of the same kind.",
          MessageButtons::Ok}});
    const CLandmarkData& face = view->GetPaneA()->GetMeshData()->GetLandmarks();
    ASSERT_EQ(face.GetNumberOfPoints(), paneC.GetLandmarks().GetNumberOfPoints());
    for (int i = 0; i < face.GetNumberOfPoints(); ++i)
    {
        const Point& p = face.GetPoint(i).position;
        const Point& q = paneC.GetLandmarks().GetPoint(i).position;
        EXPECT_NEAR(0, Distance(p, q), 1e-5f) << i;
    }
    EXPECT_LT(face.GetPoint(4).position.x, 0) << "the project keeps its own specimen";
    EXPECT_FLOAT_EQ(-view->GetPaneA()->GetMeshData()->GetMesh().GetVertex(0).x,
                    paneC.GetBlueMesh().GetVertex(0).x);
    PumpUiEvents([] { return false; }, 300);
    PanePicture(paneC, "reflect-relabelled-pane-c");
    Screenshot("reflect-relabelled-window");
}

// A specimen with landmarks and no base plane: Reflect asks nothing, mirrors the points under their old
// labels, and pane C and the status line say so, why, and how to complete the base plane; a later
// reflection of a specimen with a base plane takes the words away.
TEST_F(ReflectGuiTest, ReflectWithoutABasePlaneSaysTheLabelsWereNotMatched)
{
    using Platform::MessageAnswer;
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    LoadInto(*view, "bare", kLoadIntoA);
    LoadInto(*view, "face", kLoadIntoB);
    CPointSetRegistrationWindow& paneC = *view->GetPaneC();
    const CLandmarkData& bare = view->GetPaneA()->GetMeshData()->GetLandmarks();
    ASSERT_FALSE(bare.GetBasePlane().IsComplete());
    m_reporter.Clear();
    ASSERT_TRUE(IsMenuEnabled(kReflectA));
    SendCommand(kReflectA);
    EXPECT_TRUE(m_reporter.Messages().empty()) << "nothing is asked";
    ASSERT_EQ(bare.GetNumberOfPoints(), paneC.GetLandmarks().GetNumberOfPoints());
    for (int i = 0; i < bare.GetNumberOfPoints(); ++i)
    {
        const Point& p = bare.GetPoint(i).position;
        EXPECT_EQ(Point(-p.x, p.y, p.z), paneC.GetLandmarks().GetPoint(i).position) << i;
    }
    PumpUiEvents([] { return false; }, 300);
    EXPECT_EQ(ReflectWithoutBasePlaneNote(0), view->GetStatusText());
    EXPECT_EQ(ReflectWithoutBasePlaneNote(0), paneC.GetContent().GetNote()) << "said whole in pane C";
    PanePicture(paneC, "reflect-without-base-plane-pane-c");
    Screenshot("reflect-without-base-plane-window");

    m_reporter.ScriptAnswer(MessageAnswer::No);
    SendCommand(kReflectB);
    PumpUiEvents([] { return false; }, 300);
    EXPECT_EQ("", view->GetStatusText());
    EXPECT_EQ("", paneC.GetContent().GetNote());
}

// The Wuson scan with three left/right pairs and two midline points, reflected through the Project
// menu's Reflect entries. With the base plane laid across the body (transverse), Yes relabels across its
// sagittal plane; through the midline, across the base plane; either gives every landmark its own
// structure back on the mirrored scan. Over a coronal plane the relabelling is refused and OK shows the
// plain mirror image.
TEST_F(ReflectGuiTest, WusonRelabelsAcrossItsPlaneOfSymmetryAndRefusesACoronalPlane)
{
    using Platform::MessageAnswer;
    using Platform::MessageButtons;
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    LoadInto(*view, "wuson-transverse", kLoadIntoA);
    LoadInto(*view, "wuson", kLoadIntoB);
    CPointSetRegistrationWindow& paneC = *view->GetPaneC();
    m_reporter.Clear();

    // Reflect A or B through the menu, answered Yes (and OK when asked again); what pane C shows then
    // against the specimen, each landmark within the placing error of its own structure when relabelled.
    const auto reflect = [&](int command, CMeshDataRegistrationWindow& pane, const std::string& told,
                             const std::string& picture)
    {
        ASSERT_TRUE(IsMenuEnabled(command));
        m_reporter.ScriptAnswer(MessageAnswer::Yes);
        m_reporter.ScriptAnswer(MessageAnswer::Ok);
        SendCommand(command);
        const std::vector<Platform::CMessage> shown = m_reporter.Messages();
        m_reporter.Clear();
        ASSERT_EQ(2u, shown.size());
        EXPECT_EQ(kReflectRelabelQuestion, shown[0].text);
        const CLandmarkData& specimen = pane.GetMeshData()->GetLandmarks();
        const CLandmarkData& shownC = paneC.GetLandmarks();
        ASSERT_EQ(specimen.GetNumberOfPoints(), shownC.GetNumberOfPoints());
        if (told.empty())
        {
            EXPECT_EQ(MessageButtons::OkCancel, shown[1].buttons);
            EXPECT_NE(std::string::npos, shown[1].text.find("Neither the sagittal plane nor the base plane"))
                << shown[1].text;
            for (int i = 0; i < specimen.GetNumberOfPoints(); ++i)
            {
                const Point& p = specimen.GetPoint(i).position;
                EXPECT_EQ(Point(-p.x, p.y, p.z), shownC.GetPoint(i).position) << i;
            }
        }
        else
        {
            EXPECT_EQ(told, shown[1].text);
            EXPECT_EQ(MessageButtons::Ok, shown[1].buttons);
            for (int i = 0; i < specimen.GetNumberOfPoints(); ++i)
                EXPECT_LT(Distance(specimen.GetPoint(i).position, shownC.GetPoint(i).position), 0.05f) << i;
            // The first left point (4) now holds the mirror image of its right counterpart (5).
            const Point& right = specimen.GetPoint(5).position;
            EXPECT_NEAR(0, Distance(Point(-right.x, right.y, right.z), shownC.GetPoint(4).position), 1e-5f);
        }
        PumpUiEvents([] { return false; }, 300);
        PanePicture(pane, picture + "-pane");
        PanePicture(paneC, picture + "-pane-c");
    };
    reflect(kReflectA, *view->GetPaneA(),
            "All 8 landmark primitives were relabelled across the sagittal plane: their mirror images lie on "
            "primitives of the same kind.",
            "reflect-wuson-transverse");
    reflect(kReflectB, *view->GetPaneB(),
            "All 8 landmark primitives were relabelled across the base plane: their mirror images lie on "
            "primitives of the same kind.",
            "reflect-wuson-midline");
    LoadInto(*view, "wuson-coronal", kLoadIntoB);
    m_reporter.Clear();
    reflect(kReflectB, *view->GetPaneB(), "", "reflect-wuson-coronal");
    Screenshot("reflect-wuson-coronal-window");
}

} // namespace
