// The project file's life beside other windows: a new project never replaces one that is open here or in
// another copy of the program; a read-only copy never reads an item at an offset that another copy's
// writes made stale, yet saves a copy of what it read when the file was only renamed, moved or given other
// permissions; Save As from a file deleted while open keeps what the project holds; a file moved while open
// is told as moved.

#include "ProjectTestSupport.h"

#include "common/ProjectHolder.h"
#include "platform/Reporter.h"
#include "project/CExportParameters.h"
#include "project/CNewProjectSettings.h"
#include "project/RunExport.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>
#include <set>

#include <sys/stat.h>

using namespace ProjectTest;

namespace
{

// A one-triangle PLY whose first vertex x tells the meshes apart.
std::string Mesh(int tag)
{
    return "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
           "element face 1\nproperty list uchar int vertex_indices\nend_header\n" +
           std::to_string(tag) + " 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
}

// A project of three specimens at path: skull, jaw and tooth, with the meshes 1, 2 and 3.
void MakeThreeSpecimens(const std::string& path)
{
    ASSERT_TRUE(CModelDatabase::CreateNewFile("study", path));
    CModelDatabase database;
    ASSERT_TRUE(database.Open(path));
    ASSERT_NE(0, AddModel(database, "skull", Mesh(1)));
    ASSERT_NE(0, AddModel(database, "jaw", Mesh(2)));
    ASSERT_NE(0, AddModel(database, "tooth", Mesh(3)));
}

// Name, type and parent name of every item the tree shows, as one sorted list.
std::set<std::string> VisibleItems(const CModelDatabase& database)
{
    std::set<std::string> items;
    for (const auto& item : database.GetItems())
        if (item->GetType() != CModelDatabase::kTypeHole && !database.IsHiddenItem(item->GetId()))
            items.insert(item->GetName() + "/" + std::to_string(item->GetType()) + " under " +
                         database.GetItem(item->GetParent()).GetName());
    return items;
}

} // namespace

// A new project over a project that is open - in another process, or in this one for update or read-only -
// is refused with the words Save As uses, and the file keeps every byte; once nobody has it open the new
// project replaces it (after the dialog's question, which is a question).
TEST(CModelDatabaseLifeTest, ANewProjectNeverReplacesAnOpenOne)
{
    TempFolder folder;
    const std::string path = folder.File("study.tess");
    MakeThreeSpecimens(path);
    const Bytes before = ReadRawFile(path);
    Platform::CRecordingReporter reporter;
    Platform::CScopedReporter scope(&reporter);
    CNewProjectSettings settings;
    settings.name = "study";
    settings.folder = folder.File("");
    auto expectRefused = [&](const std::string& words)
    {
        std::string error;
        EXPECT_FALSE(CModelDatabase::CreateNewFile("fresh", path, error));
        EXPECT_NE(std::string::npos, error.find(words)) << error;
        EXPECT_NE(std::string::npos, error.find("It was not written")) << error;
        reporter.Clear();
        EXPECT_FALSE(settings.Validate()) << "the dialog closed to create over an open project";
        ASSERT_EQ(1u, reporter.Messages().size());
        EXPECT_EQ(error, reporter.Messages()[0].text) << "the dialog asked instead of refusing";
        EXPECT_EQ(before, ReadRawFile(path));
    };
    {
        SCOPED_TRACE("another process holds it");
        CProjectHolder holder(path);
        ASSERT_TRUE(holder.HasUpdateAccess()) << holder.Opened();
        expectRefused("is a project open in another window of Tessorel");
        EXPECT_EQ(0, holder.End());
    }
    for (const int access : {Toolbox::CGenericFile::kAccessReadWrite, Toolbox::CGenericFile::kAccessRead})
    {
        SCOPED_TRACE(access == Toolbox::CGenericFile::kAccessRead ? "open read-only here" : "open here");
        CModelDatabase open;
        std::string message;
        ASSERT_TRUE(open.Open(path, access, message)) << message;
        expectRefused("is the open project");
        EXPECT_EQ(Mesh(2), ReadPayload(open, open.FindItem("jaw", 0, false)));
    }
    // Nobody has it open: the question, then an empty project.
    reporter.Clear();
    reporter.ScriptAnswer(Platform::MessageAnswer::Yes);
    EXPECT_TRUE(settings.Validate());
    ASSERT_EQ(1u, reporter.Messages().size());
    EXPECT_EQ(Platform::MessageIcon::Question, reporter.Messages()[0].icon);
    std::string error;
    ASSERT_TRUE(CModelDatabase::CreateNewFile("fresh", path, error)) << error;
    EXPECT_EQ(static_cast<std::uintmax_t>(CModelDatabase::kFileHeaderSize), std::filesystem::file_size(path));
    CModelDatabase fresh;
    ASSERT_TRUE(fresh.Open(path));
    EXPECT_EQ("fresh", fresh.GetName());
    EXPECT_TRUE(fresh.GetItems().empty());
}

