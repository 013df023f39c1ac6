// The names specimens had before they were renamed: kept in a hidden document under the specimen, and
// found for the specimens of a point-set file that name no specimen of the project.

#include "project/CModelDatabase.h"

#include "project/CDatabaseLock.h"
#include "project/CSpecimenSet.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/FileTitleKey.h"
#include "landmarks/SameFileTitle.h"

#include "toolbox/CMemoryFile.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace
{

constexpr const char* kFormerNamesFile = ".names";

bool IsSpecimen(int type)
{
    return type == CModelDatabase::kTypeModel || type == CModelDatabase::kTypePoints;
}

// The names of the stored text, one a line (empty lines and a carriage return before a line end dropped).
std::vector<std::string> SplitLines(const Toolbox::CMemoryFile& stored)
{
    const std::string text(reinterpret_cast<const char*>(stored.GetBuffer()), stored.GetSize());
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < text.size())
    {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            names.push_back(std::move(line));
        start = end + 1;
    }
    return names;
}

// Adds name to names unless it is there already or names the same specimen as now (by file title).
void AddName(std::vector<std::string>& names, const std::string& name, const std::string& now)
{
    if (name.empty() || SameFileTitle(name, now))
        return;
    if (std::none_of(names.begin(), names.end(),
                     [&](const std::string& known) { return SameFileTitle(known, name); }))
        names.push_back(name);
}

} // namespace

std::vector<std::string> CModelDatabase::GetFormerNames(int id)
{
    if (GetAccess() == kAccessClosed)
        return {};
    CDatabaseLock lock(*this, "CModelDatabase::GetFormerNames");
    return GetFormerNamesUnlocked(id);
}

std::vector<std::string> CModelDatabase::GetFormerNamesUnlocked(int id)
{
    const CDataItem& item = GetItem(id);
    if (item.GetId() == 0 || !IsSpecimen(item.GetType()))
        return {};
    const std::string& now = item.GetName();
    std::vector<std::string> names;
    Toolbox::CMemoryFile stored;
    if (const int kept = FindChildByExtension(id, kFormerNamesFile);
        kept != 0 && GetFileDataUnlocked(kept, stored))
        for (const std::string& name : SplitLines(stored))
            AddName(names, name, now);
    // A specimen renamed after it was paired, by a version that kept no former names: all its pairing
    // records carry the name it had as their own (name A); one under its present name shows it was paired
    // since, under that name.
    const int child = FindChildByExtension(id, ".corr");
    Toolbox::CMemoryFile landmarks;
    CLandmarkData data;
    bool newerVersion = false;
    if (child == 0 || !GetFileDataUnlocked(child, landmarks) || !data.Read(landmarks, newerVersion))
        return names;
    std::string former;
    for (int c = 0; c < data.GetNumberOfCorrespondences(); ++c)
    {
        const std::string& own = data.GetCorrespondence(c)->GetNameA();
        if (own.empty())
            continue;
        if (SameFileTitle(own, now) || (!former.empty() && !SameFileTitle(own, former)))
            return names;
        former = own;
    }
    AddName(names, former, now);
    return names;
}

bool CModelDatabase::KeepFormerNameUnlocked(int id, const std::string& newName)
{
    const CDataItem& item = GetItem(id);
    if (SameFileTitle(item.GetName(), newName))
        return true;
    std::vector<std::string> names = GetFormerNamesUnlocked(id);
    AddName(names, item.GetName(), newName);
    std::erase_if(names, [&](const std::string& name) { return SameFileTitle(name, newName); });
    std::string text;
    for (const std::string& name : names)
        text += name + "\n";
    Toolbox::CMemoryFile stream;
    stream.WriteUCharArray(reinterpret_cast<const unsigned char*>(text.data()),
                           static_cast<unsigned>(text.size()));
    if (const int kept = FindChildByExtension(id, kFormerNamesFile); kept != 0)
        return SetFileDataUnlocked(kept, stream);
    int made = 0;
    return CreateFileItem(kTypeDocument, kFormerNamesName, kFormerNamesFile, id, stream, 0, true, made);
}

