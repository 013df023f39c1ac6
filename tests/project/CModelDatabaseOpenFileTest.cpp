// The project file while it is open: a second process that opens it gets it read-only and cannot write
// into it, the lock ends with the process however it ends, and a file deleted or replaced under the open
// project is written no more - the project can still be saved under another name, with its items.

#include "ProjectTestSupport.h"

#include "common/ProjectHolder.h"
#include "helpers/StoreOnePoint.h"
#include "project/CMeshDatabase.h"
#include "toolbox/WriteWholeFile.h"

#include "landmarks/CLandmarkData.h"

#include <filesystem>
#include <memory>

using namespace ProjectTest;

namespace
{

const std::string kMesh = "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                          "property float z\nelement face 1\nproperty list uchar int vertex_indices\n"
                          "end_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";

// A project with the model "skull" at path.
void MakeSkull(const std::string& path)
{
    ASSERT_TRUE(CModelDatabase::CreateNewFile("study", path));
    CModelDatabase database;
    ASSERT_TRUE(database.Open(path));
    ASSERT_NE(0, AddModel(database, "skull", kMesh));
}

// The x of the first landmark point stored for the model; NaN when none can be read.
float StoredX(CModelDatabase& database, const std::string& model)
{
    std::unique_ptr<CMeshBlend::CMeshDatabase> storage(
        CMeshBlend::CMeshDatabase::Create(database.FindItem(model, 0, false), &database));
    CLandmarkData data;
    bool newer = false;
    if (!storage->ReadLandmarks(data, newer) || data.GetNumberOfPoints() == 0)
        return std::nanf("");
    return data.GetPoint(0).position.x;
}

} // namespace

// Two copies that both open and save one project: the second has it read-only and writes nothing, so the
// first copy's save is what the file holds - one landmark record, readable.
TEST(CModelDatabaseOpenFileTest, SecondProcessOpensReadOnlyAndTheFirstOnesSaveIsKept)
{
    TempFolder folder;
    const std::string path = folder.File("study.tess");
    MakeSkull(path);
    const Bytes before = ReadRawFile(path);
    {
        CModelDatabase first;
        std::string message;
        ASSERT_TRUE(first.Open(path, Toolbox::CGenericFile::kAccessReadWrite, message));
        ASSERT_TRUE(first.IsOpenForUpdate());
        EXPECT_FALSE(first.IsOpenElsewhere());

        CProjectHolder second(path);
        EXPECT_EQ(0u, second.Opened().find("read-only The project " + path +
                                           " is open in another window of Tessorel."))
            << second.Opened();
        EXPECT_NE(std::string::npos, second.Opened().find("changes will not be saved")) << second.Opened();
        EXPECT_EQ(0u, second.Store("skull", 7).find("failed")) << "the read-only copy stored landmarks";
        EXPECT_EQ(before, ReadRawFile(path)) << "the read-only copy wrote into the file";

        ASSERT_TRUE(StoreOnePoint(first, "skull", 3));
        EXPECT_EQ(0, second.End());
    }
    CModelDatabase reopened;
    std::string message;
    ASSERT_TRUE(reopened.Open(path, Toolbox::CGenericFile::kAccessReadWrite, message));
    EXPECT_EQ("", message);
    EXPECT_EQ(3.0f, StoredX(reopened, "skull"));
    int landmarkChildren = 0;
    for (int child : reopened.GetChildren(reopened.FindItem("skull", 0, false)))
        landmarkChildren += reopened.GetItem(child).GetType() == CModelDatabase::kTypeDocument;
    EXPECT_EQ(1, landmarkChildren);
}

// The lock is the open file's: this process sees it held while another has the project open for update,
// and free once that one closes it or is killed - no stale lock stays behind.
TEST(CModelDatabaseOpenFileTest, LockEndsWhenTheHolderClosesOrIsKilled)
{
    TempFolder folder;
    const std::string path = folder.File("study.tess");
    MakeSkull(path);
    for (const bool killed : {false, true})
    {
        SCOPED_TRACE(killed ? "killed" : "closed");
        CProjectHolder holder(path);
        ASSERT_TRUE(holder.HasUpdateAccess()) << holder.Opened();
        EXPECT_EQ("stored", holder.Store("skull", killed ? 2.0f : 1.0f));
        CModelDatabase database;
        std::string message;
        ASSERT_TRUE(database.Open(path, Toolbox::CGenericFile::kAccessReadWrite, message));
        EXPECT_TRUE(database.IsReadOnly());
        EXPECT_TRUE(database.IsOpenElsewhere());
        EXPECT_EQ(killed ? 2.0f : 1.0f, StoredX(database, "skull")) << "the holder's store is read";
        if (killed)
            holder.Kill();
        else
            EXPECT_EQ(0, holder.End());
        ASSERT_TRUE(database.Open(path, Toolbox::CGenericFile::kAccessReadWrite, message));
        EXPECT_TRUE(database.IsOpenForUpdate()) << message;
        EXPECT_FALSE(database.IsOpenElsewhere());
        EXPECT_EQ("", message);
    }
}

