// A renamed item's record reaches the file at the next update of any kind, so that a program killed right
// after that update leaves the new name behind.

#include "ProjectTestSupport.h"

#include "common/WriteStudyDta.h"

#include "project/CImportQuestions.h"

#include <functional>

using namespace ProjectTest;

namespace
{

// The name of item id as a second reader of the file finds it, the first copy still open (as after kill).
std::string NameOnDisk(const std::string& path, int id)
{
    CModelDatabase reader;
    std::string message;
    // Only read access is asked for, because the caller's database still has the file open. A
    // failed open gives a text that equals neither name, so the caller's comparison fails and
    // shows it.
    if (!reader.Open(path, Toolbox::CGenericFile::kAccessRead, message))
        return "<unreadable>";
    return reader.GetItem(id).GetName();
}

// One way to update the project, with a label for the failure trace. The id passed to run is never
// the renamed item's, so no case names that item as its target.
struct CUpdate
{
    const char* what;
    std::function<void(CModelDatabase&, int other, const std::string& dta)> run;
};

} // namespace

TEST(CModelDatabaseRenameTest, TheNextUpdateOfAnyKindWritesTheNewName)
{
    const CUpdate updates[] = {
        {"delete", [](CModelDatabase& d, int other, const std::string&) { EXPECT_TRUE(d.DeleteItem(other)); }},
        {"store", [](CModelDatabase& d, int other, const std::string&)
         {
             Toolbox::CMemoryFile stream;
             FillStream(stream, "new bytes");
             EXPECT_TRUE(d.SetFileData(other, stream));
         }},
        {"group", [](CModelDatabase& d, int other, const std::string&)
         {
             int group = 0;
             EXPECT_TRUE(d.GroupItems({other}, group));
         }},
        {"merge", [](CModelDatabase& d, int, const std::string& dta)
         {
             CImportQuestions questions;
             // The same dta was already imported during setup, so this second import meets
             // specimens the project holds and needs an answer for them.
             questions.mergeAnswer = CImportQuestions::kMerge;
             int group = 0;
             EXPECT_TRUE(d.ImportPoints(dta, 0, questions, group));
         }},
        {"update", [](CModelDatabase& d, int, const std::string&) { EXPECT_TRUE(d.UpdateFile()); }},
    };
    // Each case builds its own folder and project, so a name written by one update cannot satisfy
    // the check of the next.
    for (const CUpdate& update : updates)
    {
        SCOPED_TRACE(update.what);
        TempFolder folder;
        const std::string path = folder.File("renamed.tess");
        const std::string dta = folder.File("study.dta");
        std::string error;
        ASSERT_TRUE(WriteStudyDta(dta, 3, 4, error)) << error;
        ASSERT_TRUE(CModelDatabase::CreateNewFile("renamed", path));
        CModelDatabase database;
        ASSERT_TRUE(database.Open(path));
        CImportQuestions questions;
        int group = 0;
        ASSERT_TRUE(database.ImportPoints(dta, 0, questions, group));
        const int renamed = database.FindItem("NHMUK_1001", 0, false);
        // Added before the rename: storing a document is itself an update, and after SetName it
        // could write the new name too early.
        const int other = AddStoredDocument(database, "notes.txt", "old bytes");
        ASSERT_NE(0, renamed);
        ASSERT_NE(0, other);
        database.GetItem(renamed).SetName("NHMUK_1001b");
        EXPECT_EQ("NHMUK_1001", NameOnDisk(path, renamed)) << "a rename alone is not written";
        update.run(database, other, dta);
        // Read while database is still open, so a write made on closing cannot account for the new
        // name.
        EXPECT_EQ("NHMUK_1001b", NameOnDisk(path, renamed));
    }
}
