// A specimen in memory and its storage back ends: a project item and a mesh file on disk.

#include "ProjectTestSupport.h"

#include "project/CMeshData.h"
#include "project/CMeshDatabase.h"
#include "project/CMeshName.h"
#include "project/CMeshNameWeight.h"
#include "project/LoadIntoMeshData.h"
#include "landmarks/PairLandmarkSets.h"
#include "toolbox/CProgressManager.h"

#include "toolbox/CFile.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/ReadWholeFile.h"

using namespace ProjectTest;
using CMeshBlend::CMeshData;

namespace
{

// A PLY square of two triangles in the plane z = height, with side 2 * half centred at the origin.
std::string SquarePly(float half = 1, float height = 0)
{
    const std::string h = std::to_string(half);
    const std::string z = std::to_string(height);
    return "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\nproperty float z\n"
           "element face 2\nproperty list uchar int vertex_indices\nend_header\n-" +
           h + " -" + h + " " + z + "\n" + h + " -" + h + " " + z + "\n" + h + " " + h + " " + z + "\n-" + h +
           " " + h + " " + z + "\n3 0 1 2\n3 0 2 3\n";
}

std::vector<std::uint8_t> FileContent(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(ReadWholeFile(path, bytes, error)) << error;
    return bytes;
}

CLandmarkData OnePoint(float x)
{
    CLandmarkData data;
    CLandmarkPoint point;
    point.position = Toolbox::CPoint<float>(x, 0, 0);
    data.AddSinglePoint(data.FindOrAddPoint(point, -1));
    return data;
}

class CMeshDataProjectTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CModelDatabase::CreateNewFile("specimens", path));
        ASSERT_TRUE(database.Open(path));
        model = AddModel(database, "skull", SquarePly());
        ASSERT_NE(0, model);
    }

    TempFolder folder;
    std::string path = folder.File("specimens.tess");
    CModelDatabase database;
    int model = 0;
};

} // namespace

TEST(CMeshDataTest, WithoutABackEndNothingIsStored)
{
    CMeshData specimen;
    bool newer = true;
    EXPECT_TRUE(specimen.ReadLandmarks(newer));
    EXPECT_FALSE(newer);
    EXPECT_TRUE(specimen.WriteLandmarks());
    EXPECT_FALSE(specimen.LoadMeshes());
    EXPECT_FALSE(specimen.RefersToItem(0));
    EXPECT_EQ("", specimen.GetName());
    EXPECT_EQ(nullptr, specimen.CloneStorage());
    EXPECT_FALSE(specimen.HasStorage());
    EXPECT_FALSE(specimen.HasLowResMesh());
    EXPECT_EQ((std::array<float, 6>{-1, 1, -1, 1, -1, 1}), specimen.extents);
}

TEST_F(CMeshDataProjectTest, LoadsMeshLowResolutionMeshAndLandmarks)
{
    AddModel(database, "LowRes_skull", SquarePly(0.5f), model);
    CMeshData specimen;
    specimen.SetStorage(CMeshBlend::CMeshDatabase::Create(model, &database));
    EXPECT_EQ("skull", specimen.GetName());
    EXPECT_TRUE(specimen.RefersToItem(model));
    EXPECT_FALSE(specimen.RefersToItem(model + 1));
    ASSERT_TRUE(specimen.LoadMeshes());
    EXPECT_EQ(4, specimen.GetMesh().GetVertexCount());
    EXPECT_TRUE(specimen.HasLowResMesh());
    EXPECT_FLOAT_EQ(0.5f, specimen.GetLowResMesh().GetVertex(1).x);
    bool newer = false;
    EXPECT_TRUE(specimen.ReadLandmarks(newer));
    EXPECT_EQ(0, specimen.GetLandmarks().GetNumberOfPoints());
    specimen.GetLandmarks() = OnePoint(3);
    ASSERT_TRUE(specimen.WriteLandmarks());
    specimen.GetMesh().GetVertex(0).z = 5;
    ASSERT_TRUE(specimen.GetStorage()->SaveMesh(specimen.GetMesh()));

    ASSERT_TRUE(database.Close());
    ASSERT_TRUE(database.Open(path));
    CMeshData again;
    again.SetStorage(CMeshBlend::CMeshDatabase::Create(model, &database));
    ASSERT_TRUE(again.LoadMeshes());
    EXPECT_FLOAT_EQ(5, again.GetMesh().GetVertex(0).z);
    ASSERT_TRUE(again.ReadLandmarks(newer));
    ASSERT_EQ(1, again.GetLandmarks().GetNumberOfPoints());
    EXPECT_FLOAT_EQ(3, again.GetLandmarks().GetPoint(0).position.x);
}

