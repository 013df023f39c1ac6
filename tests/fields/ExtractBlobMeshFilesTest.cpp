// A mesh blob's step written out as one PLY file per item, named by step, item and weight; and the refusals.

#include "fields/ExtractBlobMeshFiles.h"

#include "toolbox/CMesh.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/StreamTestSupport.h"
#include "blobs/CMeshBlob.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace
{

// A single triangle with corners (x, 0, 0), (x + 1, 1, 0) and (x + 2, 0, 0); the x of its first
// vertex later tells which item a file came from.
CMesh Triangle(float x)
{
    CMesh mesh;
    mesh.Allocate(3, 1);
    for (int c = 0; c < 3; ++c)
    {
        mesh.GetVertex(c) = Toolbox::CPoint<float>(x + float(c), float(c % 2), 0);
        mesh.GetTriangle(0).SetCorner(c, &mesh.GetKnot(c));
    }
    return mesh;
}

} // namespace

TEST(ExtractBlobMeshFilesTest, EachItemOfTheStepBecomesAFileNamedByStepItemAndWeight)
{
    StreamTest::TempFolder folder;
    const std::string path = folder.File("m.blob");
    {
        // The inner scope destroys the blob before ExtractBlobMeshes opens the same path.
        CMeshBlob blob;
        CBlobBase::MissingList missing;
        ASSERT_TRUE(blob.OpenOrCreate(path, 2, 2, &missing));
        ASSERT_TRUE(blob.WriteMesh(1, 0, Triangle(0), 0.25f));
        ASSERT_TRUE(blob.WriteMesh(1, 1, Triangle(5), 0.75f));
    }
    std::ostringstream log;
    ASSERT_EQ(0, ExtractBlobMeshes(1, path, folder.File(""), &log)) << log.str();
    // Step and item are padded to two digits and the weight has two decimals, so step 1, item 0 at
    // 0.25 becomes 01_00(0.25).ply.
    for (const auto& [name, x] : {std::pair{"01_00(0.25).ply", 0.0f}, std::pair{"01_01(0.75).ply", 5.0f}})
    {
        CMesh mesh;
        std::string error;
        ASSERT_TRUE(CPlyFile().Load(folder.File(name), mesh, CProgressManager(), error)) << name << error;
        ASSERT_EQ(3, mesh.GetVertexCount());
        EXPECT_FLOAT_EQ(x, mesh.GetVertex(0).x);
    }
    EXPECT_NE(std::string::npos, log.str().find("    Saving: 01_00(0.25).ply   weight: 0.25\n"));

    // The blob has steps 0 and 1, so these are the values just outside either end.
    for (const int step : {-1, 2})
        EXPECT_EQ(-1, ExtractBlobMeshes(step, path, folder.File(""), &log)) << step;
    // Step 0 would be in range, so here it is the absent blob file that causes the refusal.
    EXPECT_EQ(-1, ExtractBlobMeshes(0, folder.File("none.blob"), folder.File(""), &log));
}
