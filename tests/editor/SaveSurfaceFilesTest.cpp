/*
 * Checks that saving a surface writes the mesh in the format its extension names, puts the
 * landmarks beside it and reports which of the two failed. The fixture gives each test a
 * one-triangle mesh, one landmark and an empty folder; the tests save into that folder and then
 * judge the files from outside, by reading them back, listing the folder or picking bytes out of
 * the STL. The last test puts FillMorphMeshes in front of the save, so that colours are followed
 * from two specimens through the filled meshes into PLY and STL files. Its pairs run in a fixed
 * order on shared output meshes, because leftovers of the first pair are part of what it looks
 * for.
 */
#include "editor/SaveSurfaceFiles.h"

#include "editor/FillMorphMeshes.h"
#include "landmarks/CLandmarkData.h"
#include "toolbox/CFile.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/CObjFile.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/CStlFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <tuple>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
class SaveSurfaceFilesTest : public testing::Test
{
protected:
    // A fatal assertion here makes GoogleTest skip the test body but still run TearDown, so the
    // folder goes away even when the PLY text cannot be read.
    void SetUp() override
    {
        // The process id keeps test programs running at the same time out of each other's folder.
        // The folder is removed before it is created because an aborted earlier run with the same
        // id may have left files, which would upset the folder listing in the failure test.
        folder = fs::temp_directory_path() / ("tessorel_surfaces_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        const std::string ply =
            "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
            "property float z\nelement face 1\nproperty list uchar int vertex_indices\n"
            "end_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
        Toolbox::CMemoryFile file;
        file.Assign(ply.data(), ply.size());
        std::string error;
        ASSERT_TRUE(CPlyFile::Read(file, mesh, false, CProgressManager(), error)) << error;
        CLandmarkPoint point;
        // The point lies inside the triangle (0,0) (1,0) (0,1), since 0.5 + 0.25 is below 1. It is
        // the one single point the first test expects back from the landmark file.
        point.position = Toolbox::CPoint<float>(0.5f, 0.25f, 0);
        landmarks.AddSinglePoint(landmarks.FindOrAddPoint(point, -1));
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string Path(const std::string& name) const { return (folder / name).string(); }

    fs::path folder;
    CMesh mesh;
    CLandmarkData landmarks;
};

using Reader = std::function<bool(Toolbox::CGenericFile&, CMesh&)>;
} // namespace

// Each known extension, in any case, writes a mesh that reads back in its format and the landmarks
// beside it.
TEST_F(SaveSurfaceFilesTest, WritesTheMeshByExtensionAndTheLandmarksBesideIt)
{
    const CProgressManager progress;
    std::string ignored;
    // The reader is chosen by this table and not by the file name, so a mesh written in the wrong
    // format fails to read. The mixed-case names show that the extension is matched without regard
    // to case.
    const std::vector<std::pair<std::string, Reader>> cases{
        {"red.ply", [&](auto& f, auto& m) { return CPlyFile::Read(f, m, false, progress, ignored); }},
        {"red.PLY", [&](auto& f, auto& m) { return CPlyFile::Read(f, m, false, progress, ignored); }},
        {"blue.Stl", [&](auto& f, auto& m) { return CStlFile::Read(f, m, false, progress, ignored); }},
        {"both.OBJ", [&](auto& f, auto& m) { return CObjFile::Read(f, m, false, progress, ignored); }}};
    for (const auto& [name, read] : cases)
    {
        std::string error;
        ASSERT_EQ(SaveSurfaceFiles(Path(name), mesh, landmarks, error), ESurfaceSave::Saved) << name << error;
        Toolbox::CFile file;
        ASSERT_TRUE(file.Open(Path(name), Toolbox::CGenericFile::kAccessRead));
        CMesh back;
        ASSERT_TRUE(read(file, back)) << name;
        EXPECT_EQ(back.GetTriangleCount(), 1) << name;
        Toolbox::CFile corr;
        // The landmark file's name is the whole mesh name with .corr added, the extension and its
        // case kept: "blue.Stl" gives "blue.Stl.corr".
        ASSERT_TRUE(corr.Open(Path(name + ".corr"), Toolbox::CGenericFile::kAccessRead)) << name;
        CLandmarkData stored;
        bool newer = false;
        ASSERT_TRUE(stored.Read(corr, newer)) << name;
        EXPECT_EQ(stored.GetNumberOfSinglePoints(), 1);
    }
}

// Refusals write nothing; a failed landmark file is reported apart from the mesh.
TEST_F(SaveSurfaceFilesTest, FailuresWriteNothingAndSayWhichFile)
{
    struct Case
    {
        std::string path;
        ESurfaceSave result;
    };
    fs::create_directories(folder / "taken.ply.corr"); // a folder where the landmark file should go
    // "missing/x.ply" has a known extension but no folder to go into, so the mesh itself fails.
    // With "taken.ply" the mesh can be written and just the landmark path is blocked, which is why
    // that mesh remains on disk afterwards.
    const std::vector<Case> cases{{Path("x.dxf"), ESurfaceSave::UnknownExtension},
                                  {Path("noextension"), ESurfaceSave::UnknownExtension},
                                  {Path("missing/x.ply"), ESurfaceSave::MeshFailed},
                                  {Path("taken.ply"), ESurfaceSave::LandmarksFailed}};
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_EQ(SaveSurfaceFiles(c.path, mesh, landmarks, error), c.result) << c.path;
        EXPECT_FALSE(error.empty()) << c.path;
        if (c.result == ESurfaceSave::LandmarksFailed)
        {
            EXPECT_NE(error.find("taken.ply.corr"), std::string::npos) << error;
        }
    }
    // A surface pane C does not hold (a result empties the red one) gives no file, and leaves one written
    // before as it was.
    const auto taken = fs::file_size(folder / "taken.ply");
    // One name belongs to an existing file and one to none, so both overwriting and creating are
    // covered. The landmark path of "taken.ply" is still blocked, yet EmptyMesh is expected: the
    // empty surface has to be the reported reason.
    for (const char* name : {"taken.ply", "empty.ply"})
    {
        std::string error;
        EXPECT_EQ(ESurfaceSave::EmptyMesh, SaveSurfaceFiles(Path(name), CMesh(), landmarks, error)) << name;
        EXPECT_NE(std::string::npos, error.find("there is no surface to write")) << error;
    }
    EXPECT_EQ(taken, fs::file_size(folder / "taken.ply"));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder))
        left.push_back(entry.path().filename().string());
    // A directory iterator gives entries in no particular order, so the names are sorted before
    // they are compared.
    std::sort(left.begin(), left.end());
    // "taken.ply.corr" is the folder made at the start of the test, not a landmark file.
    EXPECT_EQ(left, (std::vector<std::string>{"taken.ply", "taken.ply.corr"}));
}

