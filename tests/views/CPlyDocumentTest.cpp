// The mesh document without views: opening the three mesh formats, refusing bad files without losing the
// mesh shown, saving through the writers, the landmark points file, and the commands that change the mesh.
#include "views/CPlyDocument.h"

#include "views/CPlyDocumentTestSupport.h"

#include "common/AnswerModal.h"

#include "platform/Reporter.h"
#include "project/CNamedPointSet.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/CObjFile.h"
#include "toolbox/CStlFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

using PlyDocumentTest::MakeGridMesh;

namespace
{

constexpr float kTolerance = 1e-5f;

// Reads the bytes unchanged, so that before and after can be compared exactly. A file that cannot
// be opened gives an empty string.
std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Records messages in place of showing them, so that tests can count them and script the answers
// to questions.
class CPlyDocumentTest : public PlyDocumentTest::CScratchFolderTest
{
protected:
    Platform::CRecordingReporter m_reporter;
    // Takes the address of m_reporter, so it has to be declared after it; it is then also
    // destroyed first, before the reporter it points to.
    Platform::CScopedReporter m_scopedReporter{&m_reporter};
};

// The extent holds minimum and maximum in turn for x, y and z, in the same order as the mesh's
// bounds.
void ExpectExtentIsBounds(const CPlyDocument& document)
{
    const Toolbox::CBoundingBox& bounds = document.GetMesh().GetBounds();
    for (int k = 0; k < 6; ++k)
        EXPECT_FLOAT_EQ(bounds.GetData()[k], document.GetExtent()[k]) << "extent value " << k;
}

} // namespace

// Writes one grid in three formats and opens each by its ending, once in capitals. A 9 x 5 grid
// has 45 vertices and 8 * 4 * 2 = 64 triangles. The STL file holds 64 * 3 = 192 corners, so
// getting 45 back shows that equal corners were joined.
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
        int vertices; // STL stores three corners per facet; the reader joins them again
    };
    const Case cases[] = {{"GRID.PLY", 45}, {"grid.stl", 45}, {"grid.obj", 45}};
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
        // An axis may point either way along its line, so the sign is dropped.
        EXPECT_NEAR(1.0f, std::fabs(axes.axes[0].x), 1e-3f);
        // The first two extents are the mesh's ends along the first axis, so their difference is
        // the grid's length of 4, from -2 to 2.
        EXPECT_NEAR(4.0f, axes.extents[1] - axes.extents[0], 0.05f);
    }
    EXPECT_TRUE(m_reporter.Texts().empty());
}

// Opens a good file and then three that fail for different reasons: cut short, absent, and with an
// ending that is not a mesh format. The 25 vertices and 4 * 4 * 2 = 32 triangles of the 5 x 5 grid
// must stand after each, so a failed read may not touch the mesh already shown.
TEST_F(CPlyDocumentTest, BadFilesAreReportedAndKeepTheMeshShown)
{
    const std::string good = WritePly(MakeGridMesh(5, 5), "good.ply");
    const std::string text = ReadText(good);
    {
        std::ofstream truncated(PathOf("truncated.ply"), std::ios::binary);
        // Drops the last 40 bytes, so the header promises more than the file holds.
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
    // Joining the two flags tests both at once: the result is 0 only if neither is enabled.
    EXPECT_EQ(0, mesh.GetEnabledUpdateFlags() & (CMesh::kUpdateCurvature | CMesh::kUpdatePatchCurvature));
    EXPECT_EQ(mesh.GetVertexCount(), mesh.GetVertexNormalCount());
    EXPECT_TRUE(mesh.HasRenderBuffers()) << "the first picture needs no update on the UI thread";
    EXPECT_TRUE(mesh.GetCurvature().empty());
    EXPECT_TRUE(mesh.GetPatchBoundaryMeasure().empty());
    EXPECT_FALSE(document.HasCurvature());
    EXPECT_FALSE(document.HasPatches());
}

// Sends one mesh through each writer and back, with one ending in capitals. A 6 x 4 grid has 5 * 3
// * 2 = 30 triangles, and each copy has to give that number and the same extent.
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
    // The single message expected below comes from the OBJ save; the PLY and STL saves and the
    // openings must add none.
    EXPECT_TRUE(reread.GetMesh().IsColored()) << "PLY keeps the colours";
    EXPECT_EQ(200, reread.GetMesh().GetVertexColor(3)[0]);
    // OBJ holds no colours, and the save says so.
    EXPECT_EQ(std::vector<std::string>{"copy.obj was written without the vertex colours of the file the mesh "
                                       "was opened from: this file type does not hold them."},
              m_reporter.Texts());
}

