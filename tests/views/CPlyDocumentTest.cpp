// The mesh document without views: opening the three mesh formats, refusing bad files without losing the
// mesh shown, saving through the writers, the landmark points file, and the commands that change the mesh.
#include "views/CPlyDocument.h"

#include "views/CPlyDocumentTestSupport.h"

#include "platform/Reporter.h"
#include "project/CNamedPointSet.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/CObjFile.h"
#include "toolbox/CStlFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

using PlyDocumentTest::MakeGridMesh;

namespace
{

constexpr float kTolerance = 1e-5f;

std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class CPlyDocumentTest : public PlyDocumentTest::CScratchFolderTest
{
protected:
    Platform::CRecordingReporter m_reporter;
    Platform::CScopedReporter m_scopedReporter{&m_reporter};
};

void ExpectExtentIsBounds(const CPlyDocument& document)
{
    const Toolbox::CBoundingBox& bounds = document.GetMesh().GetBounds();
    for (int k = 0; k < 6; ++k)
        EXPECT_FLOAT_EQ(bounds.GetData()[k], document.GetExtent()[k]) << "extent value " << k;
}

} // namespace

TEST_F(CPlyDocumentTest, OpensEachFormatByItsExtensionInAnyCase)
{
    const CMesh grid = MakeGridMesh(9, 5);
    std::string error;
    CStlFile stl;
    CObjFile obj;
    ASSERT_TRUE(stl.Save(PathOf("grid.stl"), grid, CProgressManager(), error)) << error;
    ASSERT_TRUE(obj.Save(PathOf("grid.obj"), grid, CProgressManager(), error)) << error;
    WritePly(grid, "GRID.PLY");

    struct Case
    {
        const char* name;
        int vertices; // STL stores three corners per facet
    };
    const Case cases[] = {{"GRID.PLY", 45}, {"grid.stl", 3 * 64}, {"grid.obj", 45}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CPlyDocument document;
        ASSERT_TRUE(document.OnOpenDocument(PathOf(c.name)));
        EXPECT_EQ(c.vertices, document.GetMesh().GetVertexCount());
        EXPECT_EQ(64, document.GetMesh().GetTriangleCount());
        EXPECT_FALSE(document.IsModified());
        ExpectExtentIsBounds(document);
        EXPECT_NEAR(-2.0f, document.GetExtent()[0], kTolerance);
        EXPECT_NEAR(2.0f, document.GetExtent()[1], kTolerance);
        // The grid is widest along x: the first principal axis runs along x.
        const CPlyDocument::CPrincipalAxes& axes = document.GetPrincipalAxes();
        EXPECT_NEAR(1.0f, std::fabs(axes.axes[0].x), 1e-3f);
        EXPECT_NEAR(4.0f, axes.extents[1] - axes.extents[0], 0.05f);
    }
    EXPECT_TRUE(m_reporter.Texts().empty());
}

TEST_F(CPlyDocumentTest, BadFilesAreReportedAndKeepTheMeshShown)
{
    const std::string good = WritePly(MakeGridMesh(5, 5), "good.ply");
    const std::string text = ReadText(good);
    {
        std::ofstream truncated(PathOf("truncated.ply"), std::ios::binary);
        truncated << text.substr(0, text.size() - 40);
    }
    std::ofstream(PathOf("mesh.txt")) << "ply\n";

    CPlyDocument document;
    ASSERT_TRUE(document.OnOpenDocument(good));
    const CQuorlCommonDocument::CExtent extent = document.GetExtent();
    for (const char* name : {"truncated.ply", "missing.ply", "mesh.txt"})
    {
        SCOPED_TRACE(name);
        m_reporter.Clear();
        EXPECT_FALSE(document.DoOpenDocument(PathOf(name)));
        ASSERT_EQ(1u, m_reporter.Texts().size()) << "one message tells why";
        EXPECT_NE(std::string::npos, m_reporter.Texts()[0].find(name)) << m_reporter.Texts()[0];
        EXPECT_EQ(25, document.GetMesh().GetVertexCount());
        EXPECT_EQ(32, document.GetMesh().GetTriangleCount());
        EXPECT_EQ(extent, document.GetExtent());
    }
}