bool CModelDatabase::RenameItem(int id, const std::string& name)
{
    if (!CanWrite())
        return false;
    CDatabaseLock lock(*this, "CModelDatabase::RenameItem");
    if (GetItem(id).GetId() == 0 || GetItem(id).GetType() == kTypeHole)
        return false;
    bool kept = true;
    if (IsSpecimen(GetItem(id).GetType()))
    {
        // A former name that cannot be stored leaves the project as it was; the rename itself is kept in
        // memory (a project whose file was lost is saved elsewhere with it).
        CUndoScope undo(*this, true);
        kept = KeepFormerNameUnlocked(id, name);
        if (kept)
            undo.Keep();
        else
            undo.RollBack();
    }
    GetItem(id).SetName(name);
    return UpdateFileUnlocked() && kept;
}

CModelDatabase::CFormerNames CModelDatabase::MatchFormerNamesUnlocked(const CSpecimenSet& set, int under)
{
    CFormerNames found;
    // The specimens each former name belonged to, by its file title.
    std::unordered_map<std::string, std::vector<int>> owners;
    bool renamed = false;
    for (const auto& item : m_items)
    {
        if (!IsSpecimen(item->GetType()))
            continue;
        for (const std::string& former : GetFormerNamesUnlocked(item->GetId()))
        {
            owners[FileTitleKey(former)].push_back(item->GetId());
            renamed = true;
        }
    }
    if (!renamed)
        return found;
    std::unordered_set<std::string> given; // the file's names, by file title
    for (int i = 0; i < set.GetSpecimenCount(); ++i)
        given.insert(FileTitleKey(set.GetSpecimen(i).name));
    // The file's names that no specimen carries now, of one renamed specimen: its rows there.
    std::unordered_map<int, std::vector<std::string>> rowsOf;
    std::vector<std::pair<std::string, int>> single; // (the file's name, the specimen called so before)
    for (int i = 0; i < set.GetSpecimenCount(); ++i)
    {
        const std::string& name = set.GetSpecimen(i).name;
        const auto it = owners.find(FileTitleKey(name));
        if (it == owners.end())
            continue;
        const int present = FindNamedItem(name, under, false);
        std::vector<std::string> formerOf;
        for (const int owner : it->second)
            // A specimen the file also gives under its present name is not this row's.
            if (owner != present &&
                !(present != 0 && given.count(FileTitleKey(GetItem(owner).GetName())) != 0))
                formerOf.push_back(GetItem(owner).GetName());
        if (formerOf.empty())
            continue;
        if (present != 0 || formerOf.size() > 1)
        {
            found.conflicts.push_back({name, present != 0, formerOf, {}});
            continue;
        }
        rowsOf[it->second.front()].push_back(name);
        single.emplace_back(name, it->second.front());
    }
    // A renamed specimen the file gives in more than one row: none of them is merged into it.
    for (const auto& [name, owner] : single)
    {
        const std::string& now = GetItem(owner).GetName();
        std::vector<std::string> others;
        if (given.count(FileTitleKey(now)) != 0)
            others.push_back(now);
        for (const std::string& other : rowsOf[owner])
            if (other != name)
                others.push_back(other);
        if (others.empty())
            found.merged.emplace_back(name, now);
        else
            found.conflicts.push_back({name, false, {now}, others});
    }
    return found;
}

void CModelDatabase::UsePresentNames(CSpecimenSet& set, const CFormerNames& former)
{
    if (former.merged.empty())
        return;
    std::vector<CSpecimenSet::CSpecimen> specimens;
    for (int i = 0; i < set.GetSpecimenCount(); ++i)
    {
        specimens.push_back(set.GetSpecimen(i));
        for (const auto& [name, now] : former.merged)
            if (specimens.back().name == name)
                specimens.back().name = now;
    }
    set.SetSpecimens(specimens);
}
