#include "project/CBlobInDatabase.h"

#include "project/CModelDatabase.h"

#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/EqualNoCase.h"

#include <climits>
#include <cstring>

namespace CMeshBlend
{

namespace
{
std::string MeshName(int item)
{
    return "mesh " + std::to_string(item);
}

// The step record's points, read completely before anything is handed out.
bool ReadInfoPoints(Toolbox::CMemoryFile& file, int version, CSimplePointSet& points)
{
    unsigned n = 0;
    if (!file.ReadUInt(&n))
        return false;
    const unsigned flags = version >= 258 ? 2 : version >= 257 ? 1 : 0;
    const long left = file.GetRemaining();
    if (left < 0 || std::uint64_t(n) * (12 + flags) > std::uint64_t(left) || n > INT_MAX)
        return false;
    points.Reserve(int(n));
    for (unsigned i = 0; i < n; ++i)
    {
        unsigned char missing = 0;
        unsigned char second = 0;
        float xyz[3];
        if ((flags >= 1 && !file.ReadUChar(&missing)) || (flags >= 2 && !file.ReadUChar(&second)) ||
            !file.ReadFloatArray(xyz, 3))
            return false;
        points.AddPoint(Toolbox::CPoint<float>(xyz[0], xyz[1], xyz[2]), missing != 0, second);
    }
    return true;
}
} // namespace

std::unique_ptr<CBlobInDatabase> CBlobInDatabase::Create(int group, CModelDatabase* database)
{
    return std::unique_ptr<CBlobInDatabase>(new CBlobInDatabase(group, database));
}

CBlobInDatabase::CBlobInDatabase(int group, CModelDatabase* database) : m_group(group), m_database(database)
{
}

std::unique_ptr<CBlobInterface> CBlobInDatabase::Clone() const
{
    return std::unique_ptr<CBlobInterface>(new CBlobInDatabase(*this));
}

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
    const int info = FindChild(m_group, "b.info");
    Toolbox::CMemoryFile file;
    file.SetLittleEndian(m_database ? m_database->IsLittleEndian() : true);
    int steps = 0;
    int items = 0;
    if (info != 0 && m_database->GetFileData(info, file) && file.ReadInt(&steps) && file.ReadInt(&items) &&
        steps >= 0 && items >= 0)
    {
        m_steps = steps;
        m_items = items;
        m_valid = true;
    }
    return true;
}

bool CBlobInDatabase::Store(int parent, const std::string& name, Toolbox::CMemoryFile& file, int& id)
{
    id = 0;
    const unsigned size = unsigned(file.Tell());
    return m_database->AddDocument(name, parent, size + 20, id) && m_database->SetFileData(id, file);
}

bool CBlobInDatabase::Create(int steps, int items, MissingList& missing, bool)
{
    m_opened = 0;
    missing.clear();
    if (!m_database || m_group == 0 || steps < 0 || items < 0)
        return false;
    bool ok = true;
    for (const auto& child : m_database->GetChildrenLocked(m_group))
        ok = m_database->DeleteItem(child.id) && ok;
    for (int s = 0; s < steps; ++s)
    {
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
    m_valid = file.WriteInt(&steps) && file.WriteInt(&items) && Store(m_group, "b.info", file, id);
    return ok && m_valid;
}

bool CBlobInDatabase::Close()
{
    m_valid = false;
    m_steps = 0;
    m_items = 0;
    return true;
}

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
    std::vector<CMesh*> pointers;
    for (int j = 0; j < m_items; ++j)
    {
        float ignored = 1.0f;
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
    const int old = FindChild(stepGroup, MeshName(item));
    Toolbox::CMemoryFile file;
    file.SetLittleEndian(m_database->IsLittleEndian());
    std::string error;
    int id = 0;
    if (!file.WriteFloat(&weight) || !CPlyFile::Write(file, mesh, false, CProgressManager(), error) ||
        !Store(stepGroup, MeshName(item), file, id))
    {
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
    const int old = FindChild(stepGroup, ".info");
    Toolbox::CMemoryFile file;
    file.SetLittleEndian(m_database->IsLittleEndian());
    const int version = kInfoVersion;
    const unsigned n = unsigned(points.GetCount());
    bool ok = file.WriteInt(&version) && file.WriteFloat(&value) && file.WriteIntArray(integers.data(), 4) &&
              file.WriteFloatArray(vector.data(), 3) && file.WriteUInt(&n);
    for (int i = 0; ok && i < int(n); ++i)
    {
        const unsigned char missing = points.IsMissing(i) ? 1 : 0;
        const unsigned char second = points.GetFlag(i);
        const Toolbox::CPoint<float>& p = *points.GetPoint(i);
        const float xyz[3] = {p.x, p.y, p.z};
        ok = file.WriteUChar(&missing) && file.WriteUChar(&second) && file.WriteFloatArray(xyz, 3);
    }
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
    int version = 0;
    if (info == 0 || !m_database->GetFileData(info, file) || !file.ReadInt(&version))
        return false;
    float readValue = 0;
    if (version == 257 || version == 258)
    {
        if (!file.ReadFloat(&readValue))
            return false;
    }
    else
    {
        // The oldest records start with the value itself.
        std::memcpy(&readValue, &version, sizeof readValue);
        version = 256;
    }
    std::array<int, 4> readIntegers{};
    std::array<float, 3> readVector{};
    CSimplePointSet readPoints;
    if (!file.ReadIntArray(readIntegers.data(), 4) || !file.ReadFloatArray(readVector.data(), 3) ||
        !ReadInfoPoints(file, version, readPoints))
        return false;
    points = readPoints;
    vector = readVector;
    value = readValue;
    integers = readIntegers;
    return true;
}

} // namespace CMeshBlend