TEST_F(CMeshDataProjectTest, LandmarkChildIsMadeOnTheFirstWrite)
{
    const int child = database.GetCorrespondenceItem(model, false);
    ASSERT_TRUE(database.DeleteItem(child));
    CMeshData specimen;
    specimen.SetStorage(CMeshBlend::CMeshDatabase::Create(model, &database));
    specimen.GetLandmarks() = OnePoint(1);
    bool newer = false;
    EXPECT_FALSE(specimen.ReadLandmarks(newer));
    EXPECT_EQ(0, specimen.GetLandmarks().GetNumberOfPoints());
    specimen.GetLandmarks() = OnePoint(2);
    ASSERT_TRUE(specimen.WriteLandmarks());
    const int made = database.GetCorrespondenceItem(model, false);
    ASSERT_NE(0, made);
    EXPECT_EQ(1024u, database.GetItem(made).GetReservedSize());
    // A specimen of an item that does not exist loads nothing and clears its mesh.
    CMeshData missing;
    missing.SetStorage(CMeshBlend::CMeshDatabase::Create(999, &database));
    EXPECT_FALSE(missing.LoadMeshes());
    EXPECT_EQ(0, missing.GetMesh().GetVertexCount());
    EXPECT_FALSE(missing.WriteLandmarks());
}

// A task stores the panes' landmarks before it runs: landmarks equal to the stored ones leave the project
// file exactly as it was (a store always goes to new room), changed ones are stored.
TEST_F(CMeshDataProjectTest, UnchangedLandmarksLeaveTheFileAsItWas)
{
    CMeshData specimen;
    specimen.SetStorage(CMeshBlend::CMeshDatabase::Create(model, &database));
    specimen.GetLandmarks() = OnePoint(3);
    ASSERT_TRUE(specimen.WriteLandmarks());
    const std::vector<std::uint8_t> before = FileContent(path);
    ASSERT_TRUE(specimen.WriteLandmarks());
    ASSERT_TRUE(specimen.WriteLandmarks());
    EXPECT_EQ(before, FileContent(path));

    specimen.GetLandmarks() = OnePoint(4);
    ASSERT_TRUE(specimen.WriteLandmarks());
    EXPECT_NE(before, FileContent(path));
    CMeshData again;
    again.SetStorage(CMeshBlend::CMeshDatabase::Create(model, &database));
    bool newer = false;
    ASSERT_TRUE(again.ReadLandmarks(newer));
    ASSERT_EQ(1, again.GetLandmarks().GetNumberOfPoints());
    EXPECT_FLOAT_EQ(4, again.GetLandmarks().GetPoint(0).position.x);
}

