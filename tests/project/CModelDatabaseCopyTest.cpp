// Save As of a project: the items of the project as it was read, copied byte for byte without the free room
// into a new file that opens for update - also from a damaged, read-only project - and never over a
// project file that is open.

#include "ProjectSnapshot.h"
#include "ProjectTestSupport.h"

#include "project/ProposeExportNames.h"

#include <cstring>
#include <filesystem>

using namespace ProjectTest;

namespace
{

// A group with a document, a second document and a points item; damaged after the second document when
// cut is set (the points item's header is cut in half).
Bytes MakeProject(bool cut)
{
    FileBytes file;
    file.Header("study", 4);
    file.Item(1, CModelDatabase::kTypeGroup, "group", 0, 0);
    const std::string first = "first payload";
    const std::string second(700, 'z');
    const auto room1 = static_cast<int>(FileBytes::PayloadLength("a.txt", first) + 30);
    file.Item(2, CModelDatabase::kTypeDocument, "a.txt", 1, room1).FilePayload("a.txt", first, room1);
    const auto room2 = static_cast<int>(FileBytes::PayloadLength("b.bin", second));
    file.Item(3, CModelDatabase::kTypeDocument, "b.bin", 0, room2).FilePayload("b.bin", second, room2);
    file.Item(4, CModelDatabase::kTypePoints, "cast", 0, 0);
    Bytes bytes = file.Get();
    if (cut)
        bytes.resize(bytes.size() - 60);
    return bytes;
}

} // namespace

TEST(CModelDatabaseCopyTest, DamagedReadOnlyProjectIsSavedAsAProjectThatOpensForUpdate)
{
    TempFolder folder;
    const std::string path = folder.File("damaged.tess");
    const Bytes bytes = MakeProject(true);
    CModelDatabase database;
    std::string message;
    ASSERT_TRUE(OpenBytes(database, path, bytes, message)) << message;
    ASSERT_TRUE(database.IsReadOnly()) << message;
    const Snapshot read = TakeSnapshot(database);
    ASSERT_EQ(3u, read.size());

    const std::string copyPath = folder.File("saved.tess");
    std::string error;
    ASSERT_TRUE(database.SaveCopyAs(copyPath, error)) << error;
    EXPECT_EQ(bytes, ReadRawFile(path)) << "the damaged file is never written";
    // The three whole items byte for byte under a header that counts them.
    Bytes expected(bytes.begin(), bytes.end() - (116 - 60));
    expected[108] = 3;
    EXPECT_EQ(expected, ReadRawFile(copyPath));

    CModelDatabase copy;
    ASSERT_TRUE(copy.Open(copyPath, Toolbox::CGenericFile::kAccessReadWrite, message));
    EXPECT_EQ("", message);
    EXPECT_TRUE(copy.IsOpenForUpdate());
    EXPECT_EQ(read, TakeSnapshot(copy));
    EXPECT_EQ("study", copy.GetName());
    std::filesystem::directory_iterator entries(folder.File(""));
    EXPECT_EQ(2, std::distance(entries, std::filesystem::directory_iterator())) << "no temporary file stays";
}

TEST(CModelDatabaseCopyTest, HeaderOnlyProjectIsSavedAsAnEmptyProject)
{
    TempFolder folder;
    Bytes bytes = MakeProject(false);
    bytes.resize(112);
    CModelDatabase database;
    std::string message;
    ASSERT_TRUE(OpenBytes(database, folder.File("cut.tess"), bytes, message)) << message;
    ASSERT_TRUE(database.IsReadOnly());
    std::string error;
    ASSERT_TRUE(database.SaveCopyAs(folder.File("empty.tess"), error)) << error;
    EXPECT_EQ(FileBytes().Header("study", 0).Get(), ReadRawFile(folder.File("empty.tess")));
}