namespace
{
using Color = CMesh::Color;

// A tetrahedron moved by x; with colours one colour per vertex, else none.
CMesh Tetrahedron(float x, const std::vector<Color>& colors)
{
    CMesh mesh;
    // Four corners, with the triangles below wound so that their normals point outwards: {0, 2, 1}
    // at z = 0, for example, faces -z.
    std::vector<Toolbox::CPoint<float>> vertices{{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}, {x, 0, 1}};
    const std::vector<std::array<int, 3>> triangles{{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    CMesh::ColorSet set(colors.begin(), colors.end());
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot stand
    // in a function that returns a mesh.
    EXPECT_TRUE(mesh.AssignGeometry(std::move(vertices), std::move(set), triangles));
    return mesh;
}

// The colour word of every facet of a binary STL file.
std::vector<std::uint16_t> StlColorWords(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 80, 4);
    std::vector<std::uint16_t> words(count);
    for (std::uint32_t f = 0; f < count; ++f)
        std::memcpy(&words[f], bytes.data() + 84 + 50 * f + 48, 2);
    return words;
}

// The STL writer's word for a facet of corners with colours c: 0x8000 and the 5-bit means, red highest.
std::uint16_t ExpectedWord(const std::vector<Color>& c)
{
    std::uint16_t word = 0x8000;
    for (int channel = 0; channel < 3; ++channel)
    {
        const float mean = (c[0][channel] + c[1][channel] + c[2][channel]) / 3.0f;
        word |= std::uint16_t(int(std::clamp(mean / 255 * 31 + 0.5f, 0.0f, 31.0f)) << (10 - 5 * channel));
    }
    return word;
}
} // namespace

// Pane C's red, blue and combined surfaces read back with the colours pane C holds for them: each
// specimen's own colours on its surface, none on the surface of a specimen without colours (neither
// the black of a fresh allocation nor colours of an earlier pair), the pane's two tints on the combined
// surface.
TEST_F(SaveSurfaceFilesTest, MorphSurfacesKeepTheirSpecimensColoursOrNone)
{
    // Four different colours, so a swapped vertex or channel shows up in the comparison.
    const std::vector<Color> painted{{200, 30, 10}, {10, 220, 40}, {30, 40, 250}, {250, 250, 0}};
    const CMesh colouredA = Tetrahedron(0, painted);
    const CMesh plainA = Tetrahedron(0, {});
    const CMesh colouredB = Tetrahedron(3, painted);
    const CMesh plainB = Tetrahedron(3, {});
    CMesh red;
    CMesh blue;
    CMesh combined;
    const CProgressManager progress;
    struct Case
    {
        const CMesh& a;
        const CMesh& b;
    };
    // The second pair reuses the meshes the first one sized.
    for (const Case& c : {Case{colouredA, plainB}, Case{plainA, colouredB}})
    {
        SCOPED_TRACE(c.a.IsColored() ? "A coloured" : "B coloured");
        FillMorphMeshes(c.a, c.b, CSimplePointSet(), CSimplePointSet(), red, blue, combined);
        // Each output is matched with the specimen whose colours it should carry. The name mesh
        // hides the fixture's triangle inside this loop.
        for (const auto& [name, mesh, specimen] :
             {std::tuple<std::string, const CMesh&, const CMesh&>{"red", red, c.a}, {"blue", blue, c.b}})
        {
            std::string error;
            ASSERT_EQ(SaveSurfaceFiles(Path(name + ".ply"), mesh, landmarks, error), ESurfaceSave::Saved);
            ASSERT_EQ(SaveSurfaceFiles(Path(name + ".stl"), mesh, landmarks, error), ESurfaceSave::Saved);
            CMesh back;
            ASSERT_TRUE(CPlyFile().Load(Path(name + ".ply"), back, progress, error)) << error;
            // Fatal, since the vertex colours read below exist only on a coloured mesh.
            ASSERT_EQ(back.IsColored(), specimen.IsColored()) << name;
            const std::vector<std::uint16_t> words = StlColorWords(Path(name + ".stl"));
            ASSERT_EQ(words.size(), 4u);
            for (int i = 0; i < 4 && specimen.IsColored(); ++i)
            {
                const std::uint8_t* colour = back.GetVertexColor(i);
                EXPECT_EQ((Color{colour[0], colour[1], colour[2]}), painted[i]) << name << " vertex " << i;
            }
            for (int f = 0; f < 4; ++f)
            {
                const TRI& triangle = specimen.GetTriangle(f);
                // A plain specimen must give 0, not black: ExpectedWord for three black corners is
                // 0x8000, so the top bit tells "no colour" from "black".
                const std::uint16_t expected =
                    specimen.IsColored()
                        ? ExpectedWord({painted[triangle.GetVertex(0)], painted[triangle.GetVertex(1)],
                                        painted[triangle.GetVertex(2)]})
                        : 0;
                EXPECT_EQ(words[f], expected) << name << " facet " << f;
            }
        }
        std::string error;
        ASSERT_EQ(SaveSurfaceFiles(Path("both.ply"), combined, landmarks, error), ESurfaceSave::Saved);
        CMesh both;
        ASSERT_TRUE(CPlyFile().Load(Path("both.ply"), both, progress, error)) << error;
        ASSERT_TRUE(both.IsColored());
        ASSERT_EQ(both.GetVertexCount(), 8);
        // The combined mesh has 4 + 4 vertices, the first four in one tint and the rest in the
        // other. The same tints are expected for both pairs, whichever specimen is coloured.
        for (int i = 0; i < 8; ++i)
        {
            const std::uint8_t* colour = both.GetVertexColor(i);
            EXPECT_EQ((Color{colour[0], colour[1], colour[2]}),
                      (i < 4 ? Color{223, 172, 193} : Color{172, 223, 193}))
                << "both vertex " << i;
        }
    }
}