// Two specimens read and shown side by side select a correspondence record of each other, which pairs
// nothing: storing them then (Save, closing) leaves the file's bytes as they were. The first pair made in
// the record is stored with it; a record read that pairs nothing is stored as read.
TEST_F(CMeshDataProjectTest, ShowingTwoSpecimensSideBySideStoresNothing)
{
    const int jaw = AddModel(database, "jaw", SquarePly(2));
    ASSERT_NE(0, jaw);
    for (const auto& [id, x] : {std::pair{model, 3.0f}, std::pair{jaw, 5.0f}})
    {
        CMeshData stored;
        stored.SetStorage(CMeshBlend::CMeshDatabase::Create(id, &database));
        stored.GetLandmarks() = OnePoint(x);
        ASSERT_TRUE(stored.WriteLandmarks());
    }
    ASSERT_TRUE(database.UpdateFile());
    const std::vector<std::uint8_t> before = FileContent(path);

    CMeshData a, b;
    a.SetStorage(CMeshBlend::CMeshDatabase::Create(model, &database));
    b.SetStorage(CMeshBlend::CMeshDatabase::Create(jaw, &database));
    bool newer = false;
    ASSERT_TRUE(a.ReadLandmarks(newer));
    ASSERT_TRUE(b.ReadLandmarks(newer));
    // Named after their items, as the panes name them.
    a.GetLandmarks().SetModelName("skull");
    b.GetLandmarks().SetModelName("jaw");
    PairLandmarkSets(a.GetLandmarks(), b.GetLandmarks(), nullptr, nullptr);
    ASSERT_EQ(1, a.GetLandmarks().GetNumberOfCorrespondences());
    ASSERT_EQ(1, b.GetLandmarks().GetNumberOfCorrespondences());
    ASSERT_TRUE(a.WriteLandmarks());
    ASSERT_TRUE(b.WriteLandmarks());
    ASSERT_TRUE(database.UpdateFile());
    EXPECT_EQ(before, FileContent(path)) << "records that pair nothing were stored";

    a.GetLandmarks().GetActiveCorrespondence()->SetSinglePointPair(0, 0);
    ASSERT_TRUE(a.WriteLandmarks());
    CMeshData again;
    again.SetStorage(CMeshBlend::CMeshDatabase::Create(model, &database));
    ASSERT_TRUE(again.ReadLandmarks(newer));
    ASSERT_EQ(1, again.GetLandmarks().GetNumberOfCorrespondences());
    EXPECT_EQ(1, again.GetLandmarks().GetCorrespondence(0)->GetNumberOfSinglePointPairs());

    // The record read back pairs nothing once its pair is taken away: that is an edit, and it is stored.
    again.GetLandmarks().GetCorrespondence(0)->RemoveSinglePointPair(0);
    ASSERT_TRUE(again.WriteLandmarks());
    CMeshData third;
    third.SetStorage(CMeshBlend::CMeshDatabase::Create(model, &database));
    ASSERT_TRUE(third.ReadLandmarks(newer));
    ASSERT_EQ(1, third.GetLandmarks().GetNumberOfCorrespondences());
    EXPECT_FALSE(third.GetLandmarks().GetCorrespondence(0)->HasPairs());
}

TEST_F(CMeshDataProjectTest, NameIsReadUnderTheProjectLockAndKeptWhileAnotherOperationHoldsIt)
{
    CMeshData specimen;
    specimen.SetStorage(CMeshBlend::CMeshDatabase::Create(model, &database));
    EXPECT_EQ("skull", specimen.GetName());
    ASSERT_TRUE(database.RenameItem(model, "skull 2"));
    ASSERT_TRUE(database.Lock("a worker's write", false));
    EXPECT_EQ("skull", specimen.GetName()) << "the item list must not be read while the lock is held";
    database.Unlock();
    EXPECT_EQ("skull 2", specimen.GetName());
}

