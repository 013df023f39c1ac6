/*
 * Keeps the end shapes of recently used edges in a fixed array, found by name and replaced by
 * lowest use count. Acquire ties the lookup, the choice of a victim and its reset together.
 */
#include "trees/CEvolutionaryCache.h"

#include "toolbox/EqualNoCase.h"

int CEvolutionaryCache::Acquire(const std::string& name, CMeshState*& a, CMeshState*& b, bool& found)
{
    int index = Find(name);
    found = index >= 0;
    if (!found)
    {
        index = FindVictim();
        // Reset leaves the old shapes in place, so the caller must fill both when found is false.
        // It sets the count to -1, which the increment below turns into 0.
        Reset(index);
    }
    CEntry& entry = m_entries[static_cast<std::size_t>(index)];
    a = &entry.a;
    b = &entry.b;
    entry.useCount += 1;
    entry.name = name;
    return index;
}

int CEvolutionaryCache::Find(const std::string& name) const
{
    for (int i = 0; i < kEntryCount; ++i)
        if (m_entries[static_cast<std::size_t>(i)].useCount != -1 &&
            EqualNoCase(m_entries[static_cast<std::size_t>(i)].name, name))
            return i;
    return -1;
}

int CEvolutionaryCache::FindVictim() const
{
    int victim = 0;
    for (int i = 0; i < kEntryCount; ++i)
    {
        const int count = m_entries[static_cast<std::size_t>(i)].useCount;
        if (count == -1)
            return i;
        // Use counts 3, 1, 1, 2 choose index 2.
        if (count <= m_entries[static_cast<std::size_t>(victim)].useCount)
            victim = i;
    }
    return victim;
}

void CEvolutionaryCache::Reset(int index)
{
    CEntry& entry = m_entries[static_cast<std::size_t>(index)];
    entry.useCount = -1;
    entry.name.clear();
}

void CEvolutionaryCache::ClearNames()
{
    for (CEntry& entry : m_entries)
        entry.name.clear();
}