// A read-only copy whose file another copy changes - a model replaced, another deleted, a third added -
// reads no item at an offset read before: every read is refused, saying why, until the project is read
// again, which then finds each item's own bytes.
TEST(CModelDatabaseLifeTest, AReadOnlyCopyNeverReadsAnotherItemsBytes)
{
    TempFolder folder;
    const std::string path = folder.File("study.tess");
    MakeThreeSpecimens(path);
    CProjectHolder writer(path);
    ASSERT_TRUE(writer.HasUpdateAccess()) << writer.Opened();
    CModelDatabase reader;
    std::string message;
    ASSERT_TRUE(reader.Open(path, Toolbox::CGenericFile::kAccessReadWrite, message));
    ASSERT_TRUE(reader.IsReadOnly());
    const int skull = reader.FindItem("skull", 0, false);
    const int tooth = reader.FindItem("tooth", 0, false);
    EXPECT_EQ(Mesh(1), ReadPayload(reader, skull));
    EXPECT_FALSE(reader.HasChangedSinceRead());

    // The skull replaced by a larger mesh, the jaw deleted, a new specimen in the room it left.
    const std::string bigger = Mesh(11) + std::string(3000, '\n');
    WriteRawFile(folder.File("skull.ply"), Bytes(bigger.begin(), bigger.end()));
    const std::string femur = Mesh(4);
    WriteRawFile(folder.File("femur.ply"), Bytes(femur.begin(), femur.end()));
    EXPECT_EQ("done", writer.Command("import " + folder.File("skull.ply")));
    EXPECT_EQ("done", writer.Command("delete jaw"));
    EXPECT_EQ("done", writer.Command("import " + folder.File("femur.ply")));

    std::string why;
    EXPECT_TRUE(reader.HasChangedSinceRead(why));
    EXPECT_EQ("The project " + path +
                  " was changed in another window of Tessorel after it was read here: its items must be read "
                  "again before any of them can be shown.",
              why);
    for (const auto& item : reader.GetItems())
    {
        if (item->GetType() != CModelDatabase::kTypeModel)
            continue;
        SCOPED_TRACE(item->GetName());
        Toolbox::CMemoryFile target;
        EXPECT_FALSE(reader.GetFileData(item->GetId(), target)) << "read at an offset from before the change";
        EXPECT_EQ(why, reader.GetLastError());
    }

    // Read again, each specimen is its own.
    ASSERT_TRUE(reader.Open(path, Toolbox::CGenericFile::kAccessReadWrite, message));
    EXPECT_TRUE(reader.IsReadOnly());
    EXPECT_FALSE(reader.HasChangedSinceRead());
    EXPECT_EQ(bigger, ReadPayload(reader, reader.FindItem("skull", 0, false)));
    EXPECT_EQ(0, reader.FindItem("jaw", 0, false));
    EXPECT_EQ(Mesh(4), ReadPayload(reader, reader.FindItem("femur", 0, false)));
    EXPECT_EQ(Mesh(3), ReadPayload(reader, reader.FindItem("tooth", 0, false)));
    EXPECT_EQ(tooth, reader.FindItem("tooth", 0, false));
    EXPECT_EQ(0, writer.End());
}

// A read-only copy that is saving a copy of its project when another process writes the file: the first
// read of the copy lets the writer delete a model and import another into its room.
class CInterruptedReader : public CModelDatabase
{
public:
    std::function<void()> duringRead;
    bool ReadUCharArray(unsigned char* values, unsigned count) override
    {
        if (auto run = std::exchange(duringRead, nullptr))
            run();
        return CModelDatabase::ReadUCharArray(values, count);
    }
};

