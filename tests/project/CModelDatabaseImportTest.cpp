// Imports into a project: meshes with their landmark files, point-set files and other files, with the
// questions they ask.

#include "ImportTestFixture.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <iostream>

#include "common/WriteGridPly.h"

#include "project/AddPointSetToLandmarkData.h"
#include "project/ImportFiles.h"
#include "project/CNamedPointSet.h"

#include "landmarks/CLandmarkData.h"

#include "toolbox/CCrossMutex.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/CObjFile.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/CStlFile.h"
#include "toolbox/ValidUtf8.h"

using namespace ProjectTest;

namespace
{

const char* const kPly =
    "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
    "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n"
    "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
const char* const kObj = "v 0 0 0\nv 2 0 0\nv 0 2 0\nv 0 0 2\nf 1 2 3\nf 1 3 4\n";
const char* const kStl = "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
                         "endloop\nendfacet\nendsolid t\n";

// Two facets sharing an edge: six corners at four positions.
const char* const kSquareStl =
    "solid q\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\nendloop\nendfacet\n"
    "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 1 0\nvertex 0 1 0\nendloop\nendfacet\nendsolid "
    "q\n";

} // namespace

TEST_F(CModelDatabaseImportTest, MeshFilesBecomeModelsWithALandmarkChild)
{
    const std::string ply = Write("skull.ply", kPly);
    CLandmarkData beside;
    beside.FindOrAddPoint(CLandmarkPoint(), -1);
    Toolbox::CMemoryFile besideBytes;
    beside.Write(besideBytes);
    WriteRawFile(ply + ".corr", Bytes(besideBytes.GetBuffer(), besideBytes.GetBuffer() + besideBytes.Tell()));
    CImportQuestions questions;
    int id = 0;
    ASSERT_TRUE(Import(ply, 0, questions, id));
    EXPECT_EQ("skull", database.GetItem(id).GetName());
    EXPECT_EQ("skull.ply", database.GetItem(id).GetFileName());
    EXPECT_EQ(kPly, ReadPayload(database, id));
    const int child = database.GetCorrespondenceItem(id, false);
    EXPECT_EQ("Correspondences", database.GetItem(child).GetName());
    EXPECT_EQ("skull.ply.corr", database.GetItem(child).GetFileName());
    EXPECT_EQ(1, Landmarks(id).GetNumberOfPoints());

    for (const auto& [name, text, vertices] :
         {std::tuple{"jaw.OBJ", kObj, 4}, std::tuple{"tooth.stl", kStl, 3},
          std::tuple{"plate.stl", kSquareStl, 4}})
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Import(Write(name, text), 0, questions, id));
        Toolbox::CMemoryFile stored;
        ASSERT_TRUE(database.GetFileData(id, stored));
        CMesh mesh;
        std::string error;
        ASSERT_TRUE(CPlyFile::Read(stored, mesh, false, CProgressManager(), error)) << error;
        EXPECT_EQ(vertices, mesh.GetVertexCount());
        // Without a landmark file beside it the model gets an empty landmark set in 1000 bytes.
        const int empty = database.GetCorrespondenceItem(id, false);
        EXPECT_EQ(1000u, database.GetItem(empty).GetReservedSize());
        EXPECT_EQ(0, Landmarks(id).GetNumberOfPoints());
    }
    const std::size_t before = database.GetItems().size();
    EXPECT_FALSE(database.ImportModelFile(Write("bad.obj", "f 1 2 3\n"), 0, questions, id));
    EXPECT_FALSE(database.ImportModelFile(folder.File("absent.ply"), 0, questions, id));
    EXPECT_FALSE(database.ImportModelFile(Write("notes.txt", "x"), 0, questions, id));
    EXPECT_EQ(before, database.GetItems().size());
    EXPECT_NE("", database.GetLastError());
}

// A PLY file is checked at import as STL and OBJ files are: what its reader refuses, or a file without
// vertices, is reported with the reader's message and stores nothing.
TEST_F(CModelDatabaseImportTest, BrokenPlyFilesAreRefusedWithTheReadersMessage)
{
    const std::string header = "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                               "property float z\nelement face 1\nproperty list uchar int vertex_indices\n"
                               "end_header\n";
    const std::string noVertices = "ply\nformat ascii 1.0\nelement vertex 0\nproperty float x\n"
                                   "property float y\nproperty float z\nelement face 0\n"
                                   "property list uchar int vertex_indices\nend_header\n";
    std::string binary = "ply\nformat binary_little_endian 1.0\nelement vertex 3\nproperty float x\n"
                         "property float y\nproperty float z\nelement face 1\n"
                         "property list uchar int vertex_indices\nend_header\n";
    binary += std::string(3 * 12, '\0') + '\3' + std::string(4, '\0'); // the face ends after its first index
    struct Case
    {
        const char* file;
        std::string text;
        const char* reason; // a piece of the message
    };
    const Case cases[] = {
        {"empty.ply", "", "empty.ply"},
        {"garbage.ply", "this is no mesh at all\n", "garbage.ply"},
        {"cut.ply", header + "0 0 0\n1 0 0\n0 1 0\n", "cut.ply"},
        {"cutbinary.ply", binary, "cutbinary.ply"},
        {"badindex.ply", header + "0 0 0\n1 0 0\n0 1 0\n3 0 1 7\n", "7"},
        {"novertices.ply", noVertices, "holds no mesh"},
    };
    for (const Case& c : cases)
        ExpectRefused(c.file, c.text, c.reason);
    std::vector<std::string> reports;
    CImportQuestions questions;
    questions.report = [&](const std::string& text) { reports.push_back(text); };
    int id = 0;
    EXPECT_TRUE(Import(Write("good.ply", header + "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n"), 0, questions, id));
    EXPECT_TRUE(reports.empty());
}

