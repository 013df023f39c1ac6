#include "project/MeshColorSets.h"

#include "project/CModelDatabase.h"
#include "project/CModelDatabaseItems.h"
#include "toolbox/CMemoryFile.h"

namespace MeshColorSets
{
namespace
{
constexpr const char* kExtension = ".color";
constexpr const char* kItemName = "MeshColors";
// Smallest stored set: name length and colour count.
constexpr long kMinSetBytes = 8;

bool DecodeSet(Toolbox::CGenericFile& stream, CNamedColorSet& set)
{
    int count = 0;
    if (!stream.ReadString(set.name) || !stream.ReadInt(&count))
        return false;
    const long remaining = stream.GetRemaining();
    if (count < 0 || remaining < 0 || static_cast<long long>(count) * 3 > remaining)
        return false;
    set.colors.resize(static_cast<std::size_t>(count));
    return count == 0 || stream.ReadUCharArray(set.colors.front().data(), static_cast<unsigned>(count) * 3);
}
} // namespace

bool Decode(Toolbox::CGenericFile& stream, std::vector<CNamedColorSet>& sets)
{
    int count = 0;
    if (!stream.ReadInt(&count))
        return false;
    const long remaining = stream.GetRemaining();
    if (count < 0 || remaining < 0 || static_cast<long long>(count) * kMinSetBytes > remaining)
        return false;
    std::vector<CNamedColorSet> decoded(static_cast<std::size_t>(count));
    for (CNamedColorSet& set : decoded)
        if (!DecodeSet(stream, set))
            return false;
    sets = std::move(decoded);
    return true;
}

bool Encode(const CMesh& mesh, Toolbox::CGenericFile& stream)
{
    const int count = std::max(mesh.GetColorSetCount() - 1, 0);
    if (!stream.WriteInt(&count))
        return false;
    for (int k = 1; k < mesh.GetColorSetCount(); ++k)
    {
        CMesh::ColorSet set;
        std::string name;
        mesh.GetColorSet(k, set, name);
        const int colors = static_cast<int>(set.size());
        if (!stream.WriteString(name) || !stream.WriteInt(&colors))
            return false;
        if (colors > 0 && !stream.WriteUCharArray(set.front().data(), static_cast<unsigned>(colors) * 3))
            return false;
    }
    return true;
}

bool ReadColorSets(int modelId, CModelDatabase& database, CMesh& mesh)
{
    const int item = database.FindChildByExtension(modelId, kExtension);
    Toolbox::CMemoryFile payload;
    std::vector<CNamedColorSet> stored;
    if (item == 0 || !database.GetFileData(item, payload) || !Decode(payload, stored))
        return false;
    std::vector<CMesh::ColorSet> sets;
    std::vector<std::string> names;
    for (int k = 0; k < mesh.GetColorSetCount(); ++k)
    {
        sets.emplace_back();
        names.emplace_back();
        mesh.GetColorSet(k, sets.back(), names.back());
    }
    if (sets.empty())
    {
        sets.emplace_back(static_cast<std::size_t>(mesh.GetVertexCount()), CMesh::Color{255, 255, 255});
        names.emplace_back("default");
    }
    for (CNamedColorSet& set : stored)
    {
        if (static_cast<int>(set.colors.size()) != mesh.GetVertexCount())
            continue;
        sets.push_back(std::move(set.colors));
        names.push_back(std::move(set.name));
    }
    const int current = mesh.GetCurrentColorSet();
    const bool colored = mesh.IsColored();
    if (!mesh.SetColorSets(sets, names))
        return false;
    mesh.SetColored(colored || mesh.GetColorSetCount() > 1);
    mesh.SetCurrentColorSet(current);
    return true;
}

bool WriteColorSets(int modelId, CModelDatabase& database, const CMesh& mesh)
{
    Toolbox::CMemoryFile payload;
    if (!Encode(mesh, payload))
        return false;
    const int old = database.FindChildByExtension(modelId, kExtension);
    int id = 0;
    if (!database.AddDocument(kExtension, modelId, 0, id))
        return false;
    database.GetItem(id).SetName(kItemName);
    if (!database.SetFileData(id, payload))
    {
        database.DeleteItem(id);
        return false;
    }
    if (old != 0)
        database.DeleteItem(old);
    return database.UpdateFile();
}
} // namespace MeshColorSets
