// Imports and other stores onto a full disk: the operation fails with a message that names what could
// not be stored and why, and the project file and the item list are exactly as they were before it.

#include "ProjectTestSupport.h"

#include "project/ImportFiles.h"

#include "toolbox/CProgressManager.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include <signal.h>
#include <sys/resource.h>

using namespace ProjectTest;

namespace
{

// A database on a disk with only so many bytes left: a write that would grow the file past the limit
// writes what fits and fails with ENOSPC, as the system's write does.
class CFullDiskDatabase : public CModelDatabase
{
public:
    // -1: no limit.
    void SetLimit(long limit) { m_limit = limit; }

    bool WriteInt(const int* value) override
    {
        return Fits(sizeof(int)) ? CModelDatabase::WriteInt(value) : Partial(value, sizeof(int));
    }
    bool WriteUCharArray(const unsigned char* values, unsigned count) override
    {
        return Fits(count) ? CModelDatabase::WriteUCharArray(values, count) : Partial(values, count);
    }
    bool WriteAt(long offset, const unsigned char* bytes, std::size_t count) override
    {
        const long end = offset + static_cast<long>(count);
        if (m_limit < 0 || end <= m_limit)
            return CModelDatabase::WriteAt(offset, bytes, count);
        if (offset < m_limit)
            CModelDatabase::WriteAt(offset, bytes, static_cast<std::size_t>(m_limit - offset));
        errno = ENOSPC;
        return false;
    }

private:
    bool Fits(unsigned count) const { return m_limit < 0 || Tell() + static_cast<long>(count) <= m_limit; }
    bool Partial(const void* values, unsigned count)
    {
        const long room = std::max(0L, m_limit - Tell());
        if (room > 0)
            CModelDatabase::WriteUCharArray(static_cast<const unsigned char*>(values),
                                            static_cast<unsigned>(std::min<long>(room, count)));
        errno = ENOSPC;
        return false;
    }
    long m_limit = -1;
};

// Bytes that do not compress, so that a payload is as long as its file.
std::string Noise(std::size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::string text(n, '\0');
    for (char& c : text)
        c = static_cast<char>(random());
    return text;
}

// A binary PLY file of about n bytes whose vertices are noise and that has one face: a mesh file the
// import accepts as it stands, whose payload does not compress. The top exponent bit of each coordinate is
// cleared, so that every position is finite and the reader leaves nothing out.
std::string NoisyPly(std::size_t n, unsigned seed)
{
    const std::size_t vertices = std::max<std::size_t>(3, n / 12);
    const std::string face("\x03\x00\x00\x00\x00\x01\x00\x00\x00\x02\x00\x00\x00", 13);
    std::string positions = Noise(12 * vertices, seed);
    for (std::size_t i = 3; i < positions.size(); i += 4)
        positions[i] = static_cast<char>(positions[i] & 0xBF);
    return "ply\nformat binary_little_endian 1.0\nelement vertex " + std::to_string(vertices) +
           "\nproperty float x\nproperty float y\nproperty float z\nelement face 1\n"
           "property list uchar int vertex_indices\nend_header\n" +
           positions + face;
}

// Everything of the item list that an operation may change, in list order.
std::string ItemTable(const CModelDatabase& database)
{
    std::string table = "highest " + std::to_string(database.GetHighestId()) + "\n";
    for (const auto& item : database.GetItems())
    {
        table += std::to_string(item->GetId()) + " " + std::to_string(item->GetType()) + " '" +
                 item->GetName() + "' parent " + std::to_string(item->GetParent()) + " size " +
                 std::to_string(item->GetReservedSize()) + " at " + std::to_string(item->GetPayloadOffset()) +
                 (item->IsDirty() ? " dirty" : "") + " file '" + item->GetFileName() + "'\n";
    }
    return table;
}

std::string PointsFile(int count)
{
    std::string text = "Version 1.0\r\n" + std::to_string(count) + "\r\n";
    for (int i = 0; i < count; ++i)
        text += "p" + std::to_string(i) + " " + std::to_string(i) + ".25 " + std::to_string(i * 3) + ".5 " +
                std::to_string(-i) + ".125\r\n";
    return text;
}

const char* const kNtsys = "'study\r\n1 3L 6 0 Dim=3\r\nfirst\r\nsecond\r\nthird\r\n"
                           "1 2 3 4 5 6\r\n7 8 9 10 11 12\r\n13 14 15 16 17 18\r\n";

class CModelDatabaseFullDiskTest : public testing::Test
{
public:
    void SetUp() override { ASSERT_TRUE(CModelDatabase::CreateNewFile("full", path)); }

    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string file = folder.File(name);
        WriteRawFile(file, Bytes(text.begin(), text.end()));
        return file;
    }
    long FileSize() { return static_cast<long>(std::filesystem::file_size(path)); }

