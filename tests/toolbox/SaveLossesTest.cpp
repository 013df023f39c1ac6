// What a save leaves out of the file a mesh was opened from, judged before the save (the question over the
// opened file) and said after it: by file type, by what happened to the mesh since, and for properties the
// mesh never kept.
#include "toolbox/SayUnwrittenFileValues.h"

#include "toolbox/CMesh.h"
#include "toolbox/CPlyFile.h"
#include "MeshFileTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{

// The bunny as an ASCII PLY with vertex colours, normals, texture coordinates, a confidence, and face
// colours, read back: a mesh that keeps all it can of a rich file.
CMesh RichBunny()
{
    CMesh bunny;
    std::string error;
    EXPECT_TRUE(CPlyFile().Load(TESSOREL_TEST_DATA_DIR "/bunny.ply", bunny, CProgressManager(), error))
        << error;
    std::string text = "ply\nformat ascii 1.0\nelement vertex " + std::to_string(bunny.GetVertexCount()) +
                       "\nproperty float x\nproperty float y\nproperty float z\nproperty uchar red\n"
                       "property uchar green\nproperty uchar blue\nproperty float nx\nproperty float ny\n"
                       "property float nz\nproperty float s\nproperty float t\nproperty float confidence\n"
                       "element face " +
                       std::to_string(bunny.GetTriangleCount()) +
                       "\nproperty list uchar int vertex_indices\nproperty uchar red\nproperty uchar green\n"
                       "property uchar blue\nend_header\n";
    for (int v = 0; v < bunny.GetVertexCount(); ++v)
    {
        const Toolbox::CPoint<float>& p = bunny.GetVertex(v);
        char line[160];
        std::snprintf(line, sizeof line, "%.9g %.9g %.9g %d 90 30 0 0 1 %.9g %.9g 0.5\n", p.x, p.y, p.z,
                      v % 256, p.x, p.y);
        text += line;
    }
    for (int t = 0; t < bunny.GetTriangleCount(); ++t)
    {
        const TRI& triangle = bunny.GetTriangle(t);
        text += "3 " + std::to_string(triangle.GetVertex(0)) + " " + std::to_string(triangle.GetVertex(1)) +
                " " + std::to_string(triangle.GetVertex(2)) + " 10 " + std::to_string(t % 256) + " 200\n";
    }
    CMesh mesh;
    EXPECT_TRUE(MeshFileTest::ReadPly(text, mesh, error)) << error;
    return mesh;
}

std::vector<std::string> Whats(const std::vector<CSaveLoss>& losses)
{
    std::vector<std::string> whats;
    for (const CSaveLoss& loss : losses)
        whats.push_back(loss.what);
    return whats;
}

} // namespace

