/*
 * Keeps a mesh's colour sets after the first in a child document of the model and merges them back
 * into a mesh. Encode and Decode convert between the sets and the payload, while ReadColorSets and
 * WriteColorSets find the child by its extension and pass the payload through a CMemoryFile. Both
 * go by one rule: a stored set fits only when its colour count equals the mesh's vertex count.
 * Reading skips the sets that do not fit, and writing carries them over from the old payload.
 */
#include "project/MeshColorSets.h"

#include "project/CModelDatabase.h"
#include "project/CModelDatabaseItems.h"
#include "toolbox/CMemoryFile.h"

#include <algorithm>
#include <vector>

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
    // Three bytes per colour: with 10 bytes left, a count of 3 (9 bytes) passes and 4 (12 bytes)
    // is refused before anything is allocated. The product is taken in 64 bits because a large
    // count times 3 would overflow an int.
    if (count < 0 || remaining < 0 || static_cast<long long>(count) * 3 > remaining)
        return false;
    set.colors.resize(static_cast<std::size_t>(count));
    // An empty vector has no front(), so a set without colours must return before the read.
    return count == 0 || stream.ReadUCharArray(set.colors.front().data(), static_cast<unsigned>(count) * 3);
}
bool EncodeSet(const CNamedColorSet& set, Toolbox::CGenericFile& stream)
{
    const int colors = static_cast<int>(set.colors.size());
    if (!stream.WriteString(set.name) || !stream.WriteInt(&colors))
        return false;
    return colors == 0 || stream.WriteUCharArray(set.colors.front().data(), static_cast<unsigned>(colors) * 3);
}

// The sets of the stored payload that ReadColorSets leaves out of a mesh of vertexCount vertices (their
// colour count differs); none when there is no payload or it cannot be read.
std::vector<CNamedColorSet> StoredSetsThatDoNotFit(int item, CModelDatabase& database, int vertexCount)
{
    Toolbox::CMemoryFile payload;
    std::vector<CNamedColorSet> stored;
    if (item == 0 || !database.GetFileData(item, payload) || !Decode(payload, stored))
        return {};
    std::erase_if(stored, [vertexCount](const CNamedColorSet& set)
                  { return static_cast<int>(set.colors.size()) == vertexCount; });
    return stored;
}

} // namespace

bool Decode(Toolbox::CGenericFile& stream, std::vector<CNamedColorSet>& sets)
{
    int count = 0;
    if (!stream.ReadInt(&count))
        return false;
    const long remaining = stream.GetRemaining();
    // With 20 bytes left, 2 sets (at least 16 bytes) pass and 3 (24 bytes) are refused.
    if (count < 0 || remaining < 0 || static_cast<long long>(count) * kMinSetBytes > remaining)
        return false;
    // Decoding goes into a local vector, so a set that fails halfway leaves the caller's sets
    // untouched.
    std::vector<CNamedColorSet> decoded(static_cast<std::size_t>(count));
    for (CNamedColorSet& set : decoded)
        if (!DecodeSet(stream, set))
            return false;
    sets = std::move(decoded);
    return true;
}

bool Encode(const CMesh& mesh, Toolbox::CGenericFile& stream)
{
    return Encode(mesh, {}, stream);
}

bool Encode(const CMesh& mesh, const std::vector<CNamedColorSet>& more, Toolbox::CGenericFile& stream)
{
    // A mesh without colour sets would give -1, hence the clamp to 0. A mesh with 3 sets and one
    // in more gives 2 + 1 = 3.
    const int count = std::max(mesh.GetColorSetCount() - 1, 0) + static_cast<int>(more.size());
    if (!stream.WriteInt(&count))
        return false;
    std::vector<CNamedColorSet> sets(static_cast<std::size_t>(std::max(mesh.GetColorSetCount() - 1, 0)));
    // Index k + 1 skips the mesh's first set.
    for (std::size_t k = 0; k < sets.size(); ++k)
        mesh.GetColorSet(static_cast<int>(k) + 1, sets[k].colors, sets[k].name);
    for (const CNamedColorSet& set : sets)
        if (!EncodeSet(set, stream))
            return false;
    for (const CNamedColorSet& set : more)
        if (!EncodeSet(set, stream))
            return false;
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
    // Without this placeholder the first stored set would land at index 0, and the next Encode,
    // which starts at index 1, would leave it out.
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
    // Both are read before SetColorSets replaces the sets, so that they can be put back
    // afterwards.
    const int current = mesh.GetCurrentColorSet();
    const bool colored = mesh.IsColored();
    if (!mesh.SetColorSets(sets, names))
        return false;
    // An uncoloured mesh becomes coloured once a second set is present; with one set it keeps its
    // former state.
    mesh.SetColored(colored || mesh.GetColorSetCount() > 1);
    mesh.SetCurrentColorSet(current);
    return true;
}

bool WriteColorSets(int modelId, CModelDatabase& database, const CMesh& mesh)
{
    // Looked up before the new child is added, because afterwards two children would share the
    // extension.
    const int old = database.FindChildByExtension(modelId, kExtension);
    // Sets that no longer fit the mesh (its model was imported again with another vertex count) were
    // never loaded into it: they are kept, after the mesh's own, for a mesh that they fit.
    Toolbox::CMemoryFile payload;
    if (!Encode(mesh, StoredSetsThatDoNotFit(old, database, mesh.GetVertexCount()), payload))
        return false;
    int id = 0;
    if (!database.AddDocument(kExtension, modelId, 0, id))
        return false;
    database.GetItem(id).SetName(kItemName);
    // On failure only the new, unfilled child is removed; the old one has not been touched yet.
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