// Save As and Export from a read-only copy whose file another process wrote - before the copy, or while
// it is made - write nothing and say why; read again, the copy holds every item's own bytes.
TEST(CModelDatabaseLifeTest, AReadOnlyCopyNeverSavesStaleHeaders)
{
    TempFolder folder;
    const std::string path = folder.File("study.tess");
    MakeThreeSpecimens(path);
    CProjectHolder writer(path);
    ASSERT_TRUE(writer.HasUpdateAccess()) << writer.Opened();
    CInterruptedReader reader;
    std::string message;
    ASSERT_TRUE(reader.Open(path, Toolbox::CGenericFile::kAccessReadWrite, message));
    ASSERT_TRUE(reader.IsReadOnly());
    const std::string femur = Mesh(4);
    WriteRawFile(folder.File("femur.ply"), Bytes(femur.begin(), femur.end()));
    const std::string copy = folder.File("copy.tess");
    reader.duringRead = [&]
    {
        EXPECT_EQ("done", writer.Command("delete jaw"));
        EXPECT_EQ("done", writer.Command("import " + folder.File("femur.ply")));
    };
    std::string error;
    EXPECT_FALSE(reader.SaveCopyAs(copy, error));
    EXPECT_TRUE(reader.duringRead == nullptr) << "the copy read the file";
    std::string why;
    ASSERT_TRUE(reader.HasChangedSinceRead(why));
    EXPECT_EQ(why, error);
    EXPECT_FALSE(std::filesystem::exists(copy));
    // Asked again, it is refused before anything is read.
    error.clear();
    EXPECT_FALSE(reader.SaveCopyAs(copy, error));
    EXPECT_EQ(why, error);
    EXPECT_FALSE(std::filesystem::exists(copy));

    CExportParameters parameters;
    parameters.database = &reader;
    parameters.folder = folder.File("");
    parameters.projectFileName = "export.tess";
    parameters.jobs = {{CExportParameters::kProjectCopy, reader.FindItem("skull", 0, false)}};
    EXPECT_FALSE(RunExport(parameters));
    EXPECT_TRUE(parameters.written.empty());
    EXPECT_EQ(std::vector<std::string>{why}, parameters.questions.messages);
    EXPECT_FALSE(std::filesystem::exists(folder.File("export.tess")));

    ASSERT_TRUE(reader.Open(path, Toolbox::CGenericFile::kAccessReadWrite, message));
    ASSERT_TRUE(reader.SaveCopyAs(copy, error)) << error;
    CModelDatabase saved;
    ASSERT_TRUE(saved.Open(copy, Toolbox::CGenericFile::kAccessRead, message)) << message;
    EXPECT_EQ(0, saved.FindItem("jaw", 0, false));
    for (const auto& [name, tag] :
         std::vector<std::pair<std::string, int>>{{"skull", 1}, {"tooth", 3}, {"femur", 4}})
        EXPECT_EQ(Mesh(tag), ReadPayload(saved, saved.FindItem(name, 0, false))) << name;
    EXPECT_EQ(0, writer.End());
}

// A read-only copy whose file was only touched, given other permissions, renamed and moved into another
// folder - its bytes as they were read - saves a copy of what it read after each change, every specimen its
// own. Asked whether the project was changed, it says no while the file at its path holds the bytes read,
// and yes once the file is elsewhere (reading it again is offered as before). A byte changed in place,
// the size kept, is a change.
TEST(CModelDatabaseLifeTest, AReadOnlyCopySavesWhatItReadWhenTheFileWasOnlyTouchedRenamedMovedOrGivenOtherRights)
{
    TempFolder folder;
    std::filesystem::path file = folder.File("study.tess");
    MakeThreeSpecimens(file.string());
    CProjectHolder writer(file.string());
    ASSERT_TRUE(writer.HasUpdateAccess()) << writer.Opened();
    CModelDatabase reader;
    std::string message;
    ASSERT_TRUE(reader.Open(file.string(), Toolbox::CGenericFile::kAccessReadWrite, message));
    ASSERT_TRUE(reader.IsReadOnly());
    std::filesystem::create_directory(folder.File("moved"));

    // Each change leaves the bytes alone and moves the file's change time only; the first is repeated
    // until that time differs from the one read (the clock may not have ticked since the file was opened).
    const auto changeTime = [](const std::filesystem::path& path)
    {
        struct stat status
        {
        };
        EXPECT_EQ(0, ::stat(path.c_str(), &status));
        return std::pair{status.st_ctim.tv_sec, status.st_ctim.tv_nsec};
    };
    const auto opened = changeTime(file);
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"touched",
         [&]
         {
             do
                 std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) +
                                                            std::chrono::seconds(5));
             while (changeTime(file) == opened);
         }},
        {"read-only for everyone",
         [&]
         {
             do
                 std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::group_read |
                                                        std::filesystem::perms::others_read);
             while (changeTime(file) == opened);
         }},
        {"renamed",
         [&]
         {
             std::filesystem::rename(file, folder.File("renamed.tess"));
             file = folder.File("renamed.tess");
         }},
        {"moved into another folder",
         [&]
         {
             std::filesystem::rename(file, folder.File("moved/renamed.tess"));
             file = folder.File("moved/renamed.tess");
         }},
    };
    for (std::size_t k = 0; k < changes.size(); ++k)
    {
        SCOPED_TRACE(changes[k].first);
        changes[k].second();
        std::string why;
        EXPECT_EQ(k >= 2, reader.HasChangedSinceRead(why)) << why;
        EXPECT_FALSE(reader.HaveBytesChangedSinceRead(why)) << why;
        const std::string copy = folder.File("copy" + std::to_string(k) + ".tess");
        std::string error;
        ASSERT_TRUE(reader.SaveCopyAs(copy, error)) << error;
        CModelDatabase saved;
        ASSERT_TRUE(saved.Open(copy, Toolbox::CGenericFile::kAccessRead, message)) << message;
        for (const auto& [name, tag] :
             std::vector<std::pair<std::string, int>>{{"skull", 1}, {"jaw", 2}, {"tooth", 3}})
            EXPECT_EQ(Mesh(tag), ReadPayload(saved, saved.FindItem(name, 0, false))) << name;
    }
    {
        std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
        bytes.seekp(10);
        bytes.put('X');
    }
    std::string why;
    EXPECT_TRUE(reader.HaveBytesChangedSinceRead(why));
    EXPECT_NE(std::string::npos, why.find("was changed in another window")) << why;
    EXPECT_EQ(0, writer.End());
}