// Save, reopen, save as, reopen: the stored data is the same in content, the copy holds no free room, and
// the project saved from is unchanged.
TEST(CModelDatabaseCopyTest, WritableProjectCopiedKeepsEveryItemAndPayload)
{
    TempFolder folder;
    const std::string path = folder.File("study.tess");
    ASSERT_TRUE(CModelDatabase::CreateNewFile("study", path));
    Snapshot saved;
    {
        CModelDatabase database;
        ASSERT_TRUE(database.Open(path));
        const int model = AddModel(database, "skull", "ply skull bytes");
        ASSERT_NE(0, model);
        ASSERT_NE(0, AddStoredDocument(database, "notes.txt", std::string(3000, 'n')));
        Toolbox::CMemoryFile landmarks;
        FillStream(landmarks, "new landmark bytes");
        ASSERT_TRUE(database.SetFileData(database.GetCorrespondenceItem(model, false), landmarks));
        ASSERT_TRUE(database.UpdateFile());
        saved = TakeSnapshot(database);
    }
    CModelDatabase database;
    ASSERT_TRUE(database.Open(path));
    ASSERT_EQ(saved, TakeSnapshot(database));
    const Bytes before = ReadRawFile(path);
    std::string error;
    const std::string copyPath = folder.File("copy.tess");
    ASSERT_TRUE(database.SaveCopyAs(copyPath, error)) << error;
    EXPECT_EQ(before, ReadRawFile(path));
    // The room the landmark record left is no part of the copy: the other items follow one another, each
    // header and room byte for byte, under a header that counts them.
    Bytes expected(before.begin(), before.begin() + CModelDatabase::kFileHeaderSize);
    unsigned count = 0;
    for (const auto& item : database.GetItems())
    {
        if (item->GetType() == CModelDatabase::kTypeHole)
            continue;
        ++count;
        const auto end = item->GetPayloadOffset() + static_cast<long>(item->GetReservedSize());
        expected.insert(expected.end(), before.begin() + item->GetHeaderOffset(), before.begin() + end);
    }
    ASSERT_LT(count, database.GetItems().size()) << "the stored landmarks left a hole";
    std::memcpy(expected.data() + 108, &count, 4);
    EXPECT_EQ(expected, ReadRawFile(copyPath));
    CModelDatabase copy;
    ASSERT_TRUE(copy.Open(copyPath));
    EXPECT_EQ(saved, TakeSnapshot(copy));
}

TEST(CModelDatabaseCopyTest, OpenProjectFileIsNeverTheTarget)
{
    TempFolder folder;
    const std::string path = folder.File("open.tess");
    const Bytes bytes = MakeProject(false);
    CModelDatabase database;
    std::string message;
    ASSERT_TRUE(OpenBytes(database, path, bytes, message)) << message;
    CModelDatabase other;
    const std::string otherPath = folder.File("other.tess");
    ASSERT_TRUE(OpenBytes(other, otherPath, bytes, message)) << message;
    const Bytes otherBytes = ReadRawFile(otherPath);
    std::filesystem::create_symlink(path, folder.File("link.tess"));
    for (const std::string& target :
         {path, folder.File("link.tess"), folder.File("sub/../open.tess"), otherPath})
    {
        SCOPED_TRACE(target);
        std::string error;
        EXPECT_FALSE(database.SaveCopyAs(target, error));
        EXPECT_NE(std::string::npos, error.find("open project")) << error;
    }
    EXPECT_EQ(bytes, ReadRawFile(path));
    EXPECT_EQ(otherBytes, ReadRawFile(otherPath));
}

// After Save As the project is the new file: an export proposes names from it, not from the name the
// project's first file gave it (kept in the file header). A project without a file keeps that name.
TEST(CModelDatabaseCopyTest, ExportNamesFollowTheFileAfterSaveAs)
{
    TempFolder folder;
    const std::string first = folder.File("big2.tess");
    ASSERT_TRUE(CModelDatabase::CreateNewFile("big2", first));
    CModelDatabase database;
    ASSERT_TRUE(database.Open(first));
    EXPECT_EQ("big2.dta", ProposeExportNames(database.GetPath(), database.GetName()).ntsys);
    std::string error;
    ASSERT_TRUE(database.SaveCopyAs(folder.File("cS.tess"), error)) << error;
    ASSERT_TRUE(database.Open(folder.File("cS.tess")));
    ASSERT_EQ("big2", database.GetName());
    const CExportNames names = ProposeExportNames(database.GetPath(), database.GetName());
    EXPECT_EQ("cS.tess", names.projectCopy);
    EXPECT_EQ("cS.dta", names.ntsys);
    EXPECT_EQ("big2.dta", ProposeExportNames("", "big2").ntsys);
    EXPECT_EQ("landmarks.dta", ProposeExportNames("", "").ntsys);
}
