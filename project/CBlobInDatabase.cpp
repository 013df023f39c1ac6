/*
 * Keeps a blob as documents below one group of the model database and finds them again by name.
 * Reads and writes of a step look up its group first and the document in it next, with 0 meaning
 * not found at either stage; the contents pass through a memory file set to the database's byte
 * order. The counts come from Open or Create, so one of them has to run before a whole step is
 * merged. A document is replaced by storing the new one and then deleting the old one by its id.
 */
#include "project/CBlobInDatabase.h"

#include "project/BlobStepRecord.h"
#include "project/CModelDatabase.h"

#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/EqualNoCase.h"

namespace CMeshBlend
{

namespace
{
std::string MeshName(int item)
{
    return "mesh " + std::to_string(item);
}

} // namespace

std::unique_ptr<CBlobInDatabase> CBlobInDatabase::Create(int group, CModelDatabase* database)
{
    return std::unique_ptr<CBlobInDatabase>(new CBlobInDatabase(group, database));
}

CBlobInDatabase::CBlobInDatabase(int group, CModelDatabase* database) : m_group(group), m_database(database)
{
}

// The copy takes over the counts and the marks and shares the database pointer; the stored
// contents are not duplicated.
std::unique_ptr<CBlobInterface> CBlobInDatabase::Clone() const
{
    return std::unique_ptr<CBlobInterface>(new CBlobInDatabase(*this));
}

// Returns the first child whose name matches without regard to case. Parent 0 gives 0, so the
// result of a failed step lookup can be passed straight in.
int CBlobInDatabase::FindChild(int parent, const std::string& name) const
{
    if (!m_database || parent == 0)
        return 0;
    for (const auto& child : m_database->GetChildrenLocked(parent))
    {
        if (EqualNoCase(child.name, name))
            return child.id;
    }
    return 0;
}

int CBlobInDatabase::FindStep(int step) const
{
    return step < 0 ? 0 : FindChild(m_group, std::to_string(step));
}

bool CBlobInDatabase::Open()
{
    m_opened = 1;
    m_valid = false;
    const int info = FindChild(m_group, kCountsName);
    Toolbox::CMemoryFile file;
    file.SetLittleEndian(m_database ? m_database->IsLittleEndian() : true);
    // Without a database info is 0, and the test stops before the pointer is used. If the counts
    // cannot be read, m_steps and m_items keep their earlier values.
    m_valid = info != 0 && m_database->GetFileData(info, file) && ReadBlobCounts(file, m_steps, m_items);
    return true;
}

bool CBlobInDatabase::Store(int parent, const std::string& name, Toolbox::CMemoryFile& file, int& id)
{
    // Cleared first, because the callers delete the document when a failed call leaves an id other
    // than 0.
    id = 0;
    // The size is the current position, so the file has to be passed in right after writing, still
    // positioned at its end.
    const unsigned size = unsigned(file.Tell());
    return m_database->AddDocument(name, parent, size + 20, id) && m_database->SetFileData(id, file);
}

// The unnamed last argument has no effect: the group's children are deleted either way.
bool CBlobInDatabase::Create(int steps, int items, MissingList& missing, bool)
{
    m_opened = 0;
    missing.clear();
    if (!m_database || m_group == 0 || steps < 0 || items < 0)
        return false;
    // DeleteItem stands before ok, so the other children are still tried after a failure. AddGroup
    // below stands after ok and is no longer called once something failed.
    bool ok = true;
    for (const auto& child : m_database->GetChildrenLocked(m_group))
        ok = m_database->DeleteItem(child.id) && ok;
    for (int s = 0; s < steps; ++s)
    {
        // For 2 steps and 2 items the list is (0,0), (0,1), (1,0), (1,1).
        for (int j = 0; j < items; ++j)
            missing.emplace_back(s, j);
        int id = 0;
        ok = ok && m_database->AddGroup(std::to_string(s), m_group, id);
    }
    m_steps = steps;
    m_items = items;
    Toolbox::CMemoryFile file;
    file.SetLittleEndian(m_database->IsLittleEndian());
    int id = 0;
    // m_valid speaks for the counts document alone, while the return value also covers the
    // deletions and the step groups.
    m_valid = WriteBlobCounts(file, steps, items) && Store(m_group, kCountsName, file, id);
    return ok && m_valid;
}

bool CBlobInDatabase::Close()
{
    // Only the state in memory is reset; the stored blob stays in the database.
    m_valid = false;
    m_steps = 0;
    m_items = 0;
    return true;
}

// Needs a stepGroup other than 0, which also implies a database. The weight is read first because
// it precedes the mesh in the same document, and it may have changed even when the mesh then
// fails.
bool CBlobInDatabase::ReadItemMesh(int stepGroup, int item, CMesh& mesh, float& weight) const
{
    const int id = FindChild(stepGroup, MeshName(item));
    Toolbox::CMemoryFile file;
    file.SetLittleEndian(m_database->IsLittleEndian());
    if (id == 0 || !m_database->GetFileData(id, file) || !file.ReadFloat(&weight))
        return false;
    std::string error;
    return CPlyFile::Read(file, mesh, false, CProgressManager(), error);
}

bool CBlobInDatabase::ReadMesh(int step, int item, CMesh& mesh, float& weight)
{
    weight = 1.0f;
    const int stepGroup = FindStep(step);
    if (stepGroup == 0 || item < -1)
        return false;
    if (item >= 0)
    {
        // Reads into a mesh of its own, with the update flags enabled in the target, so a failure
        // leaves the caller's mesh as it was.
        CMesh read(mesh.GetEnabledUpdateFlags() & CMesh::kUpdateAll);
        float stored = 1.0f;
        if (!ReadItemMesh(stepGroup, item, read, stored))
            return false;
        mesh = read;
        weight = stored;
        return true;
    }
    // The whole step: every item's mesh, merged in item order.
    std::vector<CMesh> parts(std::size_t(std::max(m_items, 0)));
    // These point into parts, which is sized beforehand and must not grow while they are in use.
    std::vector<CMesh*> pointers;
    for (int j = 0; j < m_items; ++j)
    {
        float ignored = 1.0f;
        // One missing or unreadable item fails the whole step.
        if (!ReadItemMesh(stepGroup, j, parts[std::size_t(j)], ignored))
            return false;
        pointers.push_back(&parts[std::size_t(j)]);
    }
    return mesh.Merge(pointers);
}

bool CBlobInDatabase::WriteMesh(int step, int item, const CMesh& mesh, float weight)
{
    const int stepGroup = FindStep(step);
    if (stepGroup == 0 || item < 0)
        return false;
    // Looked up before storing, because afterwards two documents carry this name and a search
    // could find either.
    const int old = FindChild(stepGroup, MeshName(item));
    Toolbox::CMemoryFile file;
    file.SetLittleEndian(m_database->IsLittleEndian());
    std::string error;
    int id = 0;
    if (!file.WriteFloat(&weight) || !CPlyFile::Write(file, mesh, false, CProgressManager(), error) ||
        !Store(stepGroup, MeshName(item), file, id))
    {
        // Removes the half-stored document, so the old one remains the only one of its name.
        if (id != 0)
            m_database->DeleteItem(id);
        return false;
    }
    return old == 0 || m_database->DeleteItem(old);
}

bool CBlobInDatabase::WriteInfo(int step, const CSimplePointSet& points, const std::array<float, 3>& vector,
                                float value, const std::array<int, 4>& integers)
{
    const int stepGroup = FindStep(step);
    if (stepGroup == 0)
        return false;
    // Same order as in WriteMesh: find the old record, store the new one, then delete the old.
    const int old = FindChild(stepGroup, ".info");
    Toolbox::CMemoryFile file;
    file.SetLittleEndian(m_database->IsLittleEndian());
    const bool ok = WriteBlobStepRecord(file, points, vector, value, integers);
    int id = 0;
    if (!ok || !Store(stepGroup, ".info", file, id))
    {
        if (id != 0)
            m_database->DeleteItem(id);
        return false;
    }
    return old == 0 || m_database->DeleteItem(old);
}

bool CBlobInDatabase::ReadInfo(int step, CSimplePointSet& points, std::array<float, 3>& vector, float& value,
                               std::array<int, 4>& integers)
{
    const int stepGroup = FindStep(step);
    const int info = FindChild(stepGroup, ".info");
    Toolbox::CMemoryFile file;
    file.SetLittleEndian(m_database ? m_database->IsLittleEndian() : true);
    // A missing step gives group 0 and so info 0, which ends the test before the database is used.
    return info != 0 && m_database->GetFileData(info, file) &&
           ReadBlobStepRecord(file, points, vector, value, integers);
}

} // namespace CMeshBlend