// Save As from a project whose file was deleted while open keeps what the project holds but could not
// write: an item renamed, one moved into a group and the project's own name are found in the copy, which
// shows exactly the items the project showed.
TEST(CModelDatabaseLifeTest, SaveAsFromADeletedFileKeepsEveryEdit)
{
    TempFolder folder;
    const std::string path = folder.File("study.tess");
    MakeThreeSpecimens(path);
    CModelDatabase database;
    ASSERT_TRUE(database.Open(path));
    int group = 0;
    ASSERT_TRUE(database.AddGroup("apes", 0, group));
    const int skull = database.FindItem("skull", 0, false);
    const int jaw = database.FindItem("jaw", 0, false);
    std::filesystem::remove(path);

    EXPECT_FALSE(database.RenameItem(skull, "cranium"));
    EXPECT_FALSE(database.SetParent(jaw, group));
    database.SetName("renamed study");
    EXPECT_FALSE(database.DeleteItem(database.FindItem("tooth", 0, false)));
    const std::set<std::string> shown = VisibleItems(database);
    ASSERT_EQ("cranium", database.GetItem(skull).GetName());

    const std::string copyPath = folder.File("copy.tess");
    std::string error;
    ASSERT_TRUE(database.SaveCopyAs(copyPath, error)) << error;
    CModelDatabase copy;
    std::string message;
    ASSERT_TRUE(copy.Open(copyPath, Toolbox::CGenericFile::kAccessReadWrite, message)) << message;
    EXPECT_EQ("", message);
    EXPECT_EQ("renamed study", copy.GetName());
    EXPECT_EQ(skull, copy.FindItem("cranium", 0, false)) << "the rename was lost";
    EXPECT_EQ(Mesh(1), ReadPayload(copy, skull));
    EXPECT_EQ(group, copy.GetItem(jaw).GetParent()) << "the move was lost";
    EXPECT_EQ(Mesh(2), ReadPayload(copy, jaw));
    EXPECT_EQ(shown, VisibleItems(copy));
}

// A project whose folder is renamed while open is told as moved, with where its file is now, and Save As is
// offered as for a deleted one; a deleted file is still told as deleted.
TEST(CModelDatabaseLifeTest, AFolderRenamedWhileOpenIsToldAsMoved)
{
    TempFolder root;
    const std::string folder = root.File("study");
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/study.tess";
    MakeThreeSpecimens(path);
    CModelDatabase database;
    ASSERT_TRUE(database.Open(path));
    std::filesystem::rename(folder, root.File("renamed"));
    std::string why;
    ASSERT_FALSE(database.IsFileInPlace(why));
    EXPECT_EQ(
        "The project file " + path +
            " cannot be written any more: the file or its folder was moved while the project was open: the "
            "project file is now at " +
            root.File("renamed") + "/study.tess. Save the project under another name to keep your changes.",
        why);
    EXPECT_FALSE(database.RenameItem(database.FindItem("skull", 0, false), "cranium"));
    EXPECT_NE(std::string::npos, database.GetLastError().find("moved")) << database.GetLastError();

    std::filesystem::remove(root.File("renamed") + "/study.tess");
    ASSERT_FALSE(database.IsFileInPlace(why));
    EXPECT_NE(std::string::npos, why.find("the file was deleted, or its folder removed")) << why;
}
