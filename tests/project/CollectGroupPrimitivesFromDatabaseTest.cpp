// The primitives of chosen groups read from a stored specimen.

#include "ProjectTestSupport.h"

#include "landmarks/CPrimitiveSelection.h"
#include "project/CMeshData.h"
#include "project/CMeshDatabase.h"
#include "project/CollectGroupPrimitivesFromDatabase.h"

#include <memory>

using namespace ProjectTest;

// Stores a three-vertex model in a new project, gives it three single points of which one is
// grouped, and writes them to the project. The groups are then collected through the storage
// object alone, first one group, then everything, and once more after the landmark item is
// deleted, when the call must fail.
TEST(CollectGroupPrimitivesFromDatabaseTest, ReadsTheStoredSpecimenAndFailsWithoutLandmarkData)
{
    TempFolder folder;
    const std::string path = folder.File("groups.tess");
    ASSERT_TRUE(CModelDatabase::CreateNewFile("groups", path));
    CModelDatabase database;
    ASSERT_TRUE(database.Open(path));
    const std::string ply = "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                            "property float z\nelement face 1\nproperty list uchar int vertex_indices\n"
                            "end_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
    const int model = AddModel(database, "skull", ply);
    ASSERT_NE(0, model);

    CMeshBlend::CMeshData specimen;
    specimen.SetStorage(CMeshBlend::CMeshDatabase::Create(model, &database));
    CLandmarkData& landmarks = specimen.GetLandmarks();
    // The positions differ (x = 0, 1, 2), so three separate single points with indices 0 to 2
    // result.
    for (int i = 0; i < 3; ++i)
    {
        CLandmarkPoint point;
        point.position = Toolbox::CPoint<float>(float(i), 0, 0);
        landmarks.AddSinglePoint(landmarks.FindOrAddPoint(point, -1));
    }
    const int group = landmarks.AddGroup();
    // Primitive names count from 1: "s2" is the single point with index 1, expected below.
    landmarks.AssignGroup({"s2"}, group);
    ASSERT_TRUE(specimen.WriteLandmarks());

    CPrimitiveSelection selection;
    ASSERT_TRUE(CollectGroupPrimitivesFromDatabase(*specimen.GetStorage(), {group}, selection));
    EXPECT_EQ(std::vector<int>{1}, selection.singlePoints);
    // -1 takes points whether grouped or not: 1 is listed with 0 and 2.
    ASSERT_TRUE(CollectGroupPrimitivesFromDatabase(*specimen.GetStorage(), {-1}, selection));
    EXPECT_EQ((std::vector<int>{0, 1, 2}), selection.singlePoints);

    // Without its landmark item the specimen's data cannot be read.
    ASSERT_TRUE(database.DeleteItem(database.GetCorrespondenceItem(model, false)));
    // The selection still holds three points here, so the failing call has to empty it.
    EXPECT_FALSE(CollectGroupPrimitivesFromDatabase(*specimen.GetStorage(), {-1}, selection));
    EXPECT_TRUE(selection.singlePoints.empty());
}
