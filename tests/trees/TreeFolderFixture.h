#pragma once

// A tree folder for the tree loader and window tests: root (10) -> A (6) -> {B, C} (0), ids 0 to 3, with
// B's model stored and C's not, and edge blobs written on request.

#include "trees/CEvolutionaryTree.h"

#include "project/CBlobInterface.h"
#include "project/CTreeOnDisk.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace TreeFolder
{

inline const char* const kTreeText = "Version 1\r\n"
                                     "\"Root\" \"none.ply\" 1\r\n4.000000 \"A\"\r\n"
                                     "\"A\" \"none.ply\" 2\r\n6.000000 \"B\"\r\n6.000000 \"C\"\r\n"
                                     "\"B\" \"b.ply\" 0\r\n\"C\" \"c.ply\" 0\r\n\"end\"\r\n";

// A mesh of 4 vertices spanning [x0, x0 + 3] x [0, 1] x [z0, z0 + 1.5].
inline CMesh MakeMesh(float x0, float z0)
{
    CMesh mesh;
    mesh.Allocate(4, 2);
    for (int i = 0; i < 4; ++i)
        mesh.GetVertex(i) = Toolbox::CPoint<float>(x0 + float(i), float(i % 2), z0 + 0.5f * float(i));
    for (int t = 0; t < 2; ++t)
        for (int c = 0; c < 3; ++c)
            mesh.GetTriangle(t).SetCorner(c, &mesh.GetKnot(t + c));
    return mesh;
}

class CTreeFolderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::ofstream(folder.File("tree.tree"), std::ios::binary) << kTreeText;
        std::ofstream(folder.File("b.ply"), std::ios::binary) << "ply\n";
        storage = CMeshBlend::CTreeOnDisk::Create(folder.File(""), "tree.tree");
        Toolbox::CMemoryFile text;
        ASSERT_TRUE(storage->ReadStructure(text));
        text.Seek(0, Toolbox::CGenericFile::kSeekSet);
        ASSERT_TRUE(tree.ReadFile(text));
    }

    // A blob of steps steps whose step s holds MakeMesh(x0 + s, 0) and one landmark at (s * move, 0, 0).
    void WriteBlob(const std::string& name, int steps, float x0, float move)
    {
        std::unique_ptr<CMeshBlend::CBlobInterface> blob = storage->GetBlob(name);
        CMeshBlend::CBlobInterface::MissingList missing;
        ASSERT_TRUE(blob->Create(steps, 1, missing, true));
        for (int s = 0; s < steps; ++s)
        {
            ASSERT_TRUE(blob->WriteMesh(s, 0, MakeMesh(x0 + float(s), 0), 1.0f));
            CSimplePointSet points;
            points.AddPoint(Toolbox::CPoint<float>(float(s) * move, 0, 0), false, 0);
            ASSERT_TRUE(blob->WriteInfo(s, points, {0, 0, 0}, 1.0f, {0, 0, 0, 0}));
        }
        blob->Close();
    }

    void WriteAllBlobs(int steps)
    {
        for (const char* name : {"From0To1.blob", "From1To2.blob", "From1To3.blob"})
            WriteBlob(name, steps, 0, 1);
    }

    StreamTest::TempFolder folder;
    std::unique_ptr<CMeshBlend::CTreeOnDisk> storage;
    CEvolutionaryTree tree;
};

} // namespace TreeFolder
