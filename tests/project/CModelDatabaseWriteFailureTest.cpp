// Writes that fail part-way through an operation: the operation answers false with a message, and the
// file on disk holds every item as it was before or as it is after the operation - whichever write was
// the last to succeed. A later write-back completes what the failure left dirty.

#include "ProjectSnapshot.h"
#include "ProjectTestSupport.h"

#include <filesystem>
#include <functional>

#include <signal.h>
#include <sys/resource.h>

using namespace ProjectTest;

namespace
{

// A database whose writes to the file start failing after a budget of successful writes.
class CFailingDatabase : public CModelDatabase
{
public:
    // -1: no limit.
    void SetBudget(int budget) { m_budget = budget; }

    bool WriteInt(const int* value) override { return Spend() && CModelDatabase::WriteInt(value); }
    bool WriteUInt(const unsigned* value) override { return Spend() && CModelDatabase::WriteUInt(value); }
    bool WriteCharArray(const char* values, unsigned count) override
    {
        return Spend() && CModelDatabase::WriteCharArray(values, count);
    }
    bool WriteUCharArray(const unsigned char* values, unsigned count) override
    {
        return Spend() && CModelDatabase::WriteUCharArray(values, count);
    }
    bool WriteAt(long offset, const unsigned char* bytes, std::size_t count) override
    {
        return Spend() && CModelDatabase::WriteAt(offset, bytes, count);
    }

private:
    bool Spend()
    {
        if (m_budget < 0)
            return true;
        if (m_budget == 0)
            return false;
        --m_budget;
        return true;
    }
    int m_budget = -1;
};

std::string Grown(char c, std::size_t n)
{
    std::string text;
    for (std::size_t i = 0; i < n; ++i)
        text.push_back(static_cast<char>(c + (i * 7919 % 23)));
    return text;
}

// The project every operation starts from: a group with a document and a model (with its landmark
// child), a second document, a hole of 700 bytes and a small hole.
void MakeBase(const std::string& path)
{
    ASSERT_TRUE(CModelDatabase::CreateNewFile("base", path));
    CModelDatabase database;
    ASSERT_TRUE(database.Open(path));
    int group = 0;
    ASSERT_TRUE(database.AddGroup("group", 0, group));
    ASSERT_NE(0, AddStoredDocument(database, "inner.txt", "inner text", group));
    ASSERT_NE(0, AddModel(database, "skull", "ply skull", group));
    ASSERT_NE(0, AddStoredDocument(database, "outer.bin", Grown('a', 300)));
    const int spare = AddStoredDocument(database, "spare.bin", std::string(700, 's'));
    const int tiny = AddStoredDocument(database, "tiny.bin", "t");
    ASSERT_NE(0, AddStoredDocument(database, "last.bin", "last"));
    ASSERT_TRUE(database.DeleteItem(spare));
    ASSERT_TRUE(database.DeleteItem(tiny));
}

struct Operation
{
    const char* name;
    std::function<bool(CModelDatabase&)> run;
};

int Find(CModelDatabase& database, const std::string& name)
{
    return database.FindItem(name, 0, false);
}

bool Store(CModelDatabase& database, const std::string& name, const std::string& text)
{
    Toolbox::CMemoryFile source;
    FillStream(source, text);
    return database.SetFileData(Find(database, name), source);
}

const Operation kOperations[] = {
    {"StoreInPlace", [](CModelDatabase& d) { return Store(d, "outer.bin", "smaller"); }},
    {"StoreMovedIntoHole", [](CModelDatabase& d) { return Store(d, "inner.txt", Grown('i', 150)); }},
    {"StoreMovedToTheEnd", [](CModelDatabase& d) { return Store(d, "outer.bin", Grown('o', 3000)); }},
    {"AddDocument",
     [](CModelDatabase& d)
     {
         int id = 0;
         return d.AddDocument("new.txt", 0, 2000, id);
     }},
    {"AddGroupInSplitHole",
     [](CModelDatabase& d)
     {
         int id = 0;
         return d.AddGroup("new group", 0, id);
     }},
    {"DeleteGroupWithChildren", [](CModelDatabase& d) { return d.DeleteItem(Find(d, "group")); }},
    {"Ungroup", [](CModelDatabase& d) { return d.Ungroup(Find(d, "group")); }},
    {"GroupItems",
     [](CModelDatabase& d)
     {
         int id = 0;
         return d.GroupItems({Find(d, "outer.bin"), Find(d, "last.bin")}, id);
     }},
    {"ImportModel", [](CModelDatabase& d) { return AddModel(d, "jaw", Grown('j', 900)) != 0; }},
    {"LandmarkChildOnDemand",
     [](CModelDatabase& d)
     {
         const int model = Find(d, "skull");
         const int child = d.GetCorrespondenceItem(model, false);
         return d.DeleteItem(child) && d.GetCorrespondenceItem(model, true) != 0;
     }},
};

Snapshot SnapshotOf(const std::string& path)
{
    CModelDatabase database;
    std::string message;
    EXPECT_TRUE(database.Open(path, Toolbox::CGenericFile::kAccessRead, message));
    EXPECT_EQ("", message);
    return TakeSnapshot(database);
}

} // namespace