// Opening computes what drawing needs and leaves curvature and patches to the view's worker.
TEST_F(CPlyDocumentTest, OpeningLeavesCurvatureAndPatchesForLater)
{
    CPlyDocument document;
    ASSERT_TRUE(document.OnOpenDocument(WritePly(MakeGridMesh(12, 12), "grid.ply")));
    const CMesh& mesh = document.GetMesh();
    EXPECT_EQ(0, mesh.GetEnabledUpdateFlags() & (CMesh::kUpdateCurvature | CMesh::kUpdatePatchCurvature));
    EXPECT_EQ(mesh.GetVertexCount(), mesh.GetVertexNormalCount());
    EXPECT_TRUE(mesh.HasRenderBuffers()) << "the first picture needs no update on the UI thread";
    EXPECT_TRUE(mesh.GetCurvature().empty());
    EXPECT_TRUE(mesh.GetPatchBoundaryMeasure().empty());
    EXPECT_FALSE(document.HasCurvature());
    EXPECT_FALSE(document.HasPatches());
}

TEST_F(CPlyDocumentTest, SavesEachFormatAndReadsItBack)
{
    CPlyDocument document;
    ASSERT_TRUE(document.OnOpenDocument(WritePly(MakeGridMesh(6, 4), "grid.ply")));
    for (const char* name : {"copy.ply", "copy.STL", "copy.obj"})
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(document.OnSaveDocument(PathOf(name)));
        CPlyDocument reread;
        ASSERT_TRUE(reread.OnOpenDocument(PathOf(name)));
        EXPECT_EQ(30, reread.GetMesh().GetTriangleCount());
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(document.GetExtent()[k], reread.GetExtent()[k], kTolerance) << "extent value " << k;
    }
    CPlyDocument reread;
    ASSERT_TRUE(reread.OnOpenDocument(PathOf("copy.ply")));
    EXPECT_TRUE(reread.GetMesh().IsColored()) << "PLY keeps the colours";
    EXPECT_EQ(200, reread.GetMesh().GetVertexColor(3)[0]);
    EXPECT_TRUE(m_reporter.Texts().empty());
}

TEST_F(CPlyDocumentTest, AFailedSaveSaysSoAndLeavesTheOldFile)
{
    CPlyDocument document;
    const std::string path = WritePly(MakeGridMesh(6, 4), "grid.ply");
    ASSERT_TRUE(document.OnOpenDocument(path));
    const std::string before = ReadText(path);

    EXPECT_FALSE(document.OnSaveDocument(PathOf("grid.txt")));
    EXPECT_FALSE(std::filesystem::exists(PathOf("grid.txt")));
    EXPECT_FALSE(document.OnSaveDocument(PathOf("no-such-folder/grid.ply")));
    EXPECT_EQ(2u, m_reporter.Texts().size());

    // A folder in the target's place cannot be replaced by the renamed temporary file.
    std::filesystem::create_directories(PathOf("taken.ply"));
    EXPECT_FALSE(document.OnSaveDocument(PathOf("taken.ply")));
    EXPECT_EQ(before, ReadText(path));
    for (const auto& entry : std::filesystem::directory_iterator(m_folder))
        EXPECT_TRUE(entry.path().filename() == "grid.ply" || entry.path().filename() == "taken.ply")
            << "left behind: " << entry.path();
}

TEST_F(CPlyDocumentTest, APointCloudSavesAsPlyAndObjAndIsRefusedAsStl)
{
    std::ofstream(PathOf("points.obj")) << "v 0 0 0\nv 1 2 3\nv -1 0.5 4\n";
    CPlyDocument document;
    ASSERT_TRUE(document.OnOpenDocument(PathOf("points.obj")));
    EXPECT_EQ(3, document.GetMesh().GetVertexCount());
    for (const char* name : {"copy.ply", "copy.obj"})
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(document.OnSaveDocument(PathOf(name)));
        CPlyDocument reread;
        ASSERT_TRUE(reread.OnOpenDocument(PathOf(name)));
        EXPECT_EQ(3, reread.GetMesh().GetVertexCount());
        EXPECT_EQ(0, reread.GetMesh().GetTriangleCount());
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(document.GetExtent()[k], reread.GetExtent()[k], kTolerance) << "extent value " << k;
    }
    EXPECT_TRUE(m_reporter.Texts().empty());

    EXPECT_FALSE(document.OnSaveDocument(PathOf("copy.stl")));
    EXPECT_FALSE(std::filesystem::exists(PathOf("copy.stl")));
    ASSERT_EQ(1u, m_reporter.Texts().size());
    EXPECT_EQ("copy.stl: the mesh has no triangles, and an STL file holds nothing but triangles; save a mesh "
              "without triangles as PLY or OBJ to keep its vertices",
              m_reporter.Texts()[0]);
}

