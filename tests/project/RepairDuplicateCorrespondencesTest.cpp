// Projects whose landmark data repeat a correspondence (earlier programs appended a copy on every reload)
// are mended when opened: the repeats merged, the user told once.
#include "ProjectTestSupport.h"

#include "project/CMeshDatabase.h"
#include "project/RepairDuplicateCorrespondences.h"

#include "landmarks/CLandmarkData.h"

#include <memory>

using namespace ProjectTest;

namespace
{
// Its first two vertices, (0,0,0) and (1,0,0), are the positions RepeatedStream gives its two
// single points.
const char* const kTriangle = "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                              "property float z\nelement face 1\nproperty list uchar int vertex_indices\n"
                              "end_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";

// Landmark data of two single points paired with "jaw" copies times (the repeats by renaming).
std::string RepeatedStream(int copies)
{
    CLandmarkData data;
    data.SetModelName("skull");
    for (int i = 0; i < 2; ++i)
    {
        CLandmarkPoint point;
        point.position = Toolbox::CPoint<float>(float(i), 0, 0);
        data.AddSinglePoint(data.FindOrAddPoint(point, -1));
    }
    for (int k = 0; k < copies; ++k)
    {
        // Each pass selects a name not used before, so it gets a record of its own; only
        // afterwards is that record renamed to "jaw". This order is what lets several records end
        // up with the same partner name.
        data.SelectCorrespondence("copy" + std::to_string(k));
        data.GetActiveCorrespondence()->SetNameB("jaw");
        // The pairs alternate: with five copies, passes 0, 2 and 4 pair point 0 with point 0, and
        // passes 1 and 3 pair point 1 with point 1. No single copy holds both pairs, so a merge
        // that merely dropped the repeats would lose one.
        data.GetActiveCorrespondence()->SetSinglePointPair(k % 2, k % 2);
    }
    Toolbox::CMemoryFile stream;
    data.Write(stream);
    // The length is passed explicitly because the stream is binary and may hold zero bytes, at
    // which a plain C string would end.
    return std::string(reinterpret_cast<const char*>(stream.GetBuffer()), stream.Tell());
}

CLandmarkData ReadStored(CModelDatabase& database, int id)
{
    std::unique_ptr<CMeshBlend::CMeshDatabase> storage(CMeshBlend::CMeshDatabase::Create(id, &database));
    CLandmarkData data;
    bool newer = false;
    EXPECT_TRUE(storage->ReadLandmarks(data, newer));
    return data;
}
} // namespace

TEST(RepairDuplicateCorrespondencesTest, RepeatsAreMergedOnceAndTheUserToldOnce)
{
    TempFolder folder;
    const std::string path = folder.File("bloated.tess");
    ASSERT_TRUE(CModelDatabase::CreateNewFile("bloated", path));
    int skull = 0, clean = 0;
    {
        // The inner scope ends this database's life before the same path is opened again below;
        // UpdateFile has to come first, so that the repeats are in the file the later opens read.
        CModelDatabase database;
        ASSERT_TRUE(database.Open(path));
        skull = AddModel(database, "skull", kTriangle, 0, RepeatedStream(5));
        // The control: a specimen with one correspondence, which the repair must neither count nor
        // change.
        clean = AddModel(database, "jaw", kTriangle, 0, RepeatedStream(1));
        ASSERT_TRUE(database.UpdateFile());
    }
    {
        // A project that cannot be written is left as it is.
        CModelDatabase readOnly;
        std::string message;
        ASSERT_TRUE(readOnly.Open(path, Toolbox::CGenericFile::kAccessRead, message));
        // The five copies are in the file at this point, so zero means that the repair declined,
        // not that it found nothing. The count of 4 further down confirms that the repeats were
        // still there.
        EXPECT_EQ(0, RepairDuplicateCorrespondences(readOnly).removed);
    }
    CModelDatabase database;
    ASSERT_TRUE(database.Open(path));
    const CCorrespondenceRepair repair = RepairDuplicateCorrespondences(database);
    // Five records named "jaw" become one, so four are removed. The second model holds no repeats
    // and does not add to the count of specimens.
    EXPECT_EQ(4, repair.removed);
    EXPECT_EQ(1, repair.specimens);
    EXPECT_TRUE(repair.error.empty());
    EXPECT_EQ("This project held 4 repeated correspondence records in the landmark data of 1 specimen. "
              "Each was merged into the correspondence it repeated, and the project was repaired.",
              DescribeCorrespondenceRepair(repair));
    const CLandmarkData mended = ReadStored(database, skull);
    // This is checked before the number of correspondences because a reader that merges repeats
    // itself would report one even from unrepaired data. Zero merges on reading shows that the
    // stored stream itself was rewritten.
    EXPECT_EQ(0, mended.GetDuplicatesMergedOnRead());
    ASSERT_EQ(1, mended.GetNumberOfCorrespondences());
    EXPECT_EQ(2, mended.GetCorrespondence(0)->GetNumberOfSinglePointPairs()) << "the pairs of all copies";
    EXPECT_EQ(1, ReadStored(database, clean).GetNumberOfCorrespondences());

    // A second run on the same open database finds nothing left to merge, and its description is
    // empty, so there is nothing to show the user again.
    const CCorrespondenceRepair again = RepairDuplicateCorrespondences(database);
    EXPECT_EQ(0, again.removed);
    EXPECT_EQ("", DescribeCorrespondenceRepair(again));
}