// A PLY with normals, texture coordinates and a confidence: opening names the confidence as not kept; Save
// As PLY and OBJ write the normals and texture coordinates, and each save says what it left out (STL holds
// neither normals nor texture coordinates).
TEST_F(CPlyDocumentTest, SaveAsKeepsNormalsAndTextureCoordinatesAndSaysWhatItLeavesOut)
{
    // Three vertices with the normal (0, 0, 1), texture coordinates s and t, and a confidence. The
    // third vertex has t = 0.5, which is the value looked for at textureCoordinates[2][1] once a
    // copy has been read.
    std::ofstream(PathOf("scan.ply"), std::ios::binary)
        << "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
           "property float nx\nproperty float ny\nproperty float nz\nproperty float s\nproperty float t\n"
           "property float confidence\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n"
           "0 0 0 0 0 1 0 0 1\n1 0 0 0 0 1 1 0 1\n0 1 0 0 0 1 0 0.5 1\n3 0 1 2\n";
    CPlyDocument document;
    ASSERT_TRUE(document.OnOpenDocument(PathOf("scan.ply")));
    ASSERT_EQ(1u, m_reporter.Texts().size());
    EXPECT_NE(std::string::npos,
              m_reporter.Texts()[0].find("the vertex property confidence of the file is not kept"))
        << m_reporter.Texts()[0];

    struct Case
    {
        const char* name;
        std::vector<std::string> said; // in the message of the save; empty: the save says only the confidence
        // Whether normals and texture coordinates survive this format. It decides both what the
        // message may mention and whether the mesh read back has file attributes.
        bool keeps;
    };
    const Case cases[] = {
        {"copy.ply", {}, true},
        {"copy.obj", {}, true},
        {"copy.stl",
         {"copy.stl was written without the normals and texture coordinates of the file the mesh was opened "
          "from: this file type does not hold them."},
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Taken anew in each round, because opening the copy at the end of a round may add
        // messages of its own.
        const std::size_t before = m_reporter.Texts().size();
        ASSERT_TRUE(document.OnSaveDocument(PathOf(c.name)));
        ASSERT_EQ(before + 1, m_reporter.Texts().size());
        const std::string said = m_reporter.Texts().back();
        EXPECT_NE(std::string::npos,
                  said.find(std::string(c.name) + " was written without the vertex property "
                                                  "confidence"))
            << said;
        for (const std::string& words : c.said)
            EXPECT_NE(std::string::npos, said.find(words)) << said;
        // If the format keeps the normals the message must not name them, and if it does not, it
        // must.
        EXPECT_EQ(c.keeps, said.find("normals") == std::string::npos) << said;
        CPlyDocument reread;
        ASSERT_TRUE(reread.OnOpenDocument(PathOf(c.name)));
        const CVertexFileAttributes* kept = reread.GetMesh().GetFileAttributes();
        // A mesh read from a file without these values gives a null pointer.
        ASSERT_EQ(c.keeps, kept != nullptr);
        if (c.keeps)
        {
            EXPECT_FLOAT_EQ(0.5f, kept->textureCoordinates[2][1]);
            EXPECT_FLOAT_EQ(1.0f, kept->normals[1].z);
        }
    }
}

// Three saves that cannot succeed: an ending that is no mesh format, a folder that does not exist,
// and a target that is itself a folder. None may damage the opened file or leave anything new in
// the scratch folder.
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
    // Lists what is left, so a temporary file would be found under whatever name it had.
    for (const auto& entry : std::filesystem::directory_iterator(m_folder))
        EXPECT_TRUE(entry.path().filename() == "grid.ply" || entry.path().filename() == "taken.ply")
            << "left behind: " << entry.path();
}