TEST(CMeshNameTest, FilesOnDiskByExtension)
{
    TempFolder folder;
    const std::string square = SquarePly(2);
    WriteRawFile(folder.File("SKULL.PLY"), Bytes(square.begin(), square.end()));
    const std::string base = folder.File("");
    CMeshData specimen;
    specimen.SetStorage(CMeshBlend::CMeshName::Create(base, "SKULL.PLY"));
    EXPECT_EQ("SKULL.PLY", specimen.GetName());
    EXPECT_FLOAT_EQ(1, specimen.GetStorage()->GetWeight());
    ASSERT_TRUE(specimen.LoadMeshes());
    EXPECT_FLOAT_EQ(2, specimen.GetMesh().GetVertex(1).x);
    EXPECT_FALSE(specimen.HasLowResMesh());
    specimen.GetLandmarks() = OnePoint(7);
    ASSERT_TRUE(specimen.WriteLandmarks());
    EXPECT_FALSE(ReadRawFile(folder.File("SKULL.PLY.corr")).empty());
    bool newer = false;
    ASSERT_TRUE(specimen.ReadLandmarks(newer));
    EXPECT_EQ(1, specimen.GetLandmarks().GetNumberOfPoints());
    // Saving as STL and OBJ and loading them back.
    for (const char* name : {"copy.stl", "copy.Obj"})
    {
        SCOPED_TRACE(name);
        std::unique_ptr<CMeshBlend::CMeshInterface> file(CMeshBlend::CMeshName::Create(base, name));
        ASSERT_TRUE(file->SaveMesh(specimen.GetMesh()));
        CMesh loaded;
        ASSERT_TRUE(file->LoadMesh(loaded));
        EXPECT_EQ(2, loaded.GetTriangleCount());
    }
    // Another extension is refused without touching the mesh; no low-resolution mesh comes from a file.
    std::unique_ptr<CMeshBlend::CMeshInterface> text(CMeshBlend::CMeshName::Create(base, "notes.txt"));
    CMesh untouched = specimen.GetMesh();
    EXPECT_FALSE(text->LoadMesh(untouched));
    EXPECT_FALSE(text->LoadLowResMesh(untouched));
    EXPECT_EQ(4, untouched.GetVertexCount());
    std::unique_ptr<CMeshBlend::CMeshInterface> weighted(
        CMeshBlend::CMeshNameWeight::Create(base, "w.ply", 0.25f));
    std::unique_ptr<CMeshBlend::CMeshInterface> clone(weighted->Clone());
    EXPECT_FLOAT_EQ(0.25f, clone->GetWeight());
    EXPECT_EQ("w.ply", clone->GetName());
}

TEST(CMeshNameTest, UnloadClearsEvenWhenTheWriteFails)
{
    CMeshData specimen;
    specimen.SetStorage(CMeshBlend::CMeshName::Create("", ""));
    specimen.GetLandmarks() = OnePoint(1);
    specimen.extents = {0, 1, 0, 1, 0, 1};
    specimen.centre = Toolbox::CPoint<float>(1, 2, 3);
    specimen.GetPointSets().PrimitiveCount = 4;
    EXPECT_FALSE(specimen.WriteLandmarks());
    specimen.Unload();
    EXPECT_FALSE(specimen.HasStorage());
    EXPECT_EQ(0, specimen.GetLandmarks().GetNumberOfPoints());
    EXPECT_EQ((std::array<float, 6>{-1, 1, -1, 1, -1, 1}), specimen.extents);
    EXPECT_FLOAT_EQ(0, specimen.centre.x);
    EXPECT_EQ(0, specimen.GetPointSets().PrimitiveCount);
}

TEST(CMeshDataCopyTest, CopiesFrameBackEndAndPointListsOnly)
{
    CMeshData source;
    source.SetStorage(CMeshBlend::CMeshName::Create("/data/", "a.ply"));
    source.GetLandmarks() = OnePoint(1);
    source.extents = {0, 2, 0, 2, 0, 2};
    source.GetPointSets().SlideCurves.push_back({Toolbox::CPoint<float>(1, 1, 1)});
    CMeshSearch shared;
    source.SetOverrideSearch(&shared);
    CMeshData copy(source);
    EXPECT_EQ("a.ply", copy.GetName());
    EXPECT_NE(source.GetStorage(), copy.GetStorage());
    EXPECT_EQ(source.extents, copy.extents);
    EXPECT_EQ(&shared, copy.GetOverrideSearch());
    EXPECT_EQ(1u, copy.GetPointSets().SlideCurves.size());
    EXPECT_EQ(0, copy.GetLandmarks().GetNumberOfPoints());
    CMeshData assigned;
    assigned.GetLandmarks() = OnePoint(5);
    assigned = source;
    EXPECT_EQ(1, assigned.GetLandmarks().GetNumberOfPoints());
    EXPECT_FLOAT_EQ(5, assigned.GetLandmarks().GetPoint(0).position.x);
    assigned = assigned;
    EXPECT_EQ("a.ply", assigned.GetName());
}

