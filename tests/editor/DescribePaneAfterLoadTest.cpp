// What a mesh pane says over its grid box after a load into it, from real loads of a project: a scan whose
// bytes are cut short, a payload that is no mesh, a point set whose landmarks are damaged, a mesh that
// draws nothing, and the whole scan; and what pane C says of a result handed to it.
#include "editor/DescribePaneAfterLoad.h"

#include "project/CImportQuestions.h"
#include "project/CMeshData.h"
#include "project/CModelDatabase.h"
#include "project/LoadIntoMeshData.h"
#include "landmarks/CLandmarkData.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/DescribeMeshDrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace
{
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DescribePaneAfterLoadTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_folder =
            std::filesystem::temp_directory_path() / ("tessorel-pane-load-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        const std::string path = (m_folder / "scans.tess").string();
        ASSERT_TRUE(CModelDatabase::CreateNewFile("scans", path));
        ASSERT_TRUE(m_database.Open(path));
        const std::string bunny = ReadBytes(TESSOREL_TEST_DATA_DIR "/bunny.ply");
        ASSERT_GT(bunny.size(), 1000u);
        std::string allNan = "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                             "property float z\nelement face 1\nproperty list uchar int vertex_indices\n"
                             "end_header\nnan nan nan\nnan nan nan\nnan nan nan\n3 0 1 2\n";
        for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"bunny", bunny},
                                          {"bunny cut short", bunny.substr(0, bunny.size() / 2)},
                                          {"notes", "not a mesh"},
                                          {"allnan", allNan}})
            Import(name, bytes);
        CSimplePointSet points;
        for (float x : {0.0f, 1.0f, 2.0f})
            points.AddPoint(Toolbox::CPoint<float>(x, 0, 0), false, 0);
        CImportQuestions questions;
        ASSERT_TRUE(m_database.ImportPoints2(points, "cast", 0, questions));
        const int cast = m_database.FindItem("cast", 0, false);
        const int stream = m_database.GetCorrespondenceItem(cast, false);
        ASSERT_NE(0, stream);
        Toolbox::CMemoryFile garbage;
        garbage.WriteCharArray("garbage", 7);
        ASSERT_TRUE(m_database.SetFileData(stream, garbage));
    }

    void TearDown() override
    {
        m_target.Clear();
        m_database.Close();
        std::filesystem::remove_all(m_folder);
    }

    void Import(const std::string& name, const std::string& bytes)
    {
        Toolbox::CMemoryFile mesh;
        Toolbox::CMemoryFile landmarks;
        mesh.WriteCharArray(bytes.data(), static_cast<unsigned>(bytes.size()));
        ASSERT_TRUE(CLandmarkData().Write(landmarks));
        CImportQuestions questions;
        int id = 0;
        ASSERT_TRUE(m_database.ImportModel(mesh, landmarks, name, ".ply", 0, questions, id));
    }

    // Loads the named item as the pane does and answers the pane's word.
    std::string LoadAndDescribe(const std::string& name)
    {
        const int id = m_database.FindItem(name, 0, false);
        EXPECT_NE(0, id) << name;
        const CLoadResult result = LoadIntoMeshData(m_database, id, m_target, CProgressManager());
        const CMeshDrawingReport drawing = DescribeMeshDrawing(m_target.GetMesh(), m_target.GetName());
        return DescribePaneAfterLoad(m_database.GetItem(id).GetName(), result, drawing);
    }

    std::filesystem::path m_folder;
    CModelDatabase m_database;
    CMeshBlend::CMeshData m_target;
};
} // namespace