    // The item table of the project as a fresh open reads it (file order).
    std::string TableOnDisk()
    {
        CModelDatabase opened;
        std::string message;
        EXPECT_TRUE(opened.Open(path, Toolbox::CGenericFile::kAccessRead, message));
        return ItemTable(opened);
    }
    // Reopens the project and checks that it opens cleanly (nothing to trim or repair) with this table. The
    // project is still open for update here, so a copy of its bytes is opened as the next start would.
    void ExpectReopensAs(const std::string& table)
    {
        const std::string copy = folder.File("reopened.tess");
        std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
        CModelDatabase reopened;
        std::string message;
        ASSERT_TRUE(reopened.Open(copy, Toolbox::CGenericFile::kAccessReadWrite, message));
        EXPECT_EQ("", message);
        EXPECT_FALSE(reopened.IsReadOnly());
        EXPECT_EQ(table, ItemTable(reopened));
    }

    TempFolder folder;
    std::string path = folder.File("full.tess");
};

struct ImportCase
{
    const char* name;
    // Makes the project the import starts from.
    std::function<void(CModelDatabaseFullDiskTest&, CModelDatabase&)> prepare;
    // The import; answers its result.
    std::function<bool(CModelDatabaseFullDiskTest&, CModelDatabase&, CImportQuestions&)> run;
    // Bytes the disk has left when the import starts.
    long spaceLeft;
    // What the message must name.
    const char* what;
};

} // namespace

// Every import path, with a disk that fills up part-way through what the import writes.
TEST_F(CModelDatabaseFullDiskTest, FailedImportReportsAndLeavesTheProjectAsItWas)
{
    const auto importFile = [](const std::string& file)
    {
        return [file](CModelDatabaseFullDiskTest& t, CModelDatabase& d, CImportQuestions& q)
        {
            int id = 0;
            return d.ImportFile(t.folder.File(file), 0, q, id);
        };
    };
    const auto nothing = [](CModelDatabaseFullDiskTest&, CModelDatabase&) {};
    const ImportCase cases[] = {
        {"ModelAppended", nothing, importFile("skull.ply"), 4096, "skull"},
        // The mesh is too big for the hole a deleted item left and no longer fits on the disk; the points
        // item of the same name that the model replaces must come back with its landmarks.
        {"ModelReplacingPoints",
         [](CModelDatabaseFullDiskTest& t, CModelDatabase& d)
         {
             const int spare = AddStoredDocument(d, "spare.bin", Noise(30000, 2));
             int id = 0;
             CImportQuestions q;
             ASSERT_TRUE(d.ImportFile(t.folder.File("skull.pts"), 0, q, id));
             ASSERT_TRUE(d.DeleteItem(spare));
         },
         importFile("skull.ply"), 0, "skull"},
        {"Document", nothing, importFile("notes.txt"), 300, "notes.txt"},
        {"DocumentOverwritten",
         [](CModelDatabaseFullDiskTest& t, CModelDatabase& d)
         {
             ASSERT_NE(0, AddStoredDocument(d, "notes.txt", "short"));
             (void)t;
         },
         [](CModelDatabaseFullDiskTest& t, CModelDatabase& d, CImportQuestions& q)
         {
             q.overwriteAnswer = CImportQuestions::kOverwriteYesToAll;
             int id = 0;
             return d.ImportFile(t.folder.File("notes.txt"), 0, q, id);
         },
         2000, "notes.txt"},
        {"PointSetFileWithTitle", nothing, importFile("study.dta"), 1500, "study.dta"},
        {"PointsMergedIntoModel",
         [](CModelDatabaseFullDiskTest&, CModelDatabase& d) { ASSERT_NE(0, AddModel(d, "skull", "mesh")); },
         [](CModelDatabaseFullDiskTest& t, CModelDatabase& d, CImportQuestions& q)
         {
             q.mergeAnswer = CImportQuestions::kMerge;
             int id = 0;
             return d.ImportFile(t.folder.File("skull.pts"), 0, q, id);
         },
         500, "skull"},
    };
    Write("skull.ply", NoisyPly(70000, 1));
    Write("notes.txt", Noise(50000, 3));
    Write("skull.pts", PointsFile(300));
    Write("study.dta", kNtsys);
    for (const ImportCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(CModelDatabase::CreateNewFile("full", path));
        CFullDiskDatabase database;
        ASSERT_TRUE(database.Open(path));
        test.prepare(*this, database);
        const Bytes before = ReadRawFile(path);
        const std::string table = ItemTable(database);
        const std::string onDisk = TableOnDisk();
        database.SetLimit(FileSize() + test.spaceLeft);
        CImportQuestions questions;
        EXPECT_FALSE(test.run(*this, database, questions));
        EXPECT_TRUE(questions.failed);
        ASSERT_EQ(1u, questions.messages.size());
        EXPECT_NE(std::string::npos, questions.messages[0].find(test.what)) << questions.messages[0];
        EXPECT_NE(std::string::npos, questions.messages[0].find("not enough space on the disk"))
            << questions.messages[0];
        EXPECT_EQ(table, ItemTable(database));
        EXPECT_TRUE(before == ReadRawFile(path)) << "the file changed";
        ExpectReopensAs(onDisk);
        // The same import succeeds once there is room again.
        database.SetLimit(-1);
        CImportQuestions again;
        EXPECT_TRUE(test.run(*this, database, again));
        // A document holds no specimens, and the import says so; nothing else is said.
        const bool document = std::string(test.name).rfind("Document", 0) == 0;
        ASSERT_EQ(document ? 1u : 0u, again.messages.size());
        if (document)
            EXPECT_NE(std::string::npos, again.messages[0].find("was stored in the project as a document"));
        EXPECT_NE(table, ItemTable(database));
    }
}

