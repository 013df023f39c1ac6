#include "editor/SaveSurfaceFiles.h"

#include "landmarks/CLandmarkData.h"
#include "toolbox/CFile.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/CObjFile.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CStlFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
class SaveSurfaceFilesTest : public testing::Test
{
protected:
    void SetUp() override
    {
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
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"taken.ply", "taken.ply.corr"}));
}
