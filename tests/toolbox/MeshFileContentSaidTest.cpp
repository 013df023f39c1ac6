// What a mesh file holds is kept or said: whatever a reader accepts its writer stores and the reader
// reads back (files found by fuzzing among them), a value beyond single precision is left out like any
// non-finite value, and NaN colours, stray vertices and vertex properties the mesh does not keep are said.

#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/CObjFile.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CStlFile.h"
#include "toolbox/MeshFileSupport.h"
#include "MeshFileTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace
{

using Reader = bool (*)(Toolbox::CGenericFile&, CMesh&, bool, const CProgressManager&, std::string&);
using Writer = bool (*)(Toolbox::CGenericFile&, const CMesh&, bool, const CProgressManager&, std::string&);

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string AsFile(const std::string& bytes, const std::string& name)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tessorel-content-said-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string PlyHeader(int vertices, const std::string& properties, int faces)
{
    return "ply\nformat ascii 1.0\nelement vertex " + std::to_string(vertices) + "\n" + properties +
           "element face " + std::to_string(faces) + "\nproperty list uchar int vertex_indices\nend_header\n";
}

} // namespace

// Files a reader took and its writer then refused (a NaN in a big-endian PLY of doubles, a coordinate of
// 2.2e89 in an OBJ, a NaN in a binary STL whose header begins with "solid"): each now reads as a mesh that
// is written and read back whole, with the words of any other non-finite value.
TEST(MeshFileContentSaidTest, WhatAReaderAcceptsItsWriterStores)
{
    struct Case
    {
        const char* file;
        Reader read;
        Writer write;
    };
    const std::string seeds = std::string(TESSOREL_TEST_DATA_DIR) + "/../../fuzz/corpus/";
    const Case cases[] = {
        {"FuzzPlyReader/big_endian_double_nan.ply", &CPlyFile::Read, &CPlyFile::Write},
        {"FuzzObjReader/vertex_beyond_single_precision.obj", &CObjFile::Read, &CObjFile::Write},
        {"FuzzStlReader/binary_solid_header_nan.stl", &CStlFile::Read, &CStlFile::Write},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        const std::string bytes = ReadBytes(seeds + c.file);
        ASSERT_FALSE(bytes.empty());
        Toolbox::CMemoryFile file;
        MeshFileTest::Fill(file, bytes);
        CMesh mesh;
        std::string note;
        ASSERT_TRUE(c.read(file, mesh, false, CProgressManager(), note)) << note;
        EXPECT_NE(std::string::npos, note.find("not a finite number (NaN or infinite)")) << note;
        Toolbox::CMemoryFile written;
        std::string error;
        ASSERT_TRUE(c.write(written, mesh, false, CProgressManager(), error)) << error;
        Toolbox::CMemoryFile again;
        MeshFileTest::Fill(again, MeshFileTest::Written(written));
        CMesh reread;
        ASSERT_TRUE(c.read(again, reread, false, CProgressManager(), error)) << error;
        EXPECT_EQ(mesh.GetVertexCount(), reread.GetVertexCount());
        EXPECT_EQ(mesh.GetTriangleCount(), reread.GetTriangleCount());
    }
}