TEST(CModelDatabaseWriteFailureTest, EveryWriteOfEveryOperationMayFail)
{
    TempFolder folder;
    const std::string basePath = folder.File("base.tess");
    MakeBase(basePath);
    const Bytes base = ReadRawFile(basePath);
    const Snapshot before = SnapshotOf(basePath);
    const std::string path = folder.File("work.tess");
    for (const Operation& operation : kOperations)
    {
        SCOPED_TRACE(operation.name);
        WriteRawFile(path, base);
        {
            CModelDatabase database;
            ASSERT_TRUE(database.Open(path));
            ASSERT_TRUE(operation.run(database));
        }
        const Snapshot after = SnapshotOf(path);
        ASSERT_NE(before, after);
        for (int budget = 0;; ++budget)
        {
            SCOPED_TRACE("writes allowed: " + std::to_string(budget));
            for (bool retry : {false, true})
            {
                WriteRawFile(path, base);
                CFailingDatabase database;
                ASSERT_TRUE(database.Open(path));
                database.SetBudget(budget);
                const bool done = operation.run(database);
                if (done)
                    break;
                EXPECT_NE("", database.GetLastError());
                // Without a retry the file is as an interruption at this write leaves it; with one, the
                // write-back after the failure brings the headers up to date.
                database.SetBudget(-1);
                if (retry)
                {
                    EXPECT_TRUE(database.UpdateFile());
                }
                database.Close();
                CModelDatabase reopened;
                std::string message;
                ASSERT_TRUE(reopened.Open(path, Toolbox::CGenericFile::kAccessReadWrite, message));
                EXPECT_FALSE(reopened.IsReadOnly()) << message;
                std::string why;
                EXPECT_TRUE(IsBeforeOrAfter(before, after, TakeSnapshot(reopened), why)) << why;
            }
            CFailingDatabase probe;
            WriteRawFile(path, base);
            ASSERT_TRUE(probe.Open(path));
            probe.SetBudget(budget);
            if (operation.run(probe))
                break;
            ASSERT_LT(budget, 200) << "the operation never succeeds";
        }
    }
}

// A real write failure of the system: the file may not grow past its size (as on a full disk).
TEST(CModelDatabaseWriteFailureTest, FileSizeLimitFailsTheStoreAndKeepsTheOldData)
{
    TempFolder folder;
    const std::string path = folder.File("limit.tess");
    MakeBase(path);
    const Snapshot before = SnapshotOf(path);
    const auto size = static_cast<rlim_t>(ReadRawFile(path).size());
    {
        CModelDatabase database;
        ASSERT_TRUE(database.Open(path));
        rlimit saved{};
        ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
        void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = size;
        ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limited));
        Toolbox::CMemoryFile source;
        FillStream(source, Grown('x', 200000));
        const bool stored = database.SetFileData(database.FindItem("outer.bin", 0, false), source);
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, previous);
        EXPECT_FALSE(stored);
        EXPECT_NE(std::string::npos, database.GetLastError().find("failed")) << database.GetLastError();
    }
    CModelDatabase reopened;
    std::string message;
    ASSERT_TRUE(reopened.Open(path, Toolbox::CGenericFile::kAccessReadWrite, message));
    EXPECT_EQ(before, TakeSnapshot(reopened));
}