// Several files: the run stops at the first that does not fit; those before it stay complete.
TEST_F(CModelDatabaseFullDiskTest, MultiFileImportStopsAtTheFirstFailure)
{
    const std::string small = NoisyPly(24, 4);
    const std::vector<std::string> files = {Write("small.ply", small), Write("big.ply", NoisyPly(90000, 5)),
                                            Write("after.txt", "after")};
    CFullDiskDatabase database;
    ASSERT_TRUE(database.Open(path));
    database.SetLimit(FileSize() + 3000);
    CImportQuestions questions;
    ImportFiles(database, files, 0, questions, "9999", CProgressManager());
    EXPECT_TRUE(questions.failed);
    ASSERT_EQ(1u, questions.messages.size());
    EXPECT_NE(std::string::npos, questions.messages[0].find("big")) << questions.messages[0];
    const int smallId = database.FindItem("small", 0, false);
    ASSERT_NE(0, smallId);
    EXPECT_EQ(small, ReadPayload(database, smallId));
    EXPECT_EQ(EmptyLandmarkStream(), ReadPayload(database, database.GetCorrespondenceItem(smallId, false)));
    EXPECT_EQ(0, database.FindItem("big", 0, false));
    EXPECT_EQ(0, database.FindItem("after", 0, false));
    database.Close();
    CModelDatabase reopened;
    std::string message;
    ASSERT_TRUE(reopened.Open(path, Toolbox::CGenericFile::kAccessReadWrite, message));
    EXPECT_EQ("", message);
    EXPECT_EQ(2u, reopened.GetItems().size());
}