TEST_F(DescribePaneAfterLoadTest, APaneWithoutAPictureSaysWhyAndOneWithItsSpecimenSaysNothing)
{
    const struct
    {
        const char* item;
        const char* said; // the whole word, or its beginning when it ends in "..."
    } cases[] = {
        {"bunny", ""},
        {"bunny cut short", "bunny cut short could not be loaded: ..."},
        {"notes", "notes could not be loaded: PLY data: not a PLY file (the first line is not \"ply\")"},
        {"cast", "cast could not be loaded: An error occurred while reading the landmark data."},
        // A scan with no finite vertex is refused by its reader, with the reader's reason.
        {"allnan", "allnan could not be loaded: PLY data: no vertex has a position of finite numbers ..."},
        // A failure after a loaded scan says nothing of the scan.
        {"notes", "notes could not be loaded: PLY data: not a PLY file (the first line is not \"ply\")"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.item);
        const std::string said = LoadAndDescribe(c.item);
        const std::string expected = c.said;
        if (expected.size() > 3 && expected.compare(expected.size() - 3, 3, "...") == 0)
        {
            const std::string start = expected.substr(0, expected.size() - 3);
            EXPECT_EQ(0u, said.find(start)) << said;
            EXPECT_GT(said.size(), start.size()) << "the reason follows";
            EXPECT_EQ(std::string::npos, said.find('\n')) << "one line: " << said;
        }
        else
            EXPECT_EQ(expected, said);
    }
}

// The reason's first line only; a landmark stream of a newer program says so; a name and a reason not known
// still make a sentence.
TEST_F(DescribePaneAfterLoadTest, TheWordTakesTheReasonsFirstLineAndStandsInForWhatIsNotKnown)
{
    const CMeshDrawingReport none;
    const struct
    {
        const char* name;
        CLoadResult result;
        const char* said;
    } cases[] = {
        {"skull",
         {false, false, false,
          "The model's data could not be read from the project.\r\n\r\nThe file changed."},
         "skull could not be loaded: The model's data could not be read from the project."},
        {"cast",
         {false, true, true, ""},
         "cast could not be loaded: The landmark data being loaded was created with a newer version of "
         "Tessorel. This version of Tessorel is unable to read the landmark data."},
        {"", {false, false, false, ""}, "The item could not be loaded: its data could not be read."},
        {"skull", {true, false, false, ""}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.said, DescribePaneAfterLoad(c.name, c.result, none)) << c.name;
}

// A result handed to pane C says why it draws nothing: a mesh of vertices only or of points not finite,
// nothing at all; the scan and landmarks without a mesh draw and say nothing.
TEST(DescribeResultInPaneTest, AResultThatDrawsNothingSaysWhy)
{
    CMesh bunny;
    std::string error;
    ASSERT_TRUE(CPlyFile().Load(TESSOREL_TEST_DATA_DIR "/bunny.ply", bunny, CProgressManager(), error))
        << error;
    CMesh points;
    ASSERT_TRUE(points.Allocate(bunny.GetVertexCount(), 0));
    for (int i = 0; i < bunny.GetVertexCount(); ++i)
        points.GetVertex(i) = bunny.GetVertex(i);
    CMesh notFinite = bunny;
    for (int i = 0; i < notFinite.GetVertexCount(); ++i)
        notFinite.GetVertex(i) = Toolbox::CPoint<float>(std::nanf(""), 0, 0);
    const std::string vertices = std::to_string(bunny.GetVertexCount());
    const struct
    {
        const char* what;
        const CMesh& mesh;
        int landmarks;
        std::string said;
    } cases[] = {
        {"the scan", bunny, 0, ""},
        {"landmarks alone", CMesh(), 12, ""},
        {"nothing", CMesh(), 0, "average: the mesh has no vertices, so there is nothing to draw."},
        {"vertices only", points, 12,
         "average: the mesh has " + vertices + " vertices but no triangles, so there is no surface to draw."},
        {"no finite vertex", notFinite, 0,
         "average: none of the mesh's " + vertices + " vertices has finite"},
    };
    for (const auto& c : cases)
    {
        const std::string said = DescribeResultInPane("average", c.mesh, c.landmarks);
        if (c.said.empty())
            EXPECT_EQ("", said) << c.what;
        else
            EXPECT_EQ(0u, said.find(c.said)) << c.what << ": " << said;
    }
}