namespace
{

// A database whose process is "killed" after a budget of bytes: the write that crosses the budget puts
// its first bytes into the file, the file as it is then on disk is copied aside, and every later write
// fails (what the operation does afterwards no longer reaches a killed process's file). A write of at
// most one header reaches the system in one call, which a kill does not split: it is written whole or
// not at all; longer writes (payloads) may stop at any byte.
class CKilledDatabase : public CModelDatabase
{
public:
    CKilledDatabase(long budget, std::string copyPath) : m_budget(budget), m_copyPath(std::move(copyPath)) {}
    bool WasKilled() const { return m_killed; }

    bool WriteInt(const int* value) override
    {
        return WriteUCharArray(reinterpret_cast<const unsigned char*>(value), sizeof *value);
    }
    bool WriteUInt(const unsigned* value) override
    {
        return WriteUCharArray(reinterpret_cast<const unsigned char*>(value), sizeof *value);
    }
    bool WriteCharArray(const char* values, unsigned count) override
    {
        return WriteUCharArray(reinterpret_cast<const unsigned char*>(values), count);
    }
    bool WriteAt(long offset, const unsigned char* bytes, std::size_t count) override
    {
        if (m_killed)
            return false;
        if (static_cast<long>(count) <= m_budget)
        {
            m_budget -= static_cast<long>(count);
            return CModelDatabase::WriteAt(offset, bytes, count);
        }
        if (m_budget > 0 && count > static_cast<std::size_t>(kItemHeaderSize))
            CModelDatabase::WriteAt(offset, bytes, static_cast<std::size_t>(m_budget));
        Kill();
        return false;
    }
    bool WriteUCharArray(const unsigned char* values, unsigned count) override
    {
        if (m_killed)
            return false;
        if (static_cast<long>(count) <= m_budget)
        {
            m_budget -= count;
            return CModelDatabase::WriteUCharArray(values, count);
        }
        if (m_budget > 0 && count > static_cast<unsigned>(kItemHeaderSize))
            CModelDatabase::WriteUCharArray(values, static_cast<unsigned>(m_budget));
        Kill();
        return false;
    }

private:
    void Kill()
    {
        Flush();
        std::filesystem::copy_file(GetPath(), m_copyPath, std::filesystem::copy_options::overwrite_existing);
        m_killed = true;
    }

    long m_budget;
    std::string m_copyPath;
    bool m_killed = false;
};

std::string Incompressible(std::size_t n, unsigned seed)
{
    std::string text;
    for (std::size_t i = 0; i < n; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        text.push_back(static_cast<char>(seed >> 24));
    }
    return text;
}

} // namespace

// A landmark record stored again into the room it fits is cut after every few bytes, as a kill in the
// middle of its writes leaves it: the project then opens for update with the old record or the new one,
// both readable, and every other item as it was.
TEST(CModelDatabaseWriteFailureTest, LandmarkStoreCutAtAnyByteKeepsARecord)
{
    TempFolder folder;
    const std::string basePath = folder.File("base.tess");
    ASSERT_TRUE(CModelDatabase::CreateNewFile("base", basePath));
    int landmarks = 0;
    {
        CModelDatabase database;
        ASSERT_TRUE(database.Open(basePath));
        const int model = AddModel(database, "skull", "ply skull", 0, Incompressible(1200, 1));
        ASSERT_NE(0, model);
        landmarks = database.GetCorrespondenceItem(model, false);
        ASSERT_NE(0, landmarks);
        // The room is twice the record: the new one below fits it.
        Toolbox::CMemoryFile grown;
        FillStream(grown, Incompressible(1400, 2));
        ASSERT_TRUE(database.SetFileData(landmarks, grown));
        ASSERT_NE(0, AddStoredDocument(database, "after.txt", "after"));
    }
    const Bytes base = ReadRawFile(basePath);
    const Snapshot before = SnapshotOf(basePath);
    const std::string newRecord = Incompressible(1000, 3);
    const std::string path = folder.File("work.tess");
    const std::string killedPath = folder.File("killed.tess");
    auto store = [&](CModelDatabase& database)
    {
        Toolbox::CMemoryFile source;
        FillStream(source, newRecord);
        return database.SetFileData(landmarks, source);
    };
    WriteRawFile(path, base);
    {
        CModelDatabase database;
        ASSERT_TRUE(database.Open(path));
        ASSERT_TRUE(store(database));
    }
    const Snapshot after = SnapshotOf(path);
    ASSERT_NE(before.at(landmarks), after.at(landmarks));
    int cuts = 0;
    for (long budget = 0;; budget += 5)
    {
        SCOPED_TRACE("bytes written before the kill: " + std::to_string(budget));
        WriteRawFile(path, base);
        bool done = false;
        {
            CKilledDatabase database(budget, killedPath);
            ASSERT_TRUE(database.Open(path));
            done = store(database) && !database.WasKilled();
        }
        if (done)
            break;
        ++cuts;
        CModelDatabase reopened;
        std::string message;
        ASSERT_TRUE(reopened.Open(killedPath, Toolbox::CGenericFile::kAccessReadWrite, message));
        EXPECT_FALSE(reopened.IsReadOnly()) << message;
        const Snapshot actual = TakeSnapshot(reopened);
        std::string why;
        EXPECT_TRUE(IsBeforeOrAfter(before, after, actual, why)) << why;
        ASSERT_TRUE(actual.count(landmarks)) << "the landmark record is lost";
        ASSERT_LT(budget, 100000) << "the store never ends";
    }
    EXPECT_GT(cuts, 300);
}