// A mesh file with non-finite vertices is imported without them and their triangles, the note saying how
// many were left out as opening the file does; the project stores only finite positions, whatever the
// format. A file without such vertices says nothing.
TEST_F(CModelDatabaseImportTest, NonFiniteVerticesAreLeftOutAndTold)
{
    const std::string plyHeader = "ply\nformat ascii 1.0\nelement vertex 5\nproperty float x\n"
                                  "property float y\nproperty float z\nelement face 3\n"
                                  "property list uchar int vertex_indices\nend_header\n";
    const std::string facet = "facet normal 0 0 1\nouter loop\n";
    const std::string end = "endloop\nendfacet\n";
    struct Case
    {
        const char* file;
        std::string text;
        int vertices; // stored
        bool told;
    };
    const Case cases[] = {
        {"nanply.ply", plyHeader + "0 0 0\n1 0 0\n1 1 0\n0 1 0\nnan 2 0\n3 0 1 2\n3 0 2 3\n3 2 3 4\n", 4,
         true},
        {"nanstl.stl",
         "solid s\n" + facet + "vertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\n" + end + facet +
             "vertex 0 0 0\nvertex 1 1 0\nvertex 0 1 0\n" + end + facet +
             "vertex 1 1 0\nvertex 0 1 0\nvertex nan 2 0\n" + end + "endsolid s\n",
         4, true},
        {"infobj.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 3 -inf 0\nf 1 2 3\nf 1 3 4\nf 3 4 5\n", 4,
         true},
        {"clean.stl", kSquareStl, 4, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        CImportQuestions questions;
        int id = 0;
        ASSERT_TRUE(Import(Write(c.file, c.text), 0, questions, id));
        Toolbox::CMemoryFile stored;
        ASSERT_TRUE(database.GetFileData(id, stored));
        CMesh mesh;
        std::string error;
        ASSERT_TRUE(CPlyFile::Read(stored, mesh, false, CProgressManager(), error)) << error;
        EXPECT_EQ(c.vertices, mesh.GetVertexCount());
        EXPECT_EQ(2, mesh.GetTriangleCount());
        for (int i = 0; i < mesh.GetVertexCount(); ++i)
        {
            const auto& p = mesh.GetVertex(i);
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
        }
        if (!c.told)
        {
            EXPECT_TRUE(questions.messages.empty()) << questions.messages.at(0);
            continue;
        }
        ASSERT_EQ(1u, questions.messages.size());
        const std::string& note = questions.messages[0];
        EXPECT_TRUE(Contains(note, std::string(c.file) + " was imported")) << note;
        EXPECT_TRUE(Contains(note, "1 vertex whose position is not a finite number")) << note;
        EXPECT_TRUE(Contains(note, "with the 1 triangle that uses them")) << note;
    }
}

// A PLY with normals, texture coordinates and a confidence is stored as its own bytes when its reader
// changed nothing; when the reader left something out (a face of two vertices) the file is stored as read,
// with its normals and texture coordinates, and the note names the vertex property the stored mesh lacks.
TEST_F(CModelDatabaseImportTest, APlyStoredRewrittenSaysWhatItLacks)
{
    const std::string header = "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                               "property float z\nproperty float nx\nproperty float ny\nproperty float nz\n"
                               "property float s\nproperty float t\nproperty float confidence\n"
                               "element face FACES\nproperty list uchar int vertex_indices\nend_header\n"
                               "0 0 0 0 0 1 0 0 1\n1 0 0 0 0 1 1 0 1\n0 1 0 0 0 1 0 1 1\n3 0 1 2\n";
    struct Case
    {
        const char* file;
        std::string text;
        bool rewritten;
    };
    std::string whole = header;
    whole.replace(whole.find("FACES"), 5, "1");
    std::string cut = header + "2 0 1\n";
    cut.replace(cut.find("FACES"), 5, "2");
    for (const Case& c : {Case{"normals.ply", whole, false}, Case{"normals-cut.ply", cut, true}})
    {
        SCOPED_TRACE(c.file);
        CImportQuestions questions;
        int id = 0;
        ASSERT_TRUE(Import(Write(c.file, c.text), 0, questions, id));
        Toolbox::CMemoryFile stored;
        ASSERT_TRUE(database.GetFileData(id, stored));
        const std::string bytes(reinterpret_cast<const char*>(stored.GetBuffer()),
                                static_cast<std::size_t>(stored.GetSize()));
        EXPECT_EQ(!c.rewritten, bytes == c.text);
        if (!c.rewritten)
        {
            EXPECT_TRUE(questions.messages.empty()) << questions.messages.at(0);
            continue;
        }
        ASSERT_EQ(1u, questions.messages.size());
        const std::string& note = questions.messages[0];
        EXPECT_TRUE(Contains(note, "1 face with fewer than 3 vertices was left out")) << note;
        EXPECT_TRUE(Contains(note, "stored as read, so without the vertex property confidence")) << note;
        CMesh storedMesh;
        std::string error;
        ASSERT_TRUE(CPlyFile::Read(stored, storedMesh, false, CProgressManager(), error)) << error;
        const CVertexFileAttributes* kept = storedMesh.GetFileAttributes();
        ASSERT_NE(nullptr, kept);
        EXPECT_EQ(3u, kept->normals.size());
        EXPECT_FLOAT_EQ(1.0f, kept->textureCoordinates[2][1]);
    }
}

// An OBJ file of vertices without faces - the scan cut short after its vertices or in the middle of them -
// is no specimen: it is refused with a message saying so and stores nothing.
TEST_F(CModelDatabaseImportTest, ObjFilesWithVerticesButNoFacesAreRefused)
{
    CMesh bunny;
    std::string error;
    ASSERT_TRUE(CPlyFile().Load(TESSOREL_TEST_DATA_DIR "/bunny.ply", bunny, CProgressManager(), error))
        << error;
    Toolbox::CMemoryFile objBytes;
    ASSERT_TRUE(CObjFile::Write(objBytes, bunny, false, CProgressManager(), error)) << error;
    const std::string obj(reinterpret_cast<const char*>(objBytes.GetBuffer()), objBytes.Tell());
    const std::size_t faces = obj.find("\nf ");
    ASSERT_NE(std::string::npos, faces);
    struct Case
    {
        const char* file;
        std::string text;
        std::string reason;
    };
    const Case cases[] = {
        {"cutbunny.obj", obj.substr(0, faces + 1),
         std::to_string(bunny.GetVertexCount()) + " vertices but no faces"},
        {"cutmid.obj", obj.substr(0, obj.find("\nv ", faces / 2)), ""},
    };
    for (const Case& c : cases)
        ExpectRefused(c.file, c.text, std::string(c.file) + ": the file has " + c.reason);
    CImportQuestions questions;
    int id = 0;
    EXPECT_TRUE(Import(Write("bunny.obj", obj), 0, questions, id)) << "the whole file is a specimen";
}

// A scan cut in the middle of a face line is refused with the reader's message, like one cut after its
// vertices: the last face left with fewer than three references, or a reference cut to no number. Cut at
// a line's end it is a whole, shorter mesh.
TEST_F(CModelDatabaseImportTest, ObjFilesCutInAFaceLineAreRefused)
{
    CMesh wuson;
    std::string error;
    ASSERT_TRUE(CStlFile().Load(TESSOREL_TEST_DATA_DIR "/wuson.stl", wuson, CProgressManager(), error))
        << error;
    Toolbox::CMemoryFile objBytes;
    ASSERT_TRUE(CObjFile::Write(objBytes, wuson, false, CProgressManager(), error)) << error;
    const std::string obj(reinterpret_cast<const char*>(objBytes.GetBuffer()), objBytes.Tell());
    // A face line in the middle of the faces, and where its references begin.
    const std::size_t firstFace = obj.find("\nf ");
    ASSERT_NE(std::string::npos, firstFace);
    const std::size_t line = obj.find("\nf ", firstFace + (obj.size() - firstFace) / 2) + 1;
    const std::size_t second = obj.find(' ', line + 2) + 1;
    const std::size_t third = obj.find(' ', second) + 1;
    struct Case
    {
        const char* file;
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        {"two.obj", obj.substr(0, third), "the file ends in a face of only 2 vertex references"},
        {"twoblank.obj", obj.substr(0, third - 1), "the file ends in a face of only 2 vertex references"},
        {"twocut.obj", obj.substr(0, second + 1), "the file ends in a face of only 2 vertex references"},
        {"one.obj", obj.substr(0, second), "the file ends in a face of only 1 vertex reference"},
        {"bare.obj", obj.substr(0, line + 1), "the file ends in a face of only 0 vertex references"},
        {"sign.obj", obj.substr(0, third) + "-", "is not a vertex reference"},
        {"reference.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1/1/1 2/1/2 3/1/3\nf 2/1/2 4/1/4 3",
         "whose last vertex reference '3' has another form than '2/1/2'"},
    };
    for (const Case& c : cases)
        ExpectRefused(c.file, c.text, c.reason);
    CImportQuestions questions;
    int id = 0;
    EXPECT_TRUE(Import(Write("wholelines.obj", obj.substr(0, line)), 0, questions, id))
        << "a file cut at a line's end is a mesh";
}

// Cancel while a big mesh is read, compressed or written leaves nothing of it: the project file's bytes as
// before, and words that say so. A Cancel seen only once the file is stored whole says that instead.
TEST_F(CModelDatabaseImportTest, ACancelledMeshImportStoresNothingOfTheFile)
{
    const std::string ply = folder.File("big.ply");
    ASSERT_TRUE(WriteGridPly(ply, 700, 700)); // a million triangles: their reading takes a while
    const std::string nothing =
        "The import was stopped. Nothing of big.ply was stored. The project is as it was before the import.";
    struct CCase
    {
        const char* when;
        // Whether to stop at the call-th report, of step; ends: the reports of the file's end so far.
        std::function<bool(int call, int step, int ends)> stop;
        std::string said;
        bool stored;
    };
    const CCase cases[] = {
        // The first call is the run's own before the file; the next asks while the mesh is read.
        {"while it is read", [](int call, int, int) { return call >= 2; }, nothing, false},
        // The bar moves through the file's half (steps 1000 to 2000) while the mesh is compressed.
        {"while it is compressed", [](int, int step, int) { return step > 1000 && step < 2000; }, nothing,
         false},
        {"once it is written", [](int, int, int ends) { return ends == 1; }, nothing, false},
        {"after the last file was stored whole", [](int, int, int ends) { return ends == 2; },
         "Cancel came too late to stop the import: big.ply was stored whole.", true},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.when);
        const std::vector<unsigned char> before = ReadRawFile(path);
        const std::size_t items = database.GetItems().size();
        struct CAnswers
        {
            const CCase& c;
            int calls = 0;
            int ends = 0;
            std::chrono::steady_clock::time_point stopped{};
        } answers{c};
        CProgressManager progress;
        progress.SetProgressCallback(
            [](int step, int total, void* data)
            {
                auto& a = *static_cast<CAnswers*>(data);
                a.ends += step >= total ? 1 : 0;
                if (a.stopped != std::chrono::steady_clock::time_point{} ||
                    !a.c.stop(++a.calls, step, a.ends))
                    return a.stopped == std::chrono::steady_clock::time_point{};
                a.stopped = std::chrono::steady_clock::now();
                return false;
            },
            &answers);
        CImportQuestions questions;
        ImportFiles(database, {ply}, 0, questions, "9999", progress);
        ASSERT_NE(std::chrono::steady_clock::time_point{}, answers.stopped) << "never stopped";
        std::cout << "[ figures  ] stopped " << c.when << ": the import returned "
                  << std::chrono::duration<double>(std::chrono::steady_clock::now() - answers.stopped).count()
                  << " s after Cancel\n";
        EXPECT_EQ(std::vector<std::string>{c.said}, questions.messages);
        EXPECT_EQ(items + (c.stored ? 2 : 0), database.GetItems().size());
        EXPECT_EQ(!c.stored, before == ReadRawFile(path));
    }
}

