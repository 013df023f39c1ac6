// Tree storage back ends: the blob-name operations run on both with the same expectations, the tree text
// stored and read back, the root mesh, meshes and their listing, and names that would leave the folder.

#include "ProjectTestSupport.h"

#include "project/CBlobInterface.h"
#include "project/CBlobOnDisk.h"
#include "project/CMeshInterface.h"
#include "project/CTreeInDatabase.h"
#include "project/CTreeOnDisk.h"

#include "landmarks/CLandmarkData.h"

#include "toolbox/CMesh.h"

#include <filesystem>
#include <functional>

using namespace ProjectTest;
using CMeshBlend::CTreeInDatabase;
using CMeshBlend::CTreeInterface;
using CMeshBlend::CTreeOnDisk;

namespace
{

// Each test gets a fresh project holding one tree, with an empty folder beside it, so both back
// ends start without blobs, meshes or tree text.
class TreeStorage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string path = folder.File("p.tess");
        ASSERT_TRUE(CModelDatabase::CreateNewFile("p", path));
        ASSERT_TRUE(database.Open(path));
        // AddTree fills in the id of the new tree, which the back end in the project needs to find
        // its data. A failed ASSERT here keeps the test body from running.
        ASSERT_TRUE(database.AddTree("t.tree", 0, 64, tree));
        std::filesystem::create_directories(folder.File("tree"));
    }

    // Makes new storage objects on every call, but over the same folder and the same tree id. What
    // a test stores through one list is therefore still there for the next. The string beside each
    // storage labels failures through SCOPED_TRACE.
    std::vector<std::pair<std::string, std::unique_ptr<CTreeInterface>>> BackEnds()
    {
        std::vector<std::pair<std::string, std::unique_ptr<CTreeInterface>>> list;
        list.emplace_back("on disk", CTreeOnDisk::Create(folder.File("tree") + "/", "t.tree"));
        list.emplace_back("in the project", CTreeInDatabase::Create(tree, &database));
        return list;
    }

    // Members are destroyed in reverse order, so the database goes before the folder that holds
    // its file. Keep the folder declared first.
    TempFolder folder;
    CModelDatabase database;
    int tree = 0;
};

// Stores a blob of one step under the name; the blob object is gone on return. A failed ASSERT
// leaves only this helper, so the calling test records the failure and carries on.
void MakeBlob(CTreeInterface& storage, const std::string& name)
{
    auto blob = storage.GetBlob(name);
    CMeshBlend::CBlobInterface::MissingList missing;
    ASSERT_TRUE(blob->Create(1, 1, missing, false)) << name;
}

} // namespace

TEST_F(TreeStorage, BlobOperationsAnswerTheSameOnBothBackEnds)
{
    for (auto& [name, storage] : BackEnds())
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(0, storage->GetBlobKind());
        EXPECT_FALSE(storage->HasBlob("From0To1.blob"));
        MakeBlob(*storage, "From0To1.blob");
        MakeBlob(*storage, "E.FROM0To2.blob");
        MakeBlob(*storage, "b.e.From1To3.blob");
        MakeBlob(*storage, "FullTree.blob");
        EXPECT_TRUE(storage->HasBlob("From0To1.blob"));
        // GetBlobKind answers with the highest kind still stored: 3 with all four blobs, 2 once
        // kind 3 is deleted, 1 once E.FROM0To2.blob is gone, and 0 after ClearBlobs.
        EXPECT_EQ(3, storage->GetBlobKind());
        // No blob here is of kind 0 or 4, so these two calls must change nothing.
        storage->DeleteBlobsOfKind(0);
        storage->DeleteBlobsOfKind(4);
        EXPECT_EQ(3, storage->GetBlobKind());
        storage->DeleteBlobsOfKind(3);
        EXPECT_EQ(2, storage->GetBlobKind());
        storage->DeleteBlob("E.FROM0To2.blob");
        EXPECT_FALSE(storage->HasBlob("E.FROM0To2.blob"));
        EXPECT_EQ(1, storage->GetBlobKind());
        // Deleting a name that was never stored must pass quietly; the kind stays at 1 until
        // ClearBlobs.
        storage->DeleteBlob("none.blob");
        storage->ClearBlobs();
        EXPECT_EQ(0, storage->GetBlobKind());
        EXPECT_FALSE(storage->HasBlob("FullTree.blob"));
        EXPECT_FALSE(storage->HasBlob("From0To1.blob"));
        // The next blob makes its place again.
        MakeBlob(*storage, "From0To1.blob");
        EXPECT_EQ(1, storage->GetBlobKind());
        // A clone looks at the same stored blobs as its source; it does not start out empty.
        auto copy = storage->Clone();
        EXPECT_TRUE(copy->HasBlob("From0To1.blob"));
    }
}