// A project another copy has open is never replaced by this one: Save As onto it and any other whole-file
// write to its path are refused, naming why, and leave it as it was; once that copy closes it, Save As
// replaces it.
TEST(CModelDatabaseOpenFileTest, AProjectOpenInAnotherCopyIsNotReplaced)
{
    TempFolder folder;
    const std::string held = folder.File("held.tess"), mine = folder.File("mine.tess");
    MakeSkull(held);
    MakeSkull(mine);
    const Bytes before = ReadRawFile(held);
    CModelDatabase database;
    std::string message;
    ASSERT_TRUE(database.Open(mine, Toolbox::CGenericFile::kAccessReadWrite, message));
    ASSERT_TRUE(StoreOnePoint(database, "skull", 5));
    {
        CProjectHolder holder(held);
        ASSERT_TRUE(holder.HasUpdateAccess()) << holder.Opened();
        std::string error;
        EXPECT_FALSE(database.SaveCopyAs(held, error));
        EXPECT_NE(std::string::npos, error.find("is a project open in another window of Tessorel")) << error;
        const std::uint8_t bytes[] = {1, 2, 3};
        error.clear();
        EXPECT_FALSE(WriteWholeFile(held, bytes, error));
        EXPECT_NE(std::string::npos, error.find("It was not written")) << error;
        EXPECT_EQ(before, ReadRawFile(held));
        EXPECT_EQ(0, holder.End());
    }
    std::string error;
    ASSERT_TRUE(database.SaveCopyAs(held, error)) << error;
    CModelDatabase copy;
    ASSERT_TRUE(copy.Open(held, Toolbox::CGenericFile::kAccessReadWrite, message));
    EXPECT_EQ(5.0f, StoredX(copy, "skull"));
}

// The open file deleted, its folder removed, or another file put in its place: every store fails and says
// so, nothing is written anywhere, and Save As - also to the very path the file had - copies the project
// with its items, which then opens for update.
TEST(CModelDatabaseOpenFileTest, FileGoneWhileOpenRefusesStoresAndSavesElsewhere)
{
    struct Case
    {
        const char* name;
        const char* reason;
        std::function<void(const std::string& folder, const std::string& path)> lose;
    };
    const Case cases[] = {
        {"deleted", "was deleted", [](const std::string&, const std::string& path)
         { std::filesystem::remove(path); }},
        {"folder removed", "was deleted", [](const std::string& folder, const std::string&)
         { std::filesystem::remove_all(folder); }},
        {"replaced", "another file was put in its place",
         [](const std::string&, const std::string& path)
         {
             std::filesystem::remove(path);
             WriteRawFile(path, Bytes(40, 'x'));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempFolder root;
        const std::string folder = root.File("study");
        std::filesystem::create_directories(folder);
        const std::string path = folder + "/study.tess";
        MakeSkull(path);
        CModelDatabase database;
        ASSERT_TRUE(database.Open(path));
        ASSERT_TRUE(StoreOnePoint(database, "skull", 1));
        std::string why;
        ASSERT_TRUE(database.IsFileInPlace(why));

        c.lose(folder, path);
        const bool replaced = std::filesystem::exists(path);
        ASSERT_FALSE(database.IsFileInPlace(why));
        EXPECT_NE(std::string::npos, why.find(path)) << why;
        EXPECT_NE(std::string::npos, why.find(c.reason)) << why;

        EXPECT_FALSE(StoreOnePoint(database, "skull", 5)) << "a store into a file that is gone succeeded";
        EXPECT_NE(std::string::npos, database.GetLastError().find(c.reason)) << database.GetLastError();
        std::string error;
        EXPECT_FALSE(database.UpdateFile(error));
        EXPECT_NE(std::string::npos, error.find(c.reason)) << error;
        int group = 0;
        EXPECT_FALSE(database.AddGroup("later", 0, group));
        if (replaced)
        {
            EXPECT_EQ(Bytes(40, 'x'), ReadRawFile(path)) << "the file in its place was written: " << ReadRawFile(path).size();
        }

        // Save As, to the old path when its folder is still there, else to a new folder.
        std::filesystem::create_directories(folder);
        const std::string target = replaced ? folder + "/saved.tess" : path;
        ASSERT_TRUE(database.SaveCopyAs(target, error)) << error;
        CModelDatabase saved;
        std::string message;
        ASSERT_TRUE(saved.Open(target, Toolbox::CGenericFile::kAccessReadWrite, message)) << message;
        EXPECT_TRUE(saved.IsOpenForUpdate());
        EXPECT_EQ(1.0f, StoredX(saved, "skull")) << "the stored landmarks came along";
        EXPECT_TRUE(StoreOnePoint(saved, "skull", 5));
    }
}