// Vertices alone make a valid document in formats that can hold loose vertices. STL stores only
// triangles, so that save has to be refused with a reason and leave no file behind.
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
    // Each opening says that there is no surface to draw, and nothing else is reported.
    ASSERT_EQ(3u, m_reporter.Texts().size());
    // The three are the first opening and the two copies read back; the two saves add nothing.
    for (const std::string& text : m_reporter.Texts())
        EXPECT_NE(std::string::npos, text.find("3 vertices but no triangles")) << text;
    m_reporter.Clear();

    EXPECT_FALSE(document.OnSaveDocument(PathOf("copy.stl")));
    EXPECT_FALSE(std::filesystem::exists(PathOf("copy.stl")));
    ASSERT_EQ(1u, m_reporter.Texts().size());
    EXPECT_EQ("copy.stl: the mesh has no triangles, and an STL file holds nothing but triangles; save a mesh "
              "without triangles as PLY or OBJ to keep its vertices",
              m_reporter.Texts()[0]);
}

// Passes the mesh in memory rather than by file name. A 7 x 3 grid has 6 * 2 * 2 = 24 triangles,
// and after the stream that was cut off the same 24 must still be there.
TEST_F(CPlyDocumentTest, ReadsAMeshHandedOverAsAStream)
{
    const CMesh grid = MakeGridMesh(7, 3);
    Toolbox::CMemoryFile stream;
    std::string error;
    ASSERT_TRUE(CPlyFile::Write(stream, grid, false, CProgressManager(), error)) << error;

    CPlyDocument document;
    // Writing leaves the position at the end, so it has to be set back to the start for the
    // reader.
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

// Loads a good points file and then two that fail. The points and names of the good one must stay,
// so a failed load may not replace either of them, not even in part.
TEST_F(CPlyDocumentTest, LandmarkPointsFileReplacesPointsOnlyWhenRead)
{
    CNamedPointSet written;
    written.points.AddPoint(Toolbox::CPoint<float>(1.0f, 2.0f, 3.0f), false, 0);
    written.points.AddPoint(Toolbox::CPoint<float>(-1.0f, 0.5f, 0.25f), false, 0);
    written.names = {"nasion", "bregma"};
    std::string error;
    ASSERT_TRUE(written.WriteFile(PathOf("points.pts"), "9999", error)) << error;
    // Promises two points, but the first has x in place of its last number and the second is not
    // there.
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

// A PLY of a 12 x 12 grid whose vertices carry normals and texture coordinates and whose faces carry
// colours and an alpha the mesh does not keep.
static std::string RichPlyText()
{
    // 12 x 12 makes 144 vertices, with 11 * 11 * 2 = 242 triangles between them. That second
    // number is looked for in the opening message.
    const CMesh grid = MakeGridMesh(12, 12);
    std::string text =
        "ply\nformat ascii 1.0\nelement vertex " + std::to_string(grid.GetVertexCount()) +
        "\nproperty float x\nproperty float y\nproperty float z\nproperty float nx\n"
        "property float ny\nproperty float nz\nproperty float u\nproperty float v\nelement face " +
        std::to_string(grid.GetTriangleCount()) +
        "\nproperty list uchar int vertex_indices\nproperty uchar red\nproperty uchar green\n"
        "property uchar blue\nproperty uchar alpha\nend_header\n";
    // Each line holds the position, the normal (0, 0, 1), and x and y once more as texture
    // coordinates. to_string writes six decimals.
    for (int v = 0; v < grid.GetVertexCount(); ++v)
    {
        const auto& p = grid.GetVertex(v);
        text += std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) + " 0 0 1 " +
                std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
    }
    // The triangle's index serves as its red value, so each face has a colour of its own. The
    // largest is 241, which fits a uchar; a grid of more than 256 triangles would go past its
    // range.
    for (int t = 0; t < grid.GetTriangleCount(); ++t)
        text += "3 " + std::to_string(grid.GetTriangle(t).GetVertex(0)) + " " +
                std::to_string(grid.GetTriangle(t).GetVertex(1)) + " " +
                std::to_string(grid.GetTriangle(t).GetVertex(2)) + " " + std::to_string(t) + " 7 9 255\n";
    return text;
}

// A scan with normals, texture coordinates, face colours and a face alpha: opening says what is not kept
// and that the face colours are kept but not drawn. After a decimation, Save over it asks first: Cancel
// leaves the file as it was, Yes writes it without a second message; the next Save over the file, which now
// holds only what the mesh has, asks nothing. Save As to another file says what it leaves out afterwards.
TEST_F(CPlyDocumentTest, ASaveOverTheOpenedFileAsksBeforeItLeavesValuesOut)
{
    std::ofstream(PathOf("scan.ply"), std::ios::binary) << RichPlyText();

    CPlyDocument document;
    ASSERT_TRUE(document.OnOpenDocument(PathOf("scan.ply")));
    ASSERT_EQ(1u, m_reporter.Texts().size());
    const std::string opened = m_reporter.Texts()[0];
    EXPECT_NE(std::string::npos, opened.find("scan.ply: the face property alpha of the file is not kept"))
        << opened;
    EXPECT_NE(std::string::npos, opened.find("the colours of its 242 triangles are kept")) << opened;
    EXPECT_NE(std::string::npos, opened.find("they are not drawn")) << opened;

    // Save As PLY keeps the face colours; Save As OBJ says it leaves them out, after the save.
    ASSERT_TRUE(document.OnSaveDocument(PathOf("copy.obj")));
    EXPECT_NE(std::string::npos,
              m_reporter.Texts().back().find("copy.obj was written without the face colours"))
        << m_reporter.Texts().back();
    // The save to copy.obj made that file the document's, so saving back makes scan.ply the target
    // of Save again. The face alpha, which the mesh does not keep, is gone from scan.ply after
    // this.
    ASSERT_TRUE(document.OnSaveDocument(PathOf("scan.ply"))); // back to the opened file, unchanged
    m_reporter.Clear();

    // Built with the update flags of the mesh it replaces, so the document goes on with the same
    // mask. The target is 242 / 2 = 121 triangles.
    CMesh half(document.GetMesh().GetEnabledUpdateFlags());
    half.DecimateFrom(document.GetMesh(), document.GetMesh().GetTriangleCount() / 2, CProgressManager());
    document.ReplaceMesh(half);
    const std::string before = ReadText(PathOf("scan.ply"));

    m_reporter.ScriptAnswer(Platform::MessageAnswer::Cancel);
    EXPECT_FALSE(document.Save());
    ASSERT_EQ(1u, m_reporter.Texts().size());
    const Platform::CMessage question = m_reporter.Messages()[0];
    EXPECT_EQ(Platform::MessageButtons::YesNoCancel, question.buttons);
    // No is the default button, so a hasty Enter does not overwrite the file.
    EXPECT_TRUE(question.defaultNo);
    EXPECT_NE(std::string::npos,
              question.text.find("Saving over scan.ply leaves out what the file now holds:\n"
                                 "- the normals and texture coordinates: the mesh has changed"))
        << question.text;
    EXPECT_NE(std::string::npos, question.text.find("- the face colours: the mesh's triangles have changed"))
        << question.text;
    EXPECT_EQ(before, ReadText(PathOf("scan.ply"))) << "Cancel writes nothing";
    // A cancelled save must leave the change marked as unsaved, or closing the document would drop
    // it without a question.
    EXPECT_TRUE(document.IsModified());

    m_reporter.ScriptAnswer(Platform::MessageAnswer::Yes);
    EXPECT_TRUE(document.Save());
    // The two texts are the two questions. What was left out has been agreed to, so it is not
    // reported again after the save.
    EXPECT_EQ(2u, m_reporter.Texts().size()) << "no message after the question was answered";
    EXPECT_FALSE(document.IsModified());
    CPlyDocument reread;
    ASSERT_TRUE(reread.OnOpenDocument(PathOf("scan.ply")));
    EXPECT_EQ(document.GetMesh().GetTriangleCount(), reread.GetMesh().GetTriangleCount());
    // The rewritten file has neither normals, texture coordinates nor face colours, so both
    // pointers are null. This is why the next Save has nothing to ask.
    EXPECT_EQ(nullptr, reread.GetMesh().GetFileAttributes());
    EXPECT_EQ(nullptr, reread.GetMesh().GetFileFaceColors());

    m_reporter.Clear();
    CMesh quarter(document.GetMesh().GetEnabledUpdateFlags());
    // Changes the triangles a second time; a question that went by the change alone, and not by
    // what the file holds, would come up again here.
    quarter.DecimateFrom(document.GetMesh(), document.GetMesh().GetTriangleCount() / 2, CProgressManager());
    document.ReplaceMesh(quarter);
    EXPECT_TRUE(document.Save());
    EXPECT_TRUE(m_reporter.Texts().empty()) << "the file holds nothing more the mesh could lose";
}

// A Save As makes the saved file the document's: a later lossy save over it asks as a save over the opened
// file does.
TEST_F(CPlyDocumentTest, ASaveOverAFileSavedAsAsksBeforeItLeavesValuesOut)
{
    std::ofstream(PathOf("scan.ply"), std::ios::binary) << RichPlyText();
    CPlyDocument document;
    ASSERT_TRUE(document.OnOpenDocument(PathOf("scan.ply")));
    // From here on Save writes to copy.ply, so both the question and the untouched bytes are
    // checked for that file.
    ASSERT_TRUE(document.OnSaveDocument(PathOf("copy.ply")));
    CMesh half(document.GetMesh().GetEnabledUpdateFlags());
    half.DecimateFrom(document.GetMesh(), document.GetMesh().GetTriangleCount() / 2, CProgressManager());
    document.ReplaceMesh(half);
    const std::string before = ReadText(PathOf("copy.ply"));
    m_reporter.Clear();

    m_reporter.ScriptAnswer(Platform::MessageAnswer::Cancel);
    EXPECT_FALSE(document.Save());
    ASSERT_EQ(1u, m_reporter.Messages().size());
    const std::string question = m_reporter.Messages()[0].text;
    EXPECT_NE(std::string::npos, question.find("Saving over copy.ply leaves out what the file now holds:\n"
                                               "- the normals and texture coordinates: the mesh has changed"))
        << question;
    EXPECT_NE(std::string::npos, question.find("- the face colours: the mesh's triangles have changed"))
        << question;
    // scan.ply had an alpha, but it was left out when copy.ply was written. The question goes by
    // the content of the file about to be overwritten, not by that of the file first opened.
    EXPECT_EQ(std::string::npos, question.find("alpha")) << "the saved file holds no alpha to lose";
    EXPECT_EQ(before, ReadText(PathOf("copy.ply"))) << "Cancel writes nothing";
}

// No to the question before a lossy save offers Save As beside the kept file, under the first free numbered
// name; choosing the kept file there anyway (past the toolkit's Replace) is refused with words and the
// dialog comes again, so the kept file is never written.
TEST_F(CPlyDocumentTest, SaveAsInsteadOfALossySaveNeverWritesTheKeptFile)
{
    std::ofstream(PathOf("scan.ply"), std::ios::binary) << RichPlyText();
    // Takes the first numbered name, so that scan (3).ply is the first one free. Its content lets
    // the test see whether it was overwritten.
    std::ofstream(PathOf("scan (2).ply"), std::ios::binary) << "another file";
    wxDocManager manager;
    // The document needs a template for its Save As dialog. No view class is given, since no view
    // is opened here, and the manager deletes the template.
    auto* meshes = new wxDocTemplate(&manager, "Mesh", "*.ply", wxEmptyString, "ply", "Mesh Doc", "Mesh View",
                                     wxCLASSINFO(CPlyDocument), nullptr);
    CPlyDocument document;
    document.SetDocumentTemplate(meshes);
    ASSERT_TRUE(document.OnOpenDocument(PathOf("scan.ply")));
    CMesh half(document.GetMesh().GetEnabledUpdateFlags());
    half.DecimateFrom(document.GetMesh(), document.GetMesh().GetTriangleCount() / 2, CProgressManager());
    document.ReplaceMesh(half);
    const std::string before = ReadText(PathOf("scan.ply"));
    m_reporter.Clear();

    m_reporter.ScriptAnswer(Platform::MessageAnswer::No);
    std::vector<std::string> proposed;
    {
        // Handles each file dialog that opens while this block runs. The first time it picks
        // scan.ply, the very file to be kept, and after that the name the dialog itself offers.
        // The size is 1 in the first round because the name has just been added.
        CAnswerModal dialogs(wxID_OK,
                             [&](wxDialog& dialog)
                             {
                                 auto* files = wxDynamicCast(&dialog, wxFileDialog);
                                 ASSERT_NE(nullptr, files);
                                 // The qualified call takes the name stored in the base class, the
                                 // one the dialog was opened with, instead of asking the
                                 // platform's own dialog.
                                 proposed.push_back(files->wxFileDialogBase::GetFilename().utf8_string());
                                 ChooseInFileDialog(
                                     dialog, PathOf(proposed.size() == 1 ? "scan.ply" : proposed.back()));
                             });
        EXPECT_TRUE(document.Save());
    }
    // Offered twice, as the refused choice does not use up the number.
    EXPECT_EQ((std::vector<std::string>{"scan (3).ply", "scan (3).ply"}), proposed);
    EXPECT_EQ(before, ReadText(PathOf("scan.ply"))) << "the kept file is as it was";
    EXPECT_EQ("another file", ReadText(PathOf("scan (2).ply")));
    // The first text is the question answered with No; the second is the refusal that brings the
    // dialog back.
    ASSERT_GE(m_reporter.Texts().size(), 2u);
    EXPECT_EQ(
        "scan.ply is the file you chose to keep as it is. Choose another name to save under, or Cancel.",
        m_reporter.Texts()[1]);
    CPlyDocument saved;
    ASSERT_TRUE(saved.OnOpenDocument(PathOf("scan (3).ply")));
    EXPECT_EQ(document.GetMesh().GetTriangleCount(), saved.GetMesh().GetTriangleCount());
    EXPECT_EQ(PathOf("scan (3).ply"), document.GetFilename().utf8_string());
    // Cuts the link to the template before the local document and manager are destroyed.
    document.SetDocumentTemplate(nullptr);
}

// The first check is on a document with nothing opened, which must give zeros. A 4 x 3 grid has 12
// vertices and 3 * 2 * 2 = 12 triangles.
TEST_F(CPlyDocumentTest, PropertiesCountVerticesAndTriangles)
{
    CPlyDocument document;
    EXPECT_EQ("Number of vertices:\t\t0\r\nNumber of triangles:\t0", document.GetPropertiesText());
    ASSERT_TRUE(document.OnOpenDocument(WritePly(MakeGridMesh(4, 3), "grid.ply")));
    EXPECT_EQ("Number of vertices:\t\t12\r\nNumber of triangles:\t12", document.GetPropertiesText());
}

// Removing the colour only makes the mesh count as uncoloured. The colour set stays and its values
// can still be read, as the last two checks show.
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
    // The 8 x 8 grid's 7 * 7 * 2 = 98 triangles halved are 49. Collapsing an inner edge removes
    // two triangles at once, so the exact number may be missed by one.
    EXPECT_NEAR(49, document.GetMesh().GetTriangleCount(), 1);
    EXPECT_TRUE(document.IsModified());
    ExpectExtentIsBounds(document);
}