// The nearest values on either side of single precision's largest: 3.4e38 is kept, 3.5e38 and 1e39 are
// left out (in text and as doubles); the largest float itself survives a write.
TEST(MeshFileContentSaidTest, AValueBeyondSinglePrecisionIsLeftOutLikeNaN)
{
    struct Case
    {
        const char* value;
        bool kept;
    };
    for (const Case& c : {Case{"3.4e38", true}, Case{"-3.4e38", true}, Case{"3.5e38", false},
                          Case{"-1e39", false}, Case{"2.2e89", false}})
    {
        SCOPED_TRACE(c.value);
        const std::string obj =
            std::string("v 0 0 0\nv 1 0 0\nv 0 1 0\nv ") + c.value + " 1 1\nf 1 2 3\nf 2 3 4\n";
        CMesh mesh;
        std::string note;
        ASSERT_TRUE(CObjFile().Load(AsFile(obj, "far.obj"), mesh, CProgressManager(), note)) << note;
        EXPECT_EQ(c.kept ? 4 : 3, mesh.GetVertexCount());
        EXPECT_EQ(c.kept ? 2 : 1, mesh.GetTriangleCount());
        if (!c.kept)
        {
            EXPECT_NE(
                std::string::npos,
                note.find("1 vertex whose position is not a finite number (NaN or infinite) was left out"))
                << note;
        }
        Toolbox::CMemoryFile written;
        std::string error;
        EXPECT_TRUE(CObjFile::Write(written, mesh, false, CProgressManager(), error)) << error;
    }
    // The same through a PLY of doubles.
    MeshFileTest::CBytes ply(false);
    ply.Text("ply\nformat binary_big_endian 1.0\nelement vertex 4\nproperty double x\nproperty double y\n"
             "property double z\nelement face 2\nproperty list uchar int vertex_indices\nend_header\n");
    ply.Value(0.0).Value(0.0).Value(0.0).Value(1.0).Value(0.0).Value(0.0).Value(0.0).Value(1.0).Value(0.0);
    ply.Value(1e300).Value(1.0).Value(1.0);
    ply.Value<unsigned char>(3).Value(0).Value(1).Value(2).Value<unsigned char>(3).Value(1).Value(2).Value(3);
    Toolbox::CMemoryFile file;
    MeshFileTest::Fill(file, ply.Get());
    CMesh mesh;
    std::string note;
    ASSERT_TRUE(CPlyFile::Read(file, mesh, false, CProgressManager(), note)) << note;
    EXPECT_EQ(3, mesh.GetVertexCount());
    EXPECT_NE(std::string::npos, note.find("not a finite number (NaN or infinite)")) << note;
}

// A NaN colour is read as 0 and said; a vertex far out of the rest is kept and said with its place; a
// scan whose vertices all lie near each other is not called stray.
TEST(MeshFileContentSaidTest, NanColoursAndStrayVerticesAreSaid)
{
    const std::string colours = "property float x\nproperty float y\nproperty float z\n"
                                "property float red\nproperty float green\nproperty float blue\n";
    std::string body;
    for (int i = 0; i < 10; ++i)
        body += std::to_string(i % 3) + " " + std::to_string(i / 3) + " 0.5 " +
                (i < 3 ? "nan 0.5 nan\n" : "1 1 1\n");
    const std::string nanColours = PlyHeader(10, colours, 1) + body + "3 0 1 4\n";
    CMesh mesh;
    std::string note;
    ASSERT_TRUE(CPlyFile().Load(AsFile(nanColours, "nan-colour.ply"), mesh, CProgressManager(), note));
    EXPECT_NE(std::string::npos, note.find("3 vertices have a colour value that is not a number (NaN)"))
        << note;
    EXPECT_EQ(std::string::npos, note.find("far from")) << note;
    EXPECT_EQ(0, mesh.GetVertexColor(0)[0]);
    EXPECT_EQ(128, mesh.GetVertexColor(0)[1]);

    const std::string positions = "property float x\nproperty float y\nproperty float z\n";
    std::string scan;
    for (int i = 0; i < 40; ++i)
        scan += std::to_string(0.01 * (i % 7)) + " " + std::to_string(0.01 * (i / 7)) + " 0\n";
    const std::string stray = PlyHeader(41, positions, 1) + scan + "3e38 0 0\n3 0 1 2\n";
    ASSERT_TRUE(CPlyFile().Load(AsFile(stray, "stray.ply"), mesh, CProgressManager(), note));
    EXPECT_EQ(41, mesh.GetVertexCount()) << "kept as read";
    EXPECT_NE(std::string::npos, note.find("1 vertex lies more than 100 times the mesh's width away"))
        << note;
    EXPECT_NE(std::string::npos, note.find("vertex 40 at (3e+38, 0, 0)")) << note;

    // The nearest valid case: a part ten widths away (a loose tooth beside a jaw) is no stray.
    const std::string apart = PlyHeader(41, positions, 1) + scan + "0.6 0 0\n3 0 1 2\n";
    ASSERT_TRUE(CPlyFile().Load(AsFile(apart, "apart.ply"), mesh, CProgressManager(), note));
    EXPECT_EQ("", note);
}