TEST_F(TreeStorage, TreeTextIsStoredAndReadBack)
{
    // The CRLF line ends and the quotes would show up any conversion of the text on its way
    // through the storage.
    const std::string text = "Version 1\r\n\"Root\" \"none.ply\" 0\r\n\"end\"\r\n";
    for (auto& [name, storage] : BackEnds())
    {
        SCOPED_TRACE(name);
        Toolbox::CMemoryFile in;
        FillStream(in, "old text that is longer than the new one");
        ASSERT_TRUE(storage->WriteStructure(in));
        FillStream(in, text);
        ASSERT_TRUE(storage->WriteStructure(in));
        Toolbox::CMemoryFile out;
        // The two bytes already in the stream must survive: the tree text lands behind them, and
        // the position ends at 2, where that text begins, ready for parsing.
        FillStream(out, "ab");
        ASSERT_TRUE(storage->ReadStructure(out));
        EXPECT_EQ(2, out.Tell());
        EXPECT_EQ("ab" + text, std::string(reinterpret_cast<const char*>(out.GetBuffer()), 2 + text.size()));
    }
    // No tree file: false, stream unchanged.
    auto missing = CTreeOnDisk::Create(folder.File("tree") + "/", "none.tree");
    Toolbox::CMemoryFile out;
    EXPECT_FALSE(missing->ReadStructure(out));
    EXPECT_EQ(0u, out.GetSize());
}

TEST_F(TreeStorage, RootMeshIsMadeOnceInTheProject)
{
    auto storage = CTreeInDatabase::Create(tree, &database);
    auto first = storage->GetRootMesh();
    ASSERT_NE(nullptr, first);
    // The second call must find the item made by the first. Both meshes are compared with the one
    // id that FindItem gives for "RootMesh" under the tree.
    auto second = storage->GetRootMesh();
    ASSERT_NE(nullptr, second);
    const int root = database.FindItem("RootMesh", tree, true);
    EXPECT_TRUE(first->RefersToItem(root));
    EXPECT_TRUE(second->RefersToItem(root));
    CMesh mesh;
    // The vertex makes the mesh non-empty, so the count of 0 below proves that loading the still
    // empty root mesh replaced the old content.
    mesh.AddVertex();
    EXPECT_TRUE(storage->LoadRootMesh(mesh));
    EXPECT_EQ(0, mesh.GetVertexCount());

    // On disk the root mesh names a file that need not exist.
    auto disk = CTreeOnDisk::Create(folder.File("tree") + "/", "t.tree");
    ASSERT_NE(nullptr, disk->GetRootMesh());
    // Nothing has been saved on disk yet, so getting the root mesh object works while loading from
    // it fails.
    EXPECT_FALSE(disk->LoadRootMesh(mesh));
}

