#pragma once

// Meshes and files of the mesh document and view tests: a coloured, gently curved grid written with the
// program's own PLY writer into a scratch folder that each test removes again.
#include "toolbox/CMesh.h"
#include "toolbox/CPlyFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace PlyDocumentTest
{

// A grid of columns x rows vertices over [-2, 2] x [-1, 1], z a shallow dome, two triangles per cell,
// every vertex coloured (200, 40, 40): 2 (columns - 1)(rows - 1) triangles, wider along x than along y.
inline CMesh MakeGridMesh(int columns, int rows, int updateMask = CMesh::kUpdateVertexNormals)
{
    CMesh mesh(updateMask);
    mesh.Allocate(columns * rows, 2 * (columns - 1) * (rows - 1));
    for (int j = 0; j < rows; ++j)
    {
        for (int i = 0; i < columns; ++i)
        {
            const int v = j * columns + i;
            const float x = -2.0f + 4.0f * static_cast<float>(i) / static_cast<float>(columns - 1);
            const float y = -1.0f + 2.0f * static_cast<float>(j) / static_cast<float>(rows - 1);
            mesh.GetVertex(v) = Toolbox::CPoint<float>(x, y, 0.3f - 0.05f * (x * x + y * y));
            std::uint8_t* colour = mesh.GetVertexColor(v);
            colour[0] = 200;
            colour[1] = 40;
            colour[2] = 40;
        }
    }
    int t = 0;
    for (int j = 0; j + 1 < rows; ++j)
    {
        for (int i = 0; i + 1 < columns; ++i)
        {
            const int a = j * columns + i;
            const int corners[2][3] = {{a, a + 1, a + columns + 1}, {a, a + columns + 1, a + columns}};
            for (const auto& triangle : corners)
            {
                for (int c = 0; c < 3; ++c)
                    mesh.GetTriangle(t).SetCorner(c, &mesh.GetKnot(triangle[c]));
                ++t;
            }
        }
    }
    mesh.SetColored(true);
    mesh.Update(CProgressManager());
    return mesh;
}

// A scratch folder named after the running test, removed at the end of the test.
class CScratchFolderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_folder =
            std::filesystem::temp_directory_path() /
            (std::string("tessorel-plydoc-") + testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string PathOf(const std::string& name) const { return (m_folder / name).string(); }

    // Writes mesh as a PLY file in the folder and answers its path.
    std::string WritePly(const CMesh& mesh, const std::string& name) const
    {
        std::string error;
        CPlyFile file;
        EXPECT_TRUE(file.Save(PathOf(name), mesh, CProgressManager(), error)) << error;
        return PathOf(name);
    }

    // Writes mesh as an ASCII PLY file with vertex `replaced` written as the text `as` (a position the
    // program's writers refuse, such as "0 inf 0"), and answers its path.
    std::string WritePlyReplacing(const CMesh& mesh, const std::string& name, int replaced,
                                  const std::string& as) const
    {
        std::string text = "ply\nformat ascii 1.0\nelement vertex " + std::to_string(mesh.GetVertexCount()) +
                           "\nproperty float x\nproperty float y\nproperty float z\nelement face " +
                           std::to_string(mesh.GetTriangleCount()) +
                           "\nproperty list uchar int vertex_indices\nend_header\n";
        for (int v = 0; v < mesh.GetVertexCount(); ++v)
        {
            const auto& p = mesh.GetVertex(v);
            text += (v == replaced ? as : std::to_string(p.x) + " " + std::to_string(p.y) + " " +
                                              std::to_string(p.z)) + "\n";
        }
        for (int t = 0; t < mesh.GetTriangleCount(); ++t)
            text += "3 " + std::to_string(mesh.GetTriangle(t).GetVertex(0)) + " " +
                    std::to_string(mesh.GetTriangle(t).GetVertex(1)) + " " +
                    std::to_string(mesh.GetTriangle(t).GetVertex(2)) + "\n";
        std::ofstream(PathOf(name), std::ios::binary) << text;
        return PathOf(name);
    }

    std::filesystem::path m_folder;
};

} // namespace PlyDocumentTest