TEST_F(CModelDatabaseImportTest, ModelQuestionAnswers)
{
    ScriptedQuestions script(&database);
    const int original = AddModel(database, "skull", "old mesh", 0, "landmarks");
    Toolbox::CMemoryFile mesh;
    Toolbox::CMemoryFile landmarks;
    int copies = 1;
    struct Case
    {
        const char* answer;
        bool ok;
        bool cancelled;
        int overwriteAnswer;
    };
    const Case cases[] = {{"yes", true, false, 0},
                          {"no", false, false, 0},
                          {"cancel", false, true, 0},
                          {"yesall", true, false, 4},
                          {"noall", false, false, 5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answer);
        script.overwriteAnswers = {c.answer};
        script.asked.clear();
        CImportQuestions questions = script.Make();
        const std::size_t before = CountItems(database);
        FillStream(mesh, std::string("mesh for ") + c.answer);
        FillStream(landmarks, EmptyLandmarkStream());
        int id = 0;
        EXPECT_EQ(c.ok, database.ImportModel(mesh, landmarks, "skull", ".ply", 0, questions, id));
        EXPECT_EQ(c.cancelled, questions.cancelled);
        EXPECT_EQ(c.overwriteAnswer, questions.overwriteAnswer);
        ASSERT_EQ(1u, script.asked.size());
        EXPECT_EQ(
            "A model called 'skull' already exists.|Do you want to overwrite this model?|(Overwriting a "
            "model will preserve all landmark and correspondence information for the existing model.)",
            script.asked[0]);
        const bool overwrite = std::string(c.answer).rfind("yes", 0) == 0;
        if (overwrite)
        {
            EXPECT_EQ(original, id);
            EXPECT_EQ(std::string("mesh for ") + c.answer, ReadPayload(database, original));
            EXPECT_EQ("landmarks", ReadPayload(database, database.GetCorrespondenceItem(original, false)));
        }
        else
        {
            // No keeps the model the project holds and imports nothing of the file; it is counted.
            EXPECT_EQ(before, CountItems(database));
            EXPECT_EQ(0, id);
            EXPECT_EQ(c.cancelled ? 0u : 1u, questions.leftOut.size());
            EXPECT_EQ("landmarks", ReadPayload(database, database.GetCorrespondenceItem(original, false)));
        }
    }
    EXPECT_EQ(0, script.askedWhileLocked);
    // Without a question function (a plug-in's result) a model is added beside it, under a name of its own.
    CImportQuestions silent;
    silent.overwriteAnswer = CImportQuestions::kOverwriteYesToAll;
    FillStream(mesh, "root");
    FillStream(landmarks, EmptyLandmarkStream());
    int id = 0;
    ASSERT_TRUE(database.ImportModel(mesh, landmarks, "skull", ".ply", 0, silent, id));
    EXPECT_EQ("skull (" + std::to_string(++copies) + ")", database.GetItem(id).GetName());
    EXPECT_EQ(database.GetItem(id).GetName() + ".ply", database.GetItem(id).GetFileName());
}