TEST_F(TreeStorage, MeshesAreFoundAndListed)
{
    // The project: models in groups, a point set, a model's low-resolution child not listed.
    int group = 0;
    ASSERT_TRUE(database.AddGroup("g", 0, group));
    const int a = AddModel(database, "a.ply", "", group);
    ASSERT_NE(0, a);
    // The parent of this model is the model a.ply and not a group, which is what keeps it out of
    // the list below.
    ASSERT_NE(0, AddModel(database, "lowres a.ply", "", a));
    ASSERT_NE(0, AddModel(database, "b.ply", "", 0));
    auto inProject = CTreeInDatabase::Create(tree, &database);
    std::vector<std::string> names;
    inProject->ListMeshes(names);
    // b.ply comes first although it was added last: it lies at the top level, and a.ply lies
    // inside a group.
    EXPECT_EQ((std::vector<std::string>{"b.ply", "a.ply"}), names);
    // The lookup ignores case: "A.PLY" finds a.ply.
    EXPECT_NE(nullptr, inProject->GetMesh("A.PLY"));
    EXPECT_EQ(nullptr, inProject->GetMesh("c.ply"));

    const std::string dir = folder.File("tree") + "/";
    for (const char* file : {"z.ply", "m.PLY", "a.ply", "x.blob"})
        WriteRawFile(dir + file, {1});
    // This file really exists one level above the tree's folder, so the null result for
    // "../outside.ply" comes from refusing the name and not from a missing file.
    WriteRawFile(folder.File("outside.ply"), {1});
    auto disk = CTreeOnDisk::Create(dir, "t.tree");
    // The vector still holds the two names from the project, so the result also shows that
    // ListMeshes replaces the content. The files were written as z, m, a and come back sorted,
    // with .PLY accepted and x.blob left out.
    disk->ListMeshes(names);
    EXPECT_EQ((std::vector<std::string>{"a.ply", "m.PLY", "z.ply"}), names);
    EXPECT_NE(nullptr, disk->GetMesh("z.ply"));
    EXPECT_EQ(nullptr, disk->GetMesh("q.ply"));
    // Names that would leave the folder are refused, and other files survive ClearBlobs.
    EXPECT_EQ(nullptr, disk->GetMesh("../outside.ply"));
    EXPECT_FALSE(disk->HasBlob("../outside.ply"));
    disk->DeleteBlob("../outside.ply");
    EXPECT_TRUE(std::filesystem::exists(folder.File("outside.ply")));
    disk->ClearBlobs();
    // x.blob has the blob extension but is not one of the tree's blobs, so the extension alone
    // must not be enough for ClearBlobs to remove a file.
    EXPECT_TRUE(std::filesystem::exists(dir + "x.blob"));
}

TEST_F(TreeStorage, RootMeshAndLandmarksAreSavedAndLoadedOnBothBackEnds)
{
    CMesh mesh;
    // Allocate has to come first, because the triangle's corners are given the addresses of the
    // mesh's own knots.
    mesh.Allocate(3, 1);
    for (int i = 0; i < 3; ++i)
        mesh.GetVertex(i) = Toolbox::CPoint<float>(float(i), float(i * i), 1.0f);
    for (int c = 0; c < 3; ++c)
        mesh.GetTriangle(0).SetCorner(c, &mesh.GetKnot(c));
    for (auto& [name, storage] : BackEnds())
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(storage->SaveRootMesh(mesh));
        ASSERT_TRUE(storage->WriteRootLandmarks(CLandmarkData()));
        CMesh read;
        ASSERT_TRUE(storage->LoadRootMesh(read));
        EXPECT_EQ(3, read.GetVertexCount());
        // Vertex i was placed at (i, i * i, 1), so vertex 2 must come back with y = 4.
        EXPECT_EQ(4.0f, read.GetVertex(2).y);
        CLandmarkData landmarks;
        // Starts as true so that the false expected below can only have been set by
        // ReadRootLandmarks.
        bool newer = true;
        EXPECT_TRUE(storage->ReadRootLandmarks(landmarks, newer));
        EXPECT_FALSE(newer);
    }
}