// After a project task the panes read their landmarks again: an unchanged store keeps what the specimen
// holds (its active correspondence above all); a changed one replaces it under the same model name, unless
// the specimen was edited since it last read or wrote its landmarks. Then the edits stay: the caller
// stores them (the store unchanged) or asks which to keep (the store changed too), told whether the two
// differ only in their pairings.
TEST_F(CMeshDataProjectTest, ReloadTakesTheStoredLandmarksOnlyWhereNoEditMeetsThem)
{
    using Reload = CMeshData::Reload;
    struct SCase
    {
        const char* name;
        bool storeChanges;
        bool editHere;
        Reload outcome;
        float heldX;       // the first point held afterwards
        bool pairingsOnly; // the task stored and the edit made only other pairings
    };
    for (const SCase& c : {SCase{"nothing changed", false, false, Reload::kUnchanged, 1, false},
                           SCase{"the task stored", true, false, Reload::kTaken, 7, false},
                           SCase{"edited meanwhile", false, true, Reload::kKeptEdits, 1, false},
                           SCase{"both", true, true, Reload::kConflict, 1, false},
                           SCase{"both paired", true, true, Reload::kConflict, 1, true}})
    {
        CMeshData specimen;
        specimen.SetStorage(CMeshBlend::CMeshDatabase::Create(model, &database));
        CLandmarkData& held = specimen.GetLandmarks();
        held = OnePoint(1);
        held.SetModelName("skull");
        held.SelectCorrespondence("jaw");
        held.GetActiveCorrespondence()->SetSinglePointPair(0, 0);
        ASSERT_TRUE(specimen.WriteLandmarks());
        EXPECT_FALSE(specimen.HasUnstoredEdits());
        if (c.storeChanges)
        {
            std::unique_ptr<CMeshBlend::CMeshDatabase> storage(
                CMeshBlend::CMeshDatabase::Create(model, &database));
            CLandmarkData repaired = held;
            repaired.GetActiveCorrespondence()->SetSinglePointPair(0, 1);
            ASSERT_TRUE(storage->WriteLandmarks(c.pairingsOnly ? repaired : OnePoint(7)));
        }
        if (c.editHere && c.pairingsOnly)
            held.GetActiveCorrespondence()->SetSinglePointPair(0, 2);
        else if (c.editHere)
        {
            CLandmarkPoint point;
            point.position = Toolbox::CPoint<float>(3, 0, 0);
            held.AddSinglePoint(held.FindOrAddPoint(point, -1));
            EXPECT_TRUE(specimen.HasUnstoredEdits());
        }
        bool newer = true;
        Reload outcome = Reload::kTaken;
        ASSERT_TRUE(specimen.ReloadLandmarks(newer, outcome)) << c.name;
        EXPECT_FALSE(newer);
        EXPECT_EQ(c.outcome, outcome) << c.name;
        EXPECT_EQ("skull", specimen.GetLandmarks().GetModelName()) << c.name;
        EXPECT_FLOAT_EQ(c.heldX, specimen.GetLandmarks().GetPoint(0).position.x) << c.name;
        EXPECT_EQ(c.editHere && !c.pairingsOnly ? 2 : 1, specimen.GetLandmarks().GetNumberOfPoints())
            << c.name;
        EXPECT_EQ(c.pairingsOnly, outcome == Reload::kConflict && specimen.IsConflictInPairingsOnly())
            << c.name;
        if (!c.storeChanges && !c.editHere)
        {
            EXPECT_EQ(0, held.GetActiveCorrespondenceIndex()) << "the pairing on screen stays";
        }
        EXPECT_EQ(c.editHere, specimen.HasUnstoredEdits()) << c.name;
        if (outcome != Reload::kConflict)
            continue;
        // The user takes the stored landmarks: the edits go, nothing is left unstored.
        ASSERT_TRUE(specimen.TakeStoredLandmarks(newer));
        EXPECT_EQ(1, specimen.GetLandmarks().GetNumberOfPoints());
        EXPECT_FLOAT_EQ(c.pairingsOnly ? 1 : 7, specimen.GetLandmarks().GetPoint(0).position.x);
        EXPECT_EQ("skull", specimen.GetLandmarks().GetModelName());
        EXPECT_FALSE(specimen.HasUnstoredEdits());
    }
}