// A PLY with normals, texture coordinates and a property the mesh does not keep: the reader names only
// that one (and says nothing on its own note, since nothing was left out); Save As writes the positions,
// colours, normals and texture coordinates it keeps, so that a reread gives the same mesh.
TEST(MeshFileContentSaidTest, SaveAsKeepsWhatTheWriterCanWriteAndNamesTheRest)
{
    const std::string properties = "property float x\nproperty float y\nproperty float z\n"
                                   "property float nx\nproperty float ny\nproperty float nz\n"
                                   "property float s\nproperty float t\nproperty float confidence\n"
                                   "property uchar red\nproperty uchar green\nproperty uchar blue\n";
    const std::string text = PlyHeader(3, properties, 1) + "0 0 0 0 0 1 0 0 0.5 10 20 30\n"
                                                           "1 0 0 0 0 1 1 0 0.5 40 50 60\n"
                                                           "0 1 0 0 0 1 0 1 0.5 70 80 90\n3 0 1 2\n";
    CPlyFile reader;
    CMesh mesh;
    std::string note;
    ASSERT_TRUE(reader.Load(AsFile(text, "normals.ply"), mesh, CProgressManager(), note)) << note;
    EXPECT_EQ("", note);
    EXPECT_FALSE(reader.GetReadSummary().changedContent);
    EXPECT_EQ((std::vector<std::string>{"confidence"}), reader.GetReadSummary().unkeptVertexProperties);
    EXPECT_EQ("the vertex property confidence",
              NameVertexProperties(reader.GetReadSummary().unkeptVertexProperties));

    const std::string saved = AsFile("", "saved.ply");
    std::string error;
    ASSERT_TRUE(CPlyFile().Save(saved, mesh, CProgressManager(), error)) << error;
    const std::string bytes = ReadBytes(saved);
    const std::string header = bytes.substr(0, bytes.find("end_header"));
    for (const char* kept : {"property float x", "property uchar red", "property uchar blue",
                             "property float nx", "property float s", "property float t"})
        EXPECT_NE(std::string::npos, header.find(kept)) << kept;
    EXPECT_EQ(std::string::npos, header.find("confidence"));
    CPlyFile again;
    CMesh reread;
    ASSERT_TRUE(again.Load(saved, reread, CProgressManager(), note)) << note;
    EXPECT_TRUE(again.GetReadSummary().unkeptVertexProperties.empty());
    ASSERT_EQ(3, reread.GetVertexCount());
    EXPECT_EQ(40, reread.GetVertexColor(1)[0]);
    EXPECT_EQ(90, reread.GetVertexColor(2)[2]);
    EXPECT_FLOAT_EQ(1.0f, reread.GetVertex(2).y);
    ASSERT_NE(nullptr, reread.GetFileAttributes());
    EXPECT_FLOAT_EQ(1.0f, reread.GetFileAttributes()->textureCoordinates[2][1]);
    EXPECT_FLOAT_EQ(1.0f, reread.GetFileAttributes()->normals[0].z);
}

// A failed save names the file the user chose and the system's reason, never the temporary file: a file
// size limit stands in for a full disk (both fail the write with the system's reason).
TEST(MeshFileContentSaidTest, AFailedSaveNamesTheCauseNotTheTemporaryFile)
{
    CMesh mesh;
    MeshFileTest::MakeSentinelMesh(mesh);
    const std::string path = AsFile("", "full.ply");
    std::filesystem::remove(path);
    rlimit before{};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &before));
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 64;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    std::string error;
    const bool saved = CPlyFile().Save(path, mesh, CProgressManager(), error);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(saved);
    EXPECT_EQ(0u, error.find("full.ply: the file could not be written (File too large)")) << error;
    EXPECT_EQ(std::string::npos, error.find(".partial~")) << error;
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(path + ".partial~"));
}