// Each edit and file type against what the saved file leaves out; a save that keeps everything asks
// nothing, and what a save over the file kept is what the next save is judged against.
TEST(SaveLossesTest, ASaveLeavesOutWhatTheFileTypeOrTheEditedMeshCannotHold)
{
    const CMesh rich = RichBunny();
    ASSERT_TRUE(rich.IsColored());
    ASSERT_NE(nullptr, rich.GetFileAttributes());
    ASSERT_NE(nullptr, rich.GetFileFaceColors());
    COpenedMeshFile opened;
    opened.vertexColors = opened.normals = opened.textureCoordinates = opened.faceColors = true;
    opened.unkept = {"the vertex property confidence"};
    const std::string normals = "the normals", texture = "the texture coordinates",
                      faces = "the face colours", colours = "the vertex colours",
                      confidence = "the vertex property confidence";

    const struct
    {
        const char* name;
        std::function<void(CMesh&)> edit;
        SavedMeshKind kind;
        std::vector<std::string> lost;
    } cases[] = {
        {"unchanged as PLY", [](CMesh&) {}, SavedMeshKind::Ply, {confidence}},
        {"unchanged as OBJ", [](CMesh&) {}, SavedMeshKind::Obj, {colours, faces, confidence}},
        {"unchanged as STL", [](CMesh&) {}, SavedMeshKind::Stl, {normals, texture, faces, confidence}},
        {"decimated as PLY",
         [](CMesh& m) { m.DecimateFrom(m, m.GetTriangleCount() / 2, CProgressManager()); },
         SavedMeshKind::Ply,
         {normals, texture, faces, confidence}},
        {"colour removed as PLY",
         [](CMesh& m) { m.SetColored(false); },
         SavedMeshKind::Ply,
         {colours, confidence}},
        {"one vertex moved as PLY",
         [](CMesh& m) { m.GetVertex(5).z += 0.01f; },
         SavedMeshKind::Ply,
         {normals, texture, confidence}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMesh mesh = rich;
        c.edit(mesh);
        EXPECT_EQ(c.lost, Whats(ListSaveLosses(opened, mesh, c.kind)));
        // The file written holds what was not lost; the mesh's own properties are judged anew against it.
        const COpenedMeshFile kept = KeptBySave(opened, mesh, c.kind);
        EXPECT_TRUE(kept.unkept.empty());
        EXPECT_TRUE(ListSaveLosses(kept, mesh, c.kind).empty());
    }

    COpenedMeshFile plain; // a file of positions and triangles: nothing to lose
    CMesh decimated = rich;
    decimated.DecimateFrom(rich, rich.GetTriangleCount() / 2, CProgressManager());
    EXPECT_TRUE(ListSaveLosses(plain, decimated, SavedMeshKind::Stl).empty());
}

// The question before a save over the opened file names each loss with its reason and what each answer
// does; the message after a save names the file written, one sentence per reason.
TEST(SaveLossesTest, TheQuestionAndTheMessageNameEveryLossAndItsReason)
{
    const std::vector<CSaveLoss> losses = {
        {"the normals",
         "the mesh has changed since it was opened (its vertices moved or changed in number), so "
         "they no longer fit it"},
        {"the texture coordinates",
         "the mesh has changed since it was opened (its vertices moved or changed in "
         "number), so they no longer fit it"},
        {"the vertex property confidence", "the mesh does not keep them"}};
    EXPECT_EQ(
        "Saving over scan.ply leaves out what the file now holds:\n"
        "- the normals and texture coordinates: the mesh has changed since it was opened (its vertices "
        "moved or changed in number), so they no longer fit it.\n"
        "- the vertex property confidence: the mesh does not keep them.\n\n"
        "Save over scan.ply anyway?\n\n"
        "Yes: save it without them. No: save under another name instead (Save As), keeping scan.ply as it "
        "is. Cancel: do not save.",
        AskBeforeLossySave(losses, "scan.ply"));
    EXPECT_EQ(
        "scan.ply was written without the normals and texture coordinates of the file the mesh was "
        "opened from: the mesh has changed since it was opened (its vertices moved or changed in number), "
        "so they no longer fit it.\n"
        "scan.ply was written without the vertex property confidence of the file the mesh was opened "
        "from: the mesh does not keep them.",
        SayUnwrittenFileValues(losses, "scan.ply"));
    EXPECT_EQ("", SayUnwrittenFileValues({}, "scan.ply"));

    COpenedMeshFile opened;
    opened.faceColors = true;
    opened.unkept = {"the vertex properties quality and confidence", "the face property alpha"};
    EXPECT_EQ(
        "scan.ply: the vertex properties quality and confidence and face property alpha of the file are "
        "not kept: the mesh keeps positions, vertex colours, normals, texture coordinates, triangles and "
        "face colours, and a Save writes only those.\n"
        "scan.ply: the colours of its 12 triangles are kept, and a Save as PLY writes them again, but "
        "they are not drawn: the view draws vertex colours only.",
        SayOpenedFileValues(opened, 12, "scan.ply"));
    EXPECT_EQ("", SayOpenedFileValues(COpenedMeshFile(), 0, "scan.ply"));
}