// A specimen remembers which mesh of its model it read: a mesh stored into the model since (an import
// answered Yes over it) is told apart, also when it has the same size; the landmarks stored do not count.
TEST_F(CMeshDataProjectTest, AMeshStoredOverTheModelIsToldApartFromTheOneRead)
{
    CMeshData specimen;
    ASSERT_TRUE(LoadIntoMeshData(database, model, specimen, CProgressManager()).loaded);
    auto* storage = dynamic_cast<CMeshBlend::CMeshDatabase*>(specimen.GetStorage());
    ASSERT_NE(nullptr, storage);
    EXPECT_FALSE(storage->IsMeshReplaced());
    specimen.GetLandmarks() = OnePoint(2);
    ASSERT_TRUE(specimen.WriteLandmarks());
    EXPECT_FALSE(storage->IsMeshReplaced()) << "landmarks are not the mesh";
    std::unique_ptr<CMeshBlend::CMeshInterface> clone(storage->Clone());
    for (int replacement = 0; replacement < 2; ++replacement)
    {
        Toolbox::CMemoryFile mesh;
        const std::string ply = SquarePly();
        mesh.WriteCharArray(ply.data(), static_cast<unsigned>(ply.size()));
        ASSERT_TRUE(database.SetFileData(model, mesh));
        EXPECT_TRUE(storage->IsMeshReplaced()) << replacement;
        EXPECT_TRUE(dynamic_cast<CMeshBlend::CMeshDatabase&>(*clone).IsMeshReplaced()) << replacement;
    }
    ASSERT_TRUE(storage->LoadMesh(specimen.GetMesh()));
    EXPECT_FALSE(storage->IsMeshReplaced()) << "the mesh read again is the one stored";
}

// A model with two landmark children (left by earlier programs, or by other programs): every store moves
// the stored child to the end of the file, and the file is read in its own order, yet each reopen reads
// and stores the same child - the one of lowest id - so the edits of every session add up in it.
TEST_F(CMeshDataProjectTest, OfTwoLandmarkChildrenTheSameOneIsReadAfterEveryStore)
{
    const int first = database.GetCorrespondenceItem(model, false);
    ASSERT_NE(0, first);
    std::unique_ptr<CMeshBlend::CMeshDatabase> storage(CMeshBlend::CMeshDatabase::Create(model, &database));
    ASSERT_TRUE(storage->WriteLandmarks(OnePoint(0)));
    Toolbox::CMemoryFile otherBytes;
    ASSERT_TRUE(OnePoint(100).Write(otherBytes));
    const int second = AddStoredDocument(
        database, "skull.ply.corr",
        std::string(reinterpret_cast<const char*>(otherBytes.GetBuffer()), otherBytes.Tell()), model);
    ASSERT_GT(second, first);

    for (int session = 1; session <= 5; ++session)
    {
        SCOPED_TRACE(session);
        ASSERT_TRUE(database.Close());
        ASSERT_TRUE(database.Open(path));
        ASSERT_EQ(first, database.GetCorrespondenceItem(model, false));
        storage.reset(CMeshBlend::CMeshDatabase::Create(model, &database));
        CLandmarkData data;
        bool newer = false;
        ASSERT_TRUE(storage->ReadLandmarks(data, newer));
        ASSERT_EQ(1, data.GetNumberOfPoints());
        EXPECT_FLOAT_EQ(static_cast<float>(session - 1), data.GetPoint(0).position.x);
        CLandmarkPoint moved = data.GetPoint(0);
        moved.position.x += 1;
        data.SetPointRecord(0, moved);
        ASSERT_TRUE(storage->WriteLandmarks(data));
    }
    ASSERT_TRUE(database.Close());
    ASSERT_TRUE(database.Open(path));
    storage.reset(CMeshBlend::CMeshDatabase::Create(model, &database));
    CLandmarkData data;
    bool newer = false;
    ASSERT_TRUE(storage->ReadLandmarks(data, newer));
    EXPECT_FLOAT_EQ(5, data.GetPoint(0).position.x);
    Toolbox::CMemoryFile untouched;
    ASSERT_TRUE(database.GetFileData(second, untouched));
    ASSERT_TRUE(data.Read(untouched, newer));
    EXPECT_FLOAT_EQ(100, data.GetPoint(0).position.x) << "the other child is left as it was";
}