// A mesh that cannot be drawn opens with a message that says why; vertices that are not finite are left
// out by the reader, which says how many, so the extent and the principal frame hold only finite ones.
TEST_F(CPlyDocumentTest, UndrawableMeshesSayWhy)
{
    const std::string head = "ply\nformat ascii 1.0\nelement vertex ";
    const std::string properties = "\nproperty float x\nproperty float y\nproperty float z\nelement face ";
    const std::string faces = "\nproperty list uchar int vertex_indices\nend_header\n";
    const auto ply = [&](int v, int f, const std::string& body)
    { return head + std::to_string(v) + properties + std::to_string(f) + faces + body; };
    struct Case
    {
        const char* name;
        std::string text;
        const char* reason;
    };
    // In the flat mesh the first face uses three points on one line and the second uses vertex 3
    // twice, so neither has an area although the file is well formed.
    const Case cases[] = {
        {"novertices.ply", ply(0, 0, ""), "no vertices"},
        {"nofaces.ply", ply(3, 0, "0 0 0\n1 0 0\n0 1 0\n"), "no triangles"},
        {"flat.ply", ply(4, 2, "0 0 0\n1 0 0\n2 0 0\n3 3 3\n3 0 1 2\n3 3 3 0\n"), "2 have no area"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (!c.text.empty())
            std::ofstream(PathOf(c.name), std::ios::binary) << c.text;
        m_reporter.Clear();
        CPlyDocument document;
        ASSERT_TRUE(document.OnOpenDocument(PathOf(c.name))) << "the file itself is sound";
        EXPECT_TRUE(document.GetDrawingReport().drawsNothing);
        ASSERT_EQ(1u, m_reporter.Texts().size());
        EXPECT_NE(std::string::npos, m_reporter.Texts()[0].find(c.reason)) << m_reporter.Texts()[0];
        EXPECT_NE(std::string::npos, m_reporter.Texts()[0].find(c.name)) << m_reporter.Texts()[0];
        // This has to hold for the file without vertices too, where there is no position to take
        // an extent from.
        for (float value : document.GetExtent())
            EXPECT_TRUE(std::isfinite(value));
    }

    // A file of nothing but positions that are not numbers holds no mesh.
    std::ofstream(PathOf("nan.ply"), std::ios::binary) << ply(3, 1, "nan 0 0\n0 nan 0\n0 0 nan\n3 0 1 2\n");
    m_reporter.Clear();
    // Unlike the cases above, this file is refused: each of its three vertices has one NaN
    // coordinate, so none is left once those are dropped.
    CPlyDocument refused;
    EXPECT_FALSE(refused.OnOpenDocument(PathOf("nan.ply")));
    ASSERT_EQ(1u, m_reporter.Texts().size());
    EXPECT_NE(std::string::npos,
              m_reporter.Texts()[0].find("nan.ply: no vertex has a position of finite numbers"))
        << m_reporter.Texts()[0];

    // One infinite coordinate: the reader leaves the vertex and its triangles out and says so; the rest is
    // framed and drawn as before.
    const std::string spiked = WritePlyReplacing(MakeGridMesh(9, 5), "spiked.ply", 40, "0 inf 0");
    m_reporter.Clear();
    CPlyDocument document;
    ASSERT_TRUE(document.OnOpenDocument(spiked));
    ASSERT_EQ(1u, m_reporter.Texts().size()) << "what the reader left out is said";
    EXPECT_NE(std::string::npos,
              m_reporter.Texts()[0].find("spiked.ply: 1 vertex whose position is not a finite "
                                         "number (NaN or infinite) was left out, with the 3 "
                                         "triangles that use them"))
        << m_reporter.Texts()[0] << " (vertex 40 lies on the last row, in three triangles)";
    const CMeshDrawingReport& report = document.GetDrawingReport();
    EXPECT_FALSE(report.drawsNothing);
    // The report is about the mesh as it was kept, and the bad vertex is already gone from that.
    EXPECT_EQ(0, report.nonFiniteVertices);
    EXPECT_EQ(44, document.GetMesh().GetVertexCount());
    // Vertex 40 is in row 4, column 4 of the 9-wide grid, counting from 0. The other vertices of
    // that row still mark the grid's edge, so y keeps its range from -1 to 1.
    EXPECT_NEAR(-1.0f, document.GetExtent()[2], kTolerance);
    EXPECT_NEAR(1.0f, document.GetExtent()[3], kTolerance);
    const CPlyDocument::CPrincipalAxes& axes = document.GetPrincipalAxes();
    EXPECT_TRUE(std::isfinite(axes.centre.x) && std::isfinite(axes.centre.y) && std::isfinite(axes.centre.z));
    EXPECT_NEAR(1.0f, std::fabs(axes.axes[0].x), 1e-3f);
    EXPECT_EQ(64 - 3, document.GetMesh().GetRenderTriangleCount()) << "its triangles are not there";
}