// The other writers on a full disk: a store that must grow the file fails with the reason and leaves
// the file as it was; what fits in the file's room still works. Stored data always goes to new room
// (the old copy stays whole until the new one is), so without a hole to take it a store cannot be made.
TEST_F(CModelDatabaseFullDiskTest, OtherWritersLeaveTheFileWhole)
{
    struct Case
    {
        const char* name;
        std::function<bool(CModelDatabase&)> run;
        bool fits;
    };
    const Case cases[] = {
        {"LandmarksOutgrowTheirRoom",
         [](CModelDatabase& d)
         {
             Toolbox::CMemoryFile source;
             FillStream(source, Noise(5000, 7));
             return d.SetFileData(d.GetCorrespondenceItem(d.FindItem("skull", 0, false), false), source);
         },
         false},
        {"LandmarksInTheirRoom",
         [](CModelDatabase& d)
         {
             Toolbox::CMemoryFile source;
             FillStream(source, "few");
             return d.SetFileData(d.GetCorrespondenceItem(d.FindItem("skull", 0, false), false), source);
         },
         false},
        {"AddGroup",
         [](CModelDatabase& d)
         {
             int id = 0;
             return d.AddGroup("new", 0, id);
         },
         false},
        {"GroupItems",
         [](CModelDatabase& d)
         {
             int id = 0;
             return d.GroupItems({d.FindItem("skull", 0, false), d.FindItem("jaw", 0, false)}, id);
         },
         false},
        {"LandmarkChildOnDemand",
         [](CModelDatabase& d) { return d.GetCorrespondenceItem(d.FindItem("jaw", 0, false), true) != 0; },
         false},
        {"Rename",
         [](CModelDatabase& d)
         {
             d.GetItem(d.FindItem("jaw", 0, false)).SetName("mandible");
             return d.UpdateFile();
         },
         true},
        {"DeleteItem", [](CModelDatabase& d) { return d.DeleteItem(d.FindItem("jaw", 0, false)); }, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(CModelDatabase::CreateNewFile("full", path));
        CFullDiskDatabase database;
        ASSERT_TRUE(database.Open(path));
        ASSERT_NE(0, AddModel(database, "skull", "mesh"));
        int jaw = 0;
        ASSERT_TRUE(database.AddDocument("jaw", 0, 0, jaw));
        const Bytes before = ReadRawFile(path);
        const std::string table = ItemTable(database);
        const std::string onDisk = TableOnDisk();
        // Room for part of an item header: what does not fit is cut off part-way.
        database.SetLimit(FileSize() + 60);
        const bool done = test.run(database);
        EXPECT_EQ(test.fits, done) << database.GetLastError();
        if (done)
            continue;
        EXPECT_NE(std::string::npos, database.GetLastError().find("not enough space on the disk"))
            << database.GetLastError();
        EXPECT_EQ(table, ItemTable(database));
        EXPECT_TRUE(before == ReadRawFile(path)) << "the file changed";
        database.Close();
        ExpectReopensAs(onDisk);
    }
}

// A real limit of the system (the file may not grow, SIGXFSZ ignored): the write fails part-way in the
// run-time library, and what it had buffered or written must not stay in the file.
TEST_F(CModelDatabaseFullDiskTest, SystemFileSizeLimit)
{
    Write("skull.ply", NoisyPly(70000, 1));
    CModelDatabase database;
    ASSERT_TRUE(database.Open(path));
    ASSERT_NE(0, AddModel(database, "first", "mesh"));
    const Bytes before = ReadRawFile(path);
    const std::string table = ItemTable(database);
    const std::string onDisk = TableOnDisk();
    CImportQuestions questions;
    bool imported = true;
    {
        rlimit saved{};
        ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
        void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = static_cast<rlim_t>(before.size() + 20000);
        ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limited));
        int id = 0;
        imported = database.ImportFile(folder.File("skull.ply"), 0, questions, id);
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, previous);
    }
    EXPECT_FALSE(imported);
    ASSERT_EQ(1u, questions.messages.size());
    EXPECT_NE(std::string::npos, questions.messages[0].find("skull")) << questions.messages[0];
    EXPECT_NE(std::string::npos, questions.messages[0].find("largest size")) << questions.messages[0];
    EXPECT_EQ(table, ItemTable(database));
    EXPECT_TRUE(before == ReadRawFile(path)) << "the file changed";
    database.Close();
    ExpectReopensAs(onDisk);
}

// File > New on a disk that takes no more: the system's reason is said, and no file is left behind that
// would later read as a damaged project; a file that was at the path keeps its bytes.
TEST(CModelDatabaseNewFileTest, ANewProjectOnAFullDiskLeavesNothingBehind)
{
    TempFolder folder;
    const std::string path = folder.File("new.tess");
    const std::string kept = folder.File("kept.tess");
    WriteRawFile(kept, Bytes{'o', 'l', 'd'});
    std::string errors[2];
    bool created[2] = {true, true};
    {
        rlimit saved{};
        ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
        void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = 50;
        ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limited));
        created[0] = CModelDatabase::CreateNewFile("study", path, errors[0]);
        created[1] = CModelDatabase::CreateNewFile("study", kept, errors[1]);
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, previous);
    }
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_FALSE(created[i]);
        EXPECT_NE(std::string::npos, errors[i].find("could not be created")) << errors[i];
        EXPECT_NE(std::string::npos, errors[i].find(std::strerror(EFBIG))) << errors[i];
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE((Bytes{'o', 'l', 'd'}) == ReadRawFile(kept));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.File("")))
        ++files;
    EXPECT_EQ(1u, files) << "a temporary file was left behind";
    // With room again, the project is made.
    std::string error;
    ASSERT_TRUE(CModelDatabase::CreateNewFile("study", path, error)) << error;
    EXPECT_EQ(static_cast<std::uintmax_t>(CModelDatabase::kFileHeaderSize), std::filesystem::file_size(path));
}