// A delete of many items whose writes fail somewhere in a later batch (the first batch holds 8 MiB of
// freed room): it stops there, says how many of the listed items it deleted, and the list it leaves is
// what the file holds once reopened - the items of the failed batch and after it whole, none of them
// swallowed by a hole grown over them, and the earlier ones deleted.
TEST(CModelDatabaseWriteFailureTest, ADeleteStopsAtTheFailedBatchWithListAndFileAlike)
{
    TempFolder folder;
    const std::string basePath = folder.File("base.tess");
    ASSERT_TRUE(CModelDatabase::CreateNewFile("base", basePath));
    std::vector<int> ids;
    {
        CModelDatabase database;
        ASSERT_TRUE(database.Open(basePath));
        for (unsigned i = 0; i < 12; ++i)
        {
            ids.push_back(AddStoredDocument(database, "big" + std::to_string(i) + ".bin",
                                            Incompressible(1 << 20, i + 1)));
            ASSERT_NE(0, ids.back());
        }
        ASSERT_NE(0, AddStoredDocument(database, "kept.txt", "kept"));
    }
    const Bytes base = ReadRawFile(basePath);
    const std::string path = folder.File("work.tess");
    const auto itemsNamed = [](const Snapshot& snapshot)
    {
        std::vector<std::string> names;
        for (const auto& [id, state] : snapshot)
            names.push_back(state.name);
        return names;
    };
    bool laterBatchFailed = false;
    for (int budget = 0;; ++budget)
    {
        SCOPED_TRACE("writes allowed: " + std::to_string(budget));
        WriteRawFile(path, base);
        Snapshot inMemory;
        {
            CFailingDatabase database;
            ASSERT_TRUE(database.Open(path));
            database.SetBudget(budget);
            int done = -1;
            const bool written = database.DeleteItems(ids, {}, done);
            database.SetBudget(-1);
            inMemory = TakeSnapshot(database);
            if (written)
            {
                EXPECT_EQ(12, done);
                break;
            }
            EXPECT_NE("", database.GetLastError());
            // Whole batches or nothing: the items listed before done are gone, the others stay (all gone
            // when only the write-back of the headers after the delete failed).
            ASSERT_TRUE(done == 0 || done == 8 || done == 12) << done;
            laterBatchFailed = laterBatchFailed || done == 8;
            for (int i = 0; i < 12; ++i)
                EXPECT_EQ(i >= done, inMemory.count(ids[static_cast<std::size_t>(i)]) == 1) << i;
            // No write-back after the failure: the file must already hold what the list holds.
        }
        CModelDatabase reopened;
        std::string message;
        ASSERT_TRUE(reopened.Open(path, Toolbox::CGenericFile::kAccessReadWrite, message));
        EXPECT_FALSE(reopened.IsReadOnly()) << message;
        const Snapshot onDisk = TakeSnapshot(reopened);
        EXPECT_EQ(itemsNamed(inMemory), itemsNamed(onDisk));
        EXPECT_TRUE(inMemory == onDisk);
        ASSERT_LT(budget, 400) << "the delete never succeeds";
    }
    EXPECT_TRUE(laterBatchFailed);
}
