// libFuzzer target for the project database: the input is written to a file and opened as a project.
// Read-only, every item's payload is read and the tree is walked; nothing may crash, hang or allocate
// beyond the file's size. When the file opens for update without a complaint, a few changes are made
// (a group, a stored payload, a deletion) and the file must then open again without a complaint, with
// the stored payload intact.

#include "project/CModelDatabase.h"

#include "toolbox/CMemoryFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{

#define FUZZ_CHECK(condition)                                                                                \
    do                                                                                                       \
    {                                                                                                        \
        if (!(condition))                                                                                    \
            std::abort();                                                                                    \
    } while (0)

std::string TemporaryPath()
{
    static const std::string path = "/tmp/fuzz-project-" + std::to_string(::getpid()) + ".tess";
    return path;
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    if (size > 0)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
}

// Reads every payload and walks the tree from every item.
void ReadEverything(CModelDatabase& database)
{
    std::vector<int> ids;
    for (const auto& item : database.GetItems())
        ids.push_back(item->GetId());
    for (int id : ids)
    {
        Toolbox::CMemoryFile data;
        database.GetFileData(id, data);
        std::vector<int> below;
        database.GetDescendants(id, below);
        FUZZ_CHECK(below.size() <= ids.size());
        database.FindEnclosingGroup(id);
        database.FindLowResModel(id);
        database.GetCorrespondenceItem(id, false);
        database.IsHiddenItem(id);
    }
    std::vector<int> all;
    database.GetDescendants(0, all);
    FUZZ_CHECK(all.size() <= ids.size());
}

int FirstFileItem(const CModelDatabase& database)
{
    for (const auto& item : database.GetItems())
    {
        if (item->GetType() == CModelDatabase::kTypeDocument || item->GetType() == CModelDatabase::kTypeModel)
            return item->GetId();
    }
    return 0;
}

void ChangeAndReopen(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    CModelDatabase database;
    std::string message;
    if (!database.Open(path, Toolbox::CGenericFile::kAccessReadWrite, message) || database.IsReadOnly())
        return;
    // A project whose largest id is taken can make no new item (and move none).
    const bool idsLeft = database.GetHighestId() < 0x7FFFFFFF;
    int group = 0;
    FUZZ_CHECK(database.AddGroup("fuzz", 0, group) == idsLeft);
    int target = idsLeft ? FirstFileItem(database) : 0;
    const std::string stored(reinterpret_cast<const char*>(data), size < 300 ? size : 300);
    if (target != 0)
    {
        Toolbox::CMemoryFile source;
        source.Assign(stored.data(), stored.size());
        source.Seek(0, Toolbox::CGenericFile::kSeekEnd);
        // Moving a payload leaves a hole that needs an id of its own: when the fuzz group took the largest
        // id, the store fails cleanly and the item keeps what it had.
        if (!database.SetFileData(target, source))
        {
            FUZZ_CHECK(database.GetHighestId() == 0x7FFFFFFF);
            target = 0;
        }
    }
    // A top-level item that holds neither the new group nor the stored item is deleted.
    for (int id : database.GetChildren(0))
    {
        std::vector<int> below;
        database.GetDescendants(id, below);
        const bool holdsTarget = std::find(below.begin(), below.end(), target) != below.end();
        if (id != group && id != target && !holdsTarget)
        {
            FUZZ_CHECK(database.DeleteItem(id));
            break;
        }
    }
    database.Close();
    CModelDatabase reopened;
    FUZZ_CHECK(reopened.Open(path, Toolbox::CGenericFile::kAccessRead, message));
    FUZZ_CHECK(message.empty());
    FUZZ_CHECK(!idsLeft || reopened.GetItem(group).GetType() == CModelDatabase::kTypeGroup);
    if (target != 0)
    {
        Toolbox::CMemoryFile back;
        FUZZ_CHECK(reopened.GetFileData(target, back));
        FUZZ_CHECK(back.GetSize() == stored.size());
        FUZZ_CHECK(stored.empty() ||
                   std::string(reinterpret_cast<const char*>(back.GetBuffer()), back.GetSize()) == stored);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = TemporaryPath();
    WriteFile(path, data, size);
    {
        CModelDatabase database;
        std::string message;
        if (database.Open(path, Toolbox::CGenericFile::kAccessRead, message))
        {
            FUZZ_CHECK(database.IsReadOnly());
            ReadEverything(database);
        }
        else
            FUZZ_CHECK(!message.empty());
    }
    ChangeAndReopen(path, data, size);
    std::remove(path.c_str());
    return 0;
}