// The bunny atlas's landmarks (tests/data/average-peg: a 15 x 15 flexible patch among them) with each point
// of an unset cell moved by up to 0.2% of the atlas's size, as a transfer leaves a patch the relaxation has
// not settled. Read into a specimen, or taken by a reload after the store changed, and drawn as a pane draws
// them, they keep their stored points, so storing them leaves the file's bytes; a point the user moves sets
// the relaxation going again.
TEST_F(CMeshDataProjectTest, StoredFlexiblePatchPointsStayWhereTheyAreUntilAnEdit)
{
    CLandmarkData transferred;
    {
        Toolbox::CFile file;
        bool newer = false;
        ASSERT_TRUE(file.Open(TESSOREL_TEST_DATA_DIR "/average-peg/lapin_atlas_été.ply.corr",
                              Toolbox::CGenericFile::kAccessRead));
        ASSERT_TRUE(transferred.Read(file, newer));
    }
    ASSERT_EQ(1, transferred.GetNumberOfFlexiblePatches());
    transferred.CollectUnsetFlexiblePoints();
    const std::set<int> unset = transferred.GetUnsetFlexiblePoints();
    ASSERT_GT(unset.size(), 200u);
    int k = 0;
    for (const int point : unset)
    {
        CLandmarkPoint moved = transferred.GetPoint(point);
        moved.position.z += 3e-4f * static_cast<float>(k++ % 3 - 1);
        transferred.SetPointRecord(point, moved);
    }
    CMeshData earlier;
    earlier.SetStorage(CMeshBlend::CMeshDatabase::Create(model, &database));
    earlier.GetLandmarks() = OnePoint(1);
    ASSERT_TRUE(earlier.WriteLandmarks());
    CMeshData store;
    store.SetStorage(CMeshBlend::CMeshDatabase::Create(model, &database));
    store.GetLandmarks() = transferred;
    ASSERT_TRUE(store.WriteLandmarks());
    ASSERT_TRUE(database.UpdateFile());
    const std::vector<std::uint8_t> before = FileContent(path);

    CMeshData read;
    read.SetStorage(CMeshBlend::CMeshDatabase::Create(model, &database));
    bool newer = false;
    ASSERT_TRUE(read.ReadLandmarks(newer));
    CMeshData::Reload outcome = CMeshData::Reload::kUnchanged;
    ASSERT_TRUE(earlier.ReloadLandmarks(newer, outcome));
    ASSERT_EQ(CMeshData::Reload::kTaken, outcome);
    for (auto& [name, shown] : {std::pair<const char*, CMeshData*>{"read", &read}, {"reloaded", &earlier}})
    {
        SCOPED_TRACE(name);
        for (int draw = 0; draw < 20; ++draw)
            EXPECT_FALSE(shown->GetLandmarks().UpdateFlexiblePatches()) << "draw " << draw;
        EXPECT_FALSE(shown->HasUnstoredEdits());
        ASSERT_TRUE(shown->WriteLandmarks());
        ASSERT_TRUE(database.UpdateFile());
        EXPECT_EQ(before, FileContent(path));
    }

    // A control point moved: the unset points around it follow.
    CLandmarkData& edited = read.GetLandmarks();
    const CFlexiblePatch& patch = edited.GetFlexiblePatch(0);
    const int control = patch.GetPointIndex(patch.GetRows() / 2, patch.GetColumns() / 2);
    CLandmarkPoint pulled = edited.GetPoint(control);
    pulled.position.z += 0.01f;
    edited.SetPoint(control, pulled, false);
    EXPECT_TRUE(edited.UpdateFlexiblePatches());
}