TEST_F(TreeStorage, TwoTreeFilesInOneFolderKeepTheirOwnBlobs)
{
    const std::string dir = folder.File("shared") + "/";
    std::filesystem::create_directories(dir);
    auto two = CTreeOnDisk::Create(dir, "two.tree");
    auto three = CTreeOnDisk::Create(dir, "three.tree");
    // Gives the step count of the tree's blob, or -1 when the blob is absent or does not open, so
    // a lost blob cannot pass for a count.
    const auto steps = [](CTreeInterface& storage)
    {
        auto blob = storage.GetBlob("From0To1.blob");
        return storage.HasBlob("From0To1.blob") && blob->Open() ? blob->GetStepCount() : -1;
    };
    // Both trees store a blob of the same name, told apart only by the step counts 2 and 5. The
    // pairs borrow the pointers; two and three keep ownership.
    for (const auto& [storage, count] : {std::pair{two.get(), 2}, std::pair{three.get(), 5}})
    {
        auto blob = storage->GetBlob("From0To1.blob");
        CMeshBlend::CBlobInterface::MissingList missing;
        ASSERT_TRUE(blob->Create(count, 1, missing, true));
        blob->Close();
    }
    // Each tree reads its own blob; computing, clearing or committing one leaves the other's alone.
    EXPECT_EQ(2, steps(*two));
    EXPECT_EQ(5, steps(*three));
    EXPECT_EQ(dir + "two.tree.blobs/", two->GetBlobFolder());
    EXPECT_TRUE(std::filesystem::exists(dir + "three.tree.blobs/From0To1.blob"));
    MakeBlob(*three, std::string(CTreeInterface::kStagedPrefix) + "FullTree.blob");
    // The commit takes the staged name and leaves the blob under its plain name. The From0To1
    // blob, which was not in the list, is gone afterwards, so a commit replaces the earlier set.
    EXPECT_TRUE(three->CommitStagedBlobs({std::string(CTreeInterface::kStagedPrefix) + "FullTree.blob"}));
    EXPECT_FALSE(three->HasBlob("From0To1.blob"));
    EXPECT_TRUE(three->HasBlob("FullTree.blob"));
    EXPECT_EQ(2, steps(*two));
    three->ClearBlobs();
    three->DeleteBlobsOfKind(1);
    EXPECT_EQ(2, steps(*two));
    EXPECT_EQ(1, two->GetBlobKind());
    EXPECT_EQ(0, three->GetBlobKind());
}

TEST_F(TreeStorage, BlobsBesideALoneTreeFileAreStillItsOwn)
{
    // A folder as earlier versions left it: the tree file and its blobs side by side.
    const std::string dir = folder.File("old") + "/";
    std::filesystem::create_directories(dir);
    WriteRawFile(dir + "old.tree", {1});
    auto old = CTreeOnDisk::Create(dir, "old.tree");
    {
        // Writes the blob straight into the folder instead of through the tree storage, and the
        // inner scope ends the blob object before the storage is asked about it.
        auto blob = CMeshBlend::CBlobOnDisk::Create(dir, "From0To1.blob");
        CMeshBlend::CBlobInterface::MissingList missing;
        ASSERT_TRUE(blob->Create(3, 1, missing, true));
    }
    // With a single tree file and blobs beside it, the blob folder is the folder itself, not
    // "old.tree.blobs/" within it.
    EXPECT_EQ(dir, old->GetBlobFolder());
    EXPECT_TRUE(old->HasBlob("From0To1.blob"));
    EXPECT_EQ(1, old->GetBlobKind());
    // A second tree file in the folder: whose the blobs are can no longer be told, so neither takes them.
    WriteRawFile(dir + "new.tree", {1});
    // The same storage object answered true before the second tree file appeared, so the folder
    // must be examined again on each question and the answer not remembered.
    EXPECT_FALSE(old->HasBlob("From0To1.blob"));
    EXPECT_FALSE(CTreeOnDisk::Create(dir, "new.tree")->HasBlob("From0To1.blob"));
    EXPECT_TRUE(std::filesystem::exists(dir + "From0To1.blob")) << "nothing is deleted";
}