TEST_F(CPlyDocumentTest, ReadsAMeshHandedOverAsAStream)
{
    const CMesh grid = MakeGridMesh(7, 3);
    Toolbox::CMemoryFile stream;
    std::string error;
    ASSERT_TRUE(CPlyFile::Write(stream, grid, false, CProgressManager(), error)) << error;

    CPlyDocument document;
    ASSERT_TRUE(stream.Seek(0, 0));
    ASSERT_TRUE(document.ReadMesh(stream, error)) << error;
    EXPECT_EQ(24, document.GetMesh().GetTriangleCount());
    ExpectExtentIsBounds(document);

    Toolbox::CMemoryFile truncated;
    ASSERT_TRUE(truncated.WriteUCharArray(stream.GetBuffer(), 100));
    ASSERT_TRUE(truncated.Seek(0, 0));
    EXPECT_FALSE(document.ReadMesh(truncated, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(24, document.GetMesh().GetTriangleCount());
}

TEST_F(CPlyDocumentTest, LandmarkPointsFileReplacesPointsOnlyWhenRead)
{
    CNamedPointSet written;
    written.points.AddPoint(Toolbox::CPoint<float>(1.0f, 2.0f, 3.0f), false, 0);
    written.points.AddPoint(Toolbox::CPoint<float>(-1.0f, 0.5f, 0.25f), false, 0);
    written.names = {"nasion", "bregma"};
    std::string error;
    ASSERT_TRUE(written.WriteFile(PathOf("points.pts"), "9999", error)) << error;
    std::ofstream(PathOf("bad.pts")) << "Version 1.0\r\n2\r\nnasion 1 2 x\r\n";

    CPlyDocument document;
    ASSERT_TRUE(document.LoadLandmarkPoints(PathOf("points.pts"), "9999"));
    ASSERT_EQ(2, document.GetLandmarkPoints().GetCount());
    EXPECT_EQ((std::vector<std::string>{"nasion", "bregma"}), document.GetLandmarkNames());
    EXPECT_FLOAT_EQ(0.5f, document.GetLandmarkPoints().GetPoint(1)->y);
    EXPECT_FALSE(document.IsModified()) << "the points are not part of the saved mesh";

    for (const char* name : {"bad.pts", "missing.pts"})
    {
        SCOPED_TRACE(name);
        m_reporter.Clear();
        EXPECT_FALSE(document.LoadLandmarkPoints(PathOf(name), "9999"));
        EXPECT_EQ(std::vector<std::string>{"Could not open landmark points file."}, m_reporter.Texts());
        EXPECT_EQ(2, document.GetLandmarkPoints().GetCount());
        EXPECT_EQ("bregma", document.GetLandmarkNames()[1]);
    }
}

TEST_F(CPlyDocumentTest, PropertiesCountVerticesAndTriangles)
{
    CPlyDocument document;
    EXPECT_EQ("Number of vertices:\t\t0\r\nNumber of triangles:\t0", document.GetPropertiesText());
    ASSERT_TRUE(document.OnOpenDocument(WritePly(MakeGridMesh(4, 3), "grid.ply")));
    EXPECT_EQ("Number of vertices:\t\t12\r\nNumber of triangles:\t12", document.GetPropertiesText());
}

TEST_F(CPlyDocumentTest, RemovingTheColourKeepsTheColourSets)
{
    CPlyDocument document;
    ASSERT_TRUE(document.OnOpenDocument(WritePly(MakeGridMesh(4, 3), "grid.ply")));
    ASSERT_TRUE(document.GetMesh().IsColored());
    auto commandEnabled = [&document]()
    {
        wxUpdateUIEvent event(CPlyDocument::kRemoveMeshColorId);
        document.ProcessEvent(event);
        return event.GetEnabled();
    };
    EXPECT_TRUE(commandEnabled());
    document.RemoveMeshColor();
    EXPECT_FALSE(commandEnabled()) << "nothing left to remove";
    EXPECT_FALSE(document.GetMesh().IsColored());
    EXPECT_TRUE(document.IsModified());
    ASSERT_EQ(1, document.GetMesh().GetColorSetCount());
    EXPECT_EQ(200, document.GetMesh().GetVertexColor(5)[0]);
}

TEST_F(CPlyDocumentTest, ReplacingTheMeshKeepsTheDocumentsUpdateMask)
{
    CPlyDocument document;
    ASSERT_TRUE(document.OnOpenDocument(WritePly(MakeGridMesh(8, 8), "grid.ply")));
    const int mask = document.GetMesh().GetEnabledUpdateFlags();
    CMesh half(mask);
    half.DecimateFrom(document.GetMesh(), document.GetMesh().GetTriangleCount() / 2, CProgressManager());
    document.ReplaceMesh(half);
    EXPECT_EQ(mask, document.GetMesh().GetEnabledUpdateFlags());
    EXPECT_NEAR(49, document.GetMesh().GetTriangleCount(), 1);
    EXPECT_TRUE(document.IsModified());
    ExpectExtentIsBounds(document);
}