// A mesh imported under the name of a point set replaces it. The point set's landmark child stays the
// model's only one; a landmark file that came with the mesh is then not stored, and the user is told so.
// A point set without landmarks takes the landmark file's.
TEST_F(CModelDatabaseImportTest, MeshReplacesAPointsItemOfItsName)
{
    CLandmarkData beside;
    CLandmarkPoint far;
    far.position = Toolbox::CPoint<float>(7, 7, 7);
    beside.AddSinglePoint(beside.FindOrAddPoint(far, -1));
    beside.AddSinglePoint(beside.FindOrAddPoint(CLandmarkPoint(), -1));
    Toolbox::CMemoryFile besideBytes;
    ASSERT_TRUE(beside.Write(besideBytes));
    const struct
    {
        const char* name;
        bool pointSetLandmarks;
        bool landmarkFile;
        int points;
        bool told;
    } cases[] = {{"PointSetAndFile", true, true, 1, true},
                 {"PointSetOnly", true, false, 1, false},
                 {"FileOnly", false, true, 2, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int group = 0;
        ASSERT_TRUE(database.AddGroup(std::string("g") + c.name, 0, group));
        CImportQuestions questions;
        ASSERT_TRUE(database.ImportPoints2(Points({{1, 2, 3}}), c.name, group, questions));
        const int points = database.FindItem(c.name, 0, false);
        int pointsChild = database.GetCorrespondenceItem(points, false);
        if (!c.pointSetLandmarks)
        {
            ASSERT_TRUE(database.DeleteItem(pointsChild));
            pointsChild = 0;
        }
        const std::string ply = Write(std::string(c.name) + ".ply", kPly);
        if (c.landmarkFile)
            WriteRawFile(ply + ".corr",
                         Bytes(besideBytes.GetBuffer(), besideBytes.GetBuffer() + besideBytes.Tell()));
        int model = 0;
        ASSERT_TRUE(database.ImportModelFile(ply, 0, questions, model));
        EXPECT_EQ(0, database.GetItem(points).GetId());
        EXPECT_EQ(group, database.GetItem(model).GetParent());
        const std::vector<int> children = database.GetChildren(model);
        ASSERT_EQ(1u, children.size()) << "one landmark child";
        if (pointsChild != 0)
        {
            EXPECT_EQ(pointsChild, children[0]);
        }
        EXPECT_EQ(children[0], database.GetCorrespondenceItem(model, false));
        EXPECT_EQ(c.points, Landmarks(model).GetNumberOfPoints());
        ASSERT_EQ(c.told ? 1u : 0u, questions.messages.size());
        if (c.told)
        {
            EXPECT_NE(std::string::npos,
                      questions.messages[0].find(std::string(c.name) + ".ply were not stored"))
                << questions.messages[0];
            EXPECT_NE(std::string::npos, questions.messages[0].find("took over the point set"));
        }
    }
}

TEST_F(CModelDatabaseImportTest, DocumentsAttachToTheItemOfTheirName)
{
    int group = 0;
    ASSERT_TRUE(database.AddGroup("g", 0, group));
    const int model = AddModel(database, "skull", "ply", group);
    ScriptedQuestions script(&database);
    CImportQuestions questions = script.Make();
    int id = 0;
    ASSERT_TRUE(Import(Write("skull.color", "colours"), model, questions, id));
    EXPECT_EQ(model, database.GetItem(id).GetParent());
    EXPECT_EQ(".color", database.GetItem(id).GetName());
    EXPECT_EQ("skull.color", database.GetItem(id).GetFileName());
    int loose = 0;
    ASSERT_TRUE(Import(Write("notes.txt", "text"), model, questions, loose));
    EXPECT_EQ(group, database.GetItem(loose).GetParent());
    EXPECT_EQ("notes", database.GetItem(loose).GetName());
    // A second import of the same extension asks; No keeps the stored file.
    script.overwriteAnswers = {"no", "yes"};
    EXPECT_FALSE(Import(Write("skull.color", "second"), group, questions, id));
    EXPECT_EQ(" |A child item of skull already has the extension .color|Do you want to overwrite this file?",
              script.asked.at(0));
    EXPECT_TRUE(Import(Write("skull.color", "third"), group, questions, id));
    EXPECT_EQ("third", ReadPayload(database, id));
    questions.overwriteAnswer = CImportQuestions::kOverwriteNoToAll;
    EXPECT_FALSE(Import(Write("skull.color", "fourth"), group, questions, id));
    questions.overwriteAnswer = CImportQuestions::kOverwriteYesToAll;
    EXPECT_TRUE(Import(Write("skull.color", "fifth"), group, questions, id));
    EXPECT_EQ("fifth", ReadPayload(database, id));
    EXPECT_EQ(2u, script.asked.size());
    EXPECT_EQ(0, script.askedWhileLocked);
}

// Documents of one extension and different names under one group are each an item of their own, also
// beside the document named as the group itself; only the same file's name again is the one overwritten.
TEST_F(CModelDatabaseImportTest, DocumentsOfOneExtensionAreKeptUnlessTheirNameIsTheSame)
{
    int group = 0;
    ASSERT_TRUE(database.AddGroup("Results", 0, group));
    ScriptedQuestions script(&database);
    CImportQuestions questions = script.Make();
    // As a plug-in's results are stored: every overwrite answered Yes beforehand.
    questions.overwriteAnswer = CImportQuestions::kOverwriteYesToAll;
    int own = 0, test = 0, notes = 0;
    ASSERT_TRUE(Import(Write("Results.txt", "own"), group, questions, own));
    ASSERT_TRUE(Import(Write("test.txt", "test"), group, questions, test));
    ASSERT_TRUE(Import(Write("notes.txt", "notes"), group, questions, notes));
    const struct
    {
        int id;
        const char* name;
        const char* payload;
    } stored[] = {{own, "Results", "own"}, {test, "test", "test"}, {notes, "notes", "notes"}};
    for (const auto& s : stored)
    {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(group, database.GetItem(s.id).GetParent());
        EXPECT_EQ(s.name, database.GetItem(s.id).GetName());
        EXPECT_EQ(s.payload, ReadPayload(database, s.id));
    }
    int again = 0;
    ASSERT_TRUE(Import(Write("test.txt", "test again"), group, questions, again));
    EXPECT_EQ(test, again);
    ASSERT_TRUE(Import(Write("Results.txt", "own again"), group, questions, again));
    EXPECT_EQ(own, again);
    // Asked, No keeps the stored document.
    questions.overwriteAnswer = CImportQuestions::kOverwriteAsk;
    script.overwriteAnswers = {"no"};
    EXPECT_FALSE(Import(Write("notes.TXT", "notes again"), group, questions, again));
    EXPECT_EQ(" |A child item of Results already has the extension .TXT|Do you want to overwrite this file?",
              script.asked.at(0));
    EXPECT_EQ(3u, database.GetChildren(group).size());
    EXPECT_EQ("test again", ReadPayload(database, test));
    EXPECT_EQ("own again", ReadPayload(database, own));
    EXPECT_EQ("notes", ReadPayload(database, notes));
}

TEST_F(CModelDatabaseImportTest, PointFilesImportEachSpecimen)
{
    int target = 0;
    ASSERT_TRUE(database.AddGroup("target", 0, target));
    CImportQuestions questions;
    int group = 0;
    ASSERT_TRUE(Import(Write("cast07.pts", "Version 1.0\n2\na 1 2 3\nb 4 5 6\n"), target, questions, group));
    EXPECT_EQ(0, group);
    const int cast = database.FindItem("cast07", target, true);
    ASSERT_NE(0, cast);
    EXPECT_EQ(CModelDatabase::kTypePoints, database.GetItem(cast).GetType());
    EXPECT_EQ(2, Landmarks(cast).GetNumberOfSinglePoints());
    const int child = database.GetCorrespondenceItem(cast, false);
    EXPECT_EQ("cast07.corr", database.GetItem(child).GetFileName());
    EXPECT_LE(1000u, database.GetItem(child).GetReservedSize());

    const std::string dta = "'Apes\n1 2L 3 0 Dim=3\nfirst\nsecond\n1 1 1\n2 2 2\n";
    ASSERT_TRUE(Import(Write("apes.dta", dta), target, questions, group));
    EXPECT_EQ("Apes", database.GetItem(group).GetName());
    EXPECT_EQ(target, database.GetItem(group).GetParent());
    EXPECT_EQ(group, database.GetItem(database.FindItem("second", 0, false)).GetParent());
    // The same file again: the title's group is reused and the merge question asked once for the run.
    ScriptedQuestions script(&database);
    script.mergeAnswers = {CImportQuestions::kMerge};
    CImportQuestions again = script.Make();
    int reused = 0;
    ASSERT_TRUE(Import(Write("apes.dta", dta), target, again, reused));
    EXPECT_EQ(group, reused);
    EXPECT_EQ(1u, script.asked.size());
    EXPECT_EQ(
        "The specimens \"first\" and \"second\" from apes.dta already have landmarks in the project.\n\n"
        "Do you want to merge new points into existing correspondences?",
        script.asked.at(0));
    // Merged points coincide with the existing ones: nothing is doubled.
    EXPECT_EQ(1, Landmarks(database.FindItem("first", 0, false)).GetNumberOfPoints());
    EXPECT_EQ(0, script.askedWhileLocked);
    EXPECT_FALSE(Import(Write("broken.pts", "Version 1.0\n1\na 1 x 3\n"), target, questions, group));
    EXPECT_EQ(1u, questions.messages.size());
}

// NTSys matrices are read by their content: as ".nts" (the format's usual extension) and as ".txt". A
// matrix without labels gives one specimen per row; the group takes the comment's text without the blank
// after the comment mark. A ".nts" file that is no matrix is reported and nothing is attached; a text
// that only begins with "1" stays a document.
TEST_F(CModelDatabaseImportTest, NtsysFilesAreReadWhateverTheirExtension)
{
    CImportQuestions questions;
    int group = 0;
    ASSERT_TRUE(Import(Write("apes.nts", "'Apes\n1 2L 3 0 Dim=3\nfirst\nsecond\n1 1 1\n2 2 2\n"), 0,
                       questions, group));
    EXPECT_EQ("Apes", database.GetItem(group).GetName());
    const int second = database.FindItem("second", 0, false);
    ASSERT_NE(0, second);
    EXPECT_EQ(CModelDatabase::kTypePoints, database.GetItem(second).GetType());
    EXPECT_EQ(2, Landmarks(second).GetPoint(0).position.x);

    const std::string unlabelled = "\" Skulls from R\n1 3 6 0 dim=3\n1 2 3 4 5 6\n7 8 9 10 11 12\n"
                                   "13 14 15 16 17 18\n";
    ASSERT_TRUE(Import(Write("skulls.txt", unlabelled), 0, questions, group));
    EXPECT_EQ("Skulls from R", database.GetItem(group).GetName());
    for (int row = 1; row <= 3; ++row)
    {
        const int specimen = database.FindItem("skulls " + std::to_string(row), group, true);
        ASSERT_NE(0, specimen) << row;
        const CLandmarkData landmarks = Landmarks(specimen);
        ASSERT_EQ(2, landmarks.GetNumberOfSinglePoints()) << row;
        EXPECT_EQ(1 + 6 * (row - 1), landmarks.GetPoint(0).position.x) << row;
    }
    EXPECT_TRUE(questions.messages.empty());

    const std::size_t items = database.GetItems().size();
    int id = 0;
    EXPECT_FALSE(Import(Write("broken.nts", "these are not landmarks\n"), 0, questions, id));
    EXPECT_EQ(items, database.GetItems().size()) << "nothing is attached";
    ASSERT_EQ(1u, questions.messages.size());
    EXPECT_NE(std::string::npos, questions.messages[0].find("broken.nts")) << questions.messages[0];
    EXPECT_NE(std::string::npos, questions.messages[0].find("header line")) << questions.messages[0];

    ASSERT_TRUE(Import(Write("chapter.txt", "1 Introduction\nSkulls were measured.\n"), 0, questions, id));
    EXPECT_EQ(CModelDatabase::kTypeDocument, database.GetItem(id).GetType());
    EXPECT_EQ("chapter", database.GetItem(id).GetName());
}

TEST_F(CModelDatabaseImportTest, ReplaceAndCancelAnswersOfTheMergeQuestion)
{
    CImportQuestions questions;
    ASSERT_TRUE(database.ImportPoints2(Points({{1, 1, 1}, {2, 2, 2}}), "s", 0, questions));
    const int item = database.FindItem("s", 0, false);
    questions.mergeAnswer = CImportQuestions::kReplace;
    ASSERT_TRUE(database.ImportPoints2(Points({{5, 5, 5}}), "s", 0, questions));
    EXPECT_EQ(1, Landmarks(item).GetNumberOfPoints());
    questions.mergeAnswer = CImportQuestions::kMerge;
    ASSERT_TRUE(database.ImportPoints2(Points({{6, 6, 6}}), "s", 0, questions));
    EXPECT_EQ(2, Landmarks(item).GetNumberOfPoints());
    questions.mergeAnswer = CImportQuestions::kMergeCancel;
    EXPECT_FALSE(database.ImportPoints2(Points({{7, 7, 7}}), "s", 0, questions));
    EXPECT_TRUE(questions.cancelled);
    EXPECT_EQ(2, Landmarks(item).GetNumberOfPoints());
    // A new specimen has no landmark child to merge with: it is imported without asking.
    EXPECT_TRUE(database.ImportPoints2(Points({{8, 8, 8}}), "t", 0, questions));
}

TEST_F(CModelDatabaseImportTest, UnreadableLandmarksAreReportedAndLeftAlone)
{
    const std::string cut = EmptyLandmarkStream().substr(0, 12);
    const int model = AddModel(database, "skull", "ply", 0, cut);
    CImportQuestions questions;
    questions.mergeAnswer = CImportQuestions::kMerge;
    std::vector<std::string> shown;
    questions.report = [&](const std::string& text)
    {
        EXPECT_FALSE(database.GetLock()->IsLocked());
        shown.push_back(text);
    };
    EXPECT_FALSE(database.ImportPoints2(Points({{1, 2, 3}}), "skull", 0, questions));
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ("An error occurred while reading the landmark data.", shown[0]);
    EXPECT_EQ(cut, ReadPayload(database, database.GetCorrespondenceItem(model, false)));
}

// Coincident points share one landmark point; taken as written, points of the set never share one among
// themselves (the fourth lies on the first), and only points that were there before are reused.
TEST(AddPointSetToLandmarkDataTest, CoincidentPointsAreReusedUnlessTakenAsWritten)
{
    CSimplePointSet points;
    points.AddPoint(Toolbox::CPoint<float>(0, 0, 0), false, 0);
    points.AddPoint(Toolbox::CPoint<float>(2, 0, 0), false, 1);
    points.AddPoint(Toolbox::CPoint<float>(9, 9, 9), true, 0);
    points.AddPoint(Toolbox::CPoint<float>(0, 0, 0), false, 0);
    CLandmarkData shared;
    AddPointSetToLandmarkData(points, shared);
    EXPECT_EQ(3, shared.GetNumberOfPoints());
    EXPECT_EQ(3, shared.GetNumberOfSinglePoints());

    CLandmarkData data;
    AddPointSetToLandmarkData(points, data, true);
    ASSERT_EQ(4, data.GetNumberOfPoints());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(i, data.GetSinglePoint(i).GetPointIndex());
    const CLandmarkPoint& second = data.GetPoint(1);
    // The centroid of the present points is (2/3, 0, 0): directions point away from it, not normalised.
    EXPECT_FLOAT_EQ(4.0f / 3, second.rayDirection.x);
    EXPECT_FLOAT_EQ(4.0f / 3, second.normal.x);
    EXPECT_FLOAT_EQ(2, second.rayOrigin.x);
    EXPECT_TRUE(second.missingSymmetry);
    EXPECT_TRUE(data.GetPoint(2).missing);
    EXPECT_EQ(4, data.GetNumberOfSinglePoints());
    // The same set again adds nothing: the missing point is the held missing landmark of its place.
    AddPointSetToLandmarkData(points, data, true);
    EXPECT_EQ(4, data.GetNumberOfPoints());
    EXPECT_EQ(4, data.GetNumberOfSinglePoints());
    // A missing point whose place holds a present landmark is a landmark of its own.
    CSimplePointSet gap;
    gap.AddPoint(Toolbox::CPoint<float>(), true, 0);
    AddPointSetToLandmarkData(gap, data, true);
    EXPECT_EQ(5, data.GetNumberOfPoints());
    EXPECT_TRUE(data.GetPoint(data.GetSinglePoint(4).GetPointIndex()).missing);
}

TEST(CModelDatabaseImportReadOnlyTest, ImportsChangeNothing)
{
    TempFolder folder;
    const std::string path = folder.File("ro.tess");
    ASSERT_TRUE(CModelDatabase::CreateNewFile("ro", path));
    CModelDatabase database;
    std::string message;
    ASSERT_TRUE(database.Open(path, Toolbox::CGenericFile::kAccessRead, message));
    CImportQuestions questions;
    int id = 0;
    Toolbox::CMemoryFile stream;
    FillStream(stream, "x");
    EXPECT_FALSE(database.ImportDocument(stream, "a", ".txt", 0, questions, id));
    EXPECT_FALSE(database.ImportPoints2(Points({{1, 2, 3}}), "p", 0, questions));
    EXPECT_EQ(0, AddModel(database, "m", "ply"));
    EXPECT_TRUE(database.GetItems().empty());
}

// Two landmarks of one specimen at one position stay two landmarks, as do a coordinate 9999 that the file
// does not mark as missing; a new import, a replace and a merge all keep the file's count and order, and
// one message names the specimens and landmarks.
TEST_F(CModelDatabaseImportTest, LandmarksAreTakenExactlyAsWritten)
{
    const std::string text = "'Study\n1 2L 9 1 NA Dim=3\n\nA\nB\n"
                             "1 2 3  1 2 3  4 5 6\n"
                             "1 2 3  9999 0 0  NA NA NA\n";
    const std::vector<std::array<float, 3>> a = {{1, 2, 3}, {1, 2, 3}, {4, 5, 6}};
    const std::vector<std::array<float, 3>> b = {{1, 2, 3}, {9999, 0, 0}, {-1, -1, -1}};
    CImportQuestions questions;
    ASSERT_TRUE(ImportText("placeholders.dta", text, questions));
    const int specimenA = database.FindItem("A", 0, false);
    const int specimenB = database.FindItem("B", 0, false);
    EXPECT_EQ(3, Landmarks(specimenA).GetNumberOfPoints());
    EXPECT_EQ(a, SinglePoints(Landmarks(specimenA)));
    EXPECT_EQ(b, SinglePoints(Landmarks(specimenB)));
    ASSERT_EQ(1u, questions.messages.size());
    const std::string& message = questions.messages[0];
    EXPECT_TRUE(Contains(message, "placeholders.dta")) << message;
    EXPECT_TRUE(Contains(message, "A: landmarks 1 and 2 lie at one position")) << message;
    EXPECT_TRUE(Contains(message, "B: landmark 2 holds 9999")) << message;
    EXPECT_TRUE(Contains(message, "\"NA\"")) << message;

    // Replace keeps the file's landmarks; a merge reuses the stored points of present landmarks, and a
    // missing one is the stored missing landmark of its place: nothing grows.
    for (int answer : {CImportQuestions::kReplace, CImportQuestions::kMerge})
    {
        SCOPED_TRACE(answer);
        CImportQuestions again;
        again.mergeAnswer = answer;
        ASSERT_TRUE(ImportText("placeholders.dta", text, again));
        EXPECT_EQ(a, SinglePoints(Landmarks(specimenA)));
        EXPECT_EQ(3, Landmarks(specimenA).GetNumberOfPoints());
    }
    EXPECT_EQ(3, Landmarks(specimenB).GetNumberOfPoints());

    // A file whose landmarks are all apart and whose missing landmarks carry its own text says nothing;
    // a ".pts" file is judged by the missing-data setting.
    CImportQuestions clean;
    ASSERT_TRUE(ImportText("clean.dta", "1 1L 6 1 -999 Dim=3\nC\n1 1 1 -999 -999 -999\n", clean));
    EXPECT_TRUE(Landmarks(database.FindItem("C", 0, false)).GetPoint(1).missing);
    ASSERT_TRUE(ImportText("cast.pts", "Version 1.0\n2\na 5 1 1\nb -999 -999 -999\n", clean, "-999"));
    EXPECT_TRUE(clean.messages.empty()) << clean.messages.at(0);
    CImportQuestions underNa;
    ASSERT_TRUE(ImportText("cast2.pts", "Version 1.0\n2\na 9999 1 1\nb NA NA NA\n", underNa, "NA"));
    ASSERT_EQ(1u, underNa.messages.size());
    EXPECT_TRUE(Contains(underNa.messages[0], "cast2: landmark 1 holds 9999")) << underNa.messages[0];
    // Only the codes that occur are named.
    EXPECT_TRUE(Contains(underNa.messages[0], " 9999 was read as coordinates")) << underNa.messages[0];
    CImportQuestions only999;
    ASSERT_TRUE(ImportText("cast3.pts", "Version 1.0\n2\na -999 1 1\nb 9999 9999 9999\n", only999));
    ASSERT_EQ(1u, only999.messages.size());
    EXPECT_TRUE(Contains(only999.messages[0],
                         " -999 was read as coordinates, not as missing landmarks: the "
                         "setting \"Missing value\" marks missing landmarks with \"9999\"."))
        << only999.messages[0];
}

// Two label-less NTSys files give rows of their own, "<file title> <row>", in a group named after the file
// (or its comment line): importing both asks nothing and mixes nothing. Importing one again asks the
// merge question, which names the specimens and the file.
TEST_F(CModelDatabaseImportTest, LabellessRowsAreNamedAfterTheirFile)
{
    ScriptedQuestions script(&database);
    CImportQuestions questions = script.Make();
    const std::string north = "1 2 6 0 Dim=3\n1 1 1 2 2 2\n3 3 3 4 4 4\n";
    const std::string south = "'Southern crania\n1 2 9 0 Dim=3\n5 5 5 6 6 6 7 7 7\n8 8 8 9 9 9 1 1 1\n";
    ASSERT_TRUE(ImportText("north.dta", north, questions));
    ASSERT_TRUE(ImportText("south.nts", south, questions));
    EXPECT_TRUE(script.asked.empty()) << script.asked.at(0);
    const int northGroup = database.FindItem("north", 0, false);
    const int southGroup = database.FindItem("Southern crania", 0, false);
    ASSERT_NE(0, northGroup);
    ASSERT_NE(0, southGroup);
    const std::pair<int, std::string> rows[] = {
        {northGroup, "north 1"}, {northGroup, "north 2"}, {southGroup, "south 1"}, {southGroup, "south 2"}};
    for (const auto& [group, name] : rows)
    {
        SCOPED_TRACE(name);
        const int specimen = database.FindItem(name, group, true);
        ASSERT_NE(0, specimen);
        EXPECT_EQ(name.rfind("north", 0) == 0 ? 2 : 3, Landmarks(specimen).GetNumberOfPoints());
    }
    EXPECT_EQ(0, database.FindItem("1", 0, false));
    EXPECT_EQ(8, SinglePoints(Landmarks(database.FindItem("south 2", 0, false))).at(0)[0]);

    script.mergeAnswers = {CImportQuestions::kMergeCancel};
    CImportQuestions again = script.Make();
    EXPECT_FALSE(ImportText("north.dta", north, again));
    ASSERT_EQ(1u, script.asked.size());
    EXPECT_TRUE(Contains(script.asked[0], "\"north 1\" and \"north 2\" from north.dta")) << script.asked[0];
    EXPECT_TRUE(Contains(script.asked[0], "Do you want to merge new points into existing correspondences?"));
}

// A name longer than the 99 bytes of the name field is refused whole, with its length and the limit, from
// a label, a file's name or a name handed to an import: two names that differ past the cut never become
// one, and no character is ever split. A long title (a comment line) is cut at a character and told. Any
// item's name field holds whole characters; names an older build stored read back as they are.
TEST_F(CModelDatabaseImportTest, NamesLongerThanTheNameFieldAreRefusedWhole)
{
    const std::string fits = std::string(79, 'a') + Accents(10);
    ASSERT_EQ(99u, fits.size());
    CImportQuestions questions;
    ASSERT_TRUE(ImportText("fits.dta", "1 1L 3 0 Dim=3\n" + fits + "\n1 2 3\n", questions));
    EXPECT_EQ(fits, database.GetItem(database.FindItem(fits, 0, false)).GetName());

    const std::string longer = "x" + Accents(50);
    ExpectRefused("split.dta", "1 2L 3 0 Dim=3\nPan\n" + longer + "\n1 2 3 4 5 6\n",
                  "split.dta: specimen 2: the name \"" + longer +
                      "\" is 101 bytes long, and a project holds names of at most 99 bytes");
    const std::string mesh = std::string(92, 'm') + "_ENDEND";
    int id = 0;
    ASSERT_TRUE(Import(Write(mesh + ".ply", kPly), 0, questions, id));
    EXPECT_EQ(mesh, database.GetItem(id).GetName());
    ExpectRefused(mesh + "_END.ply", kPly, "the name \"" + mesh + "_END\" is 103 bytes long");

    Toolbox::CMemoryFile meshBytes, landmarks;
    FillStream(meshBytes, kPly);
    FillStream(landmarks, EmptyLandmarkStream());
    id = 1;
    EXPECT_FALSE(database.ImportModel(meshBytes, landmarks, "x" + Accents(60), ".ply", 0, questions, id));
    EXPECT_EQ(0, id);
    EXPECT_TRUE(Contains(database.GetLastError(), "121 bytes long")) << database.GetLastError();
    EXPECT_FALSE(database.ImportPoints2(Points({{1, 2, 3}}), Accents(50), 0, questions));
    EXPECT_EQ(0, database.FindItem(Accents(49), 0, false));

    const std::string title = "Landmarks " + Accents(50);
    CImportQuestions titled;
    ASSERT_TRUE(ImportText("titled.dta", "'" + title + "\n1 1L 3 0 Dim=3\nHomo\n1 2 3\n", titled));
    const std::string cutTitle = "Landmarks " + Accents(44);
    EXPECT_NE(0, database.FindItem("Homo", database.FindItem(cutTitle, 0, false), true));
    ASSERT_EQ(1u, titled.messages.size());
    EXPECT_TRUE(Contains(titled.messages[0], "was cut to \"" + cutTitle + "\"")) << titled.messages[0];

    int group = 0;
    ASSERT_TRUE(database.AddGroup("g" + Accents(60), 0, group));
    // What older builds wrote: a name cut inside a character, and one in another encoding.
    const std::string oldNames[] = {"h" + Accents(48) + "\xC3", "Sciurus_vulgaris_\xE9t\xE9"};
    const int oldItems[] = {database.FindItem(fits, 0, false), database.FindItem("Homo", 0, false)};
    for (int i = 0; i < 2; ++i)
        database.GetItem(oldItems[i]).SetName(oldNames[i]);
    ASSERT_TRUE(database.UpdateFile());
    database.Close();
    std::string message;
    ASSERT_TRUE(database.Open(path, Toolbox::CGenericFile::kAccessReadWrite, message)) << message;
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(oldNames[i], database.GetItem(oldItems[i]).GetName());
    EXPECT_EQ("g" + Accents(49), database.GetItem(group).GetName());
}

// Values after the declared matrix are reported (a specimen added without updating the header), and a
// file that begins with a UTF-8 byte-order mark reads as any other, under any extension.
TEST_F(CModelDatabaseImportTest, LeftOverValuesAreToldAndAByteOrderMarkIsSkipped)
{
    CImportQuestions questions;
    ASSERT_TRUE(ImportText("grown.dta", "1 1 3 0 Dim=3\n1 2 3\n4 5 6\n", questions));
    EXPECT_NE(0, database.FindItem("grown 1", 0, false));
    EXPECT_EQ(0, database.FindItem("grown 2", 0, false));
    ASSERT_EQ(1u, questions.messages.size());
    EXPECT_TRUE(Contains(questions.messages[0], "grown.dta")) << questions.messages[0];
    EXPECT_TRUE(Contains(questions.messages[0], "more values follow")) << questions.messages[0];

    CImportQuestions marked;
    ASSERT_TRUE(ImportText("marked.txt", "\xEF\xBB\xBF'Marked\n1 1L 3 0 Dim=3\nm1\n1 2 3\n", marked));
    EXPECT_NE(0, database.FindItem("m1", database.FindItem("Marked", 0, false), true));
    ASSERT_TRUE(ImportText("bom.pts", "\xEF\xBB\xBFVersion 1.0\n1\na 1 2 3\n", marked));
    EXPECT_EQ(1, Landmarks(database.FindItem("bom", 0, false)).GetNumberOfPoints());
    EXPECT_TRUE(marked.messages.empty()) << marked.messages.at(0);
}

// Names the project tree and the panes cannot show (a line break, a tab, nothing but blanks) are refused
// at import with the reason, whether they come from a file's name or from a label in the file; nothing is
// stored.
TEST_F(CModelDatabaseImportTest, NamesTheTreeCannotShowAreRefused)
{
    struct Case
    {
        std::string file;
        std::string text;
        std::string reason;
    };
    const Case cases[] = {
        {"tab\there.ply", kPly,
         "tab\there.ply: the name \"tab[tab]here\" holds a tab, which the project tree "
         "and the panes cannot show. Rename the file and import it again."},
        {"two\nlines.stl", kStl,
         "the name \"two[line break]lines\" holds a line break, and the project tree "
         "and the panes show a name on one line"},
        {"   .obj", kObj,
         "the name \"   \" holds nothing but spaces, which would make an invisible row in "
         "the project tree"},
        {"notes\tdraft.txt", "text", "the name \"notes[tab]draft\" holds a tab"},
        {"apes.dta", "1 2L 3 0 Dim=3\nHomo\tsapiens\nPan\n1 2 3\n4 5 6\n",
         "apes.dta: specimen 1: the name \"Homo[tab]sapiens\" holds a tab, which the project tree and the "
         "panes cannot show. Correct its label (or the file's name) and import the file again."},
        {"apes2.dta", "'Great\tapes\n1 1L 3 0 Dim=3\nPan\n1 2 3\n",
         "apes2.dta: the title: the name \"Great[tab]apes\" holds a tab"},
        {"\t.pts", "Version 1.0\n1\na 1 2 3\n", "the name \"[tab]\" holds a tab"},
    };
    for (const Case& c : cases)
        ExpectRefused(c.file, c.text, c.reason);
}

// A matrix put together from a UTF-8 export and rows typed in an "ANSI" spreadsheet holds labels of both
// encodings: each label is read in its own, so neither is garbled, and the note says that some were read
// as Windows-1252.
TEST_F(CModelDatabaseImportTest, LabelsOfBothEncodingsInOneFileAreEachReadInTheirOwn)
{
    const std::string utf8 = "Sciurus_vulgaris_\xC3\xA9t\xC3\xA9";
    const std::string ansi = "Tamias_\xE9t\xE9";
    CImportQuestions questions;
    ASSERT_TRUE(
        ImportText("mixed.dta", "1 2L 3 0 Dim=3\n" + utf8 + "\n" + ansi + "\n1 2 3\n4 5 6\n", questions));
    EXPECT_NE(0, database.FindItem(utf8, 0, false)) << "the UTF-8 label as it was";
    EXPECT_NE(0, database.FindItem("Tamias_\xC3\xA9t\xC3\xA9", 0, false)) << "the ANSI label as Windows-1252";
    for (const auto& item : database.GetItems())
        EXPECT_EQ(std::string::npos, item->GetName().find("\xC3\x83")) << item->GetName();
    ASSERT_EQ(1u, questions.messages.size());
    EXPECT_TRUE(
        Contains(questions.messages[0], "Some labels of the file are not UTF-8 text: read as Windows-1252"))
        << questions.messages[0];
}

// A matrix a spreadsheet on Windows saved as "ANSI": labels that are not UTF-8 are read as Windows-1252
// and the note says so, naming the file; merged into the specimens imported from the UTF-8 file, it gives
// the same specimens. A mesh or point list whose file name is in that encoding is named as read, so that
// the project holds UTF-8 names only.
TEST_F(CModelDatabaseImportTest, WindowsLabelsAreReadAsWindows1252AndMeetTheirUtf8Twins)
{
    const auto matrix = [](const std::string& label)
    { return "1 2L 6 0 Dim=3\n" + label + "\nTamias_striatus\n1 2 3 4 5 6\n7 8 9 10 11 12\n"; };
    const std::string utf8 = "Sciurus_vulgaris_\xC3\xA9t\xC3\xA9";
    CImportQuestions first;
    ASSERT_TRUE(ImportText("squirrels.dta", matrix(utf8), first));
    EXPECT_TRUE(first.messages.empty()) << first.messages.at(0);
    const std::size_t items = CountItems(database);

    ScriptedQuestions script(&database);
    script.mergeAnswers = {CImportQuestions::kMerge};
    CImportQuestions questions = script.Make();
    ASSERT_TRUE(ImportText("squirrels_ansi.dta", matrix("Sciurus_vulgaris_\xE9t\xE9"), questions));
    EXPECT_EQ(items, CountItems(database)) << "the same specimens";
    ASSERT_EQ(1u, script.asked.size());
    EXPECT_TRUE(Contains(script.asked[0], "\"" + utf8 + "\"")) << script.asked[0];
    EXPECT_EQ(2, Landmarks(database.FindItem(utf8, 0, false)).GetNumberOfPoints());
    ASSERT_EQ(1u, questions.messages.size());
    const std::string& note = questions.messages[0];
    EXPECT_TRUE(Contains(note, "squirrels_ansi.dta was imported")) << note;
    EXPECT_TRUE(Contains(note, "The labels of the file are not UTF-8 text: read as Windows-1252")) << note;
    EXPECT_TRUE(Contains(note, "\"" + utf8 + "\"")) << note;

    const std::string latin = "\xE9"
                              "cureuil";
    for (const std::string& file : {latin + ".ply", latin + "_2.pts"})
    {
        SCOPED_TRACE(file);
        CImportQuestions named;
        int id = 0;
        ASSERT_TRUE(
            Import(Write(file, file.ends_with(".ply") ? kPly : "Version 1.0\n1\na 1 2 3\n"), 0, named, id));
        ASSERT_EQ(1u, named.messages.size());
        EXPECT_TRUE(Contains(named.messages[0], "The file's name is not UTF-8 text")) << named.messages[0];
    }
    EXPECT_EQ("\xC3\xA9"
              "cureuil.ply",
              database
                  .GetItem(database.FindItem("\xC3\xA9"
                                             "cureuil",
                                             0, false))
                  .GetFileName());
    EXPECT_NE(0, database.FindItem("\xC3\xA9"
                                   "cureuil_2",
                                   0, false));
    for (const auto& item : database.GetItems())
        EXPECT_TRUE(IsValidUtf8(item->GetName())) << item->GetName();
}

// A real landmark file beside a mesh, as it is, cut short (damaged) and with a version number above this
// program's: each mesh is imported with the file's bytes stored unchanged, and the import's note says what
// is wrong with an unreadable file and that the specimen holds no landmarks or pairings meanwhile. An
// intact file, and an unreadable one beside a mesh imported over an existing model (whose landmarks stay),
// say nothing of it.
TEST_F(CModelDatabaseImportTest, AnUnreadableLandmarkFileIsSaidAtImportAndKept)
{
    const Bytes real = ReadRawFile(TESSOREL_TEST_DATA_DIR "/average-peg/lapin_déplacé.ply.corr");
    ASSERT_GT(real.size(), 100u);
    Bytes newer = real;
    const unsigned char version[] = {CLandmarkData::kStreamVersion & 0xFF, CLandmarkData::kStreamVersion >> 8,
                                     0, 0};
    const auto at = std::search(newer.begin(), newer.end(), std::begin(version), std::end(version));
    ASSERT_NE(newer.end(), at);
    at[0] = static_cast<unsigned char>(at[0] + 1);
    struct Case
    {
        const char* name;
        Bytes bytes;
        const char* said; // empty: nothing said of the file
    };
    const std::vector<Case> cases = {
        {"intact", real, ""},
        {"cut", Bytes(real.begin(), real.begin() + static_cast<long>(real.size() / 2)),
         "The landmark file \"cut.ply.corr\" beside it cannot be read: it is damaged"},
        {"newer", newer,
         "The landmark file \"newer.ply.corr\" beside it was written by a newer version of Tessorel, which "
         "this "
         "version cannot read"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string ply = Write(std::string(c.name) + ".ply", kPly);
        WriteRawFile(ply + ".corr", c.bytes);
        CImportQuestions questions;
        int id = 0;
        ASSERT_TRUE(Import(ply, 0, questions, id));
        EXPECT_EQ(std::string(c.bytes.begin(), c.bytes.end()),
                  ReadPayload(database, database.GetCorrespondenceItem(id, false)));
        const std::string said = questions.messages.empty() ? "" : questions.messages.back();
        if (*c.said == '\0')
        {
            EXPECT_FALSE(Contains(said, "landmark file")) << said;
            continue;
        }
        EXPECT_TRUE(Contains(said, c.said)) << said;
        EXPECT_TRUE(Contains(said, "this version takes \"" + std::string(c.name) +
                                       "\" as holding no landmarks and paired with no specimen"))
            << said;

        // Imported over the model, whose landmarks stay: the file's are not taken, and not said.
        CImportQuestions over;
        over.overwriteAnswer = CImportQuestions::kOverwriteYesToAll;
        over.overwriteQuestion = [](auto&&...) { return true; };
        ASSERT_TRUE(Import(ply, 0, over, id));
        for (const std::string& message : over.messages)
            EXPECT_FALSE(Contains(message, "landmark file")) << message;
    }
}
