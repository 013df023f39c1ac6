/*
 * Copies a list of back ends by cloning each entry.
 */
#include "project/CMeshList.h"

namespace CMeshBlend
{

CMeshList::CMeshList(const CMeshList& other)
{
    *this = other;
}

CMeshList& CMeshList::operator=(const CMeshList& other)
{
    if (this == &other)
        return *this;
    // Built aside first, so that a Clone that throws leaves this list as it was.
    std::vector<std::unique_ptr<CMeshInterface>> clones;
    clones.reserve(other.m_entries.size());
    for (const auto& entry : other.m_entries)
        clones.emplace_back(entry ? entry->Clone() : nullptr);
    m_entries = std::move(clones);
    return *this;
}

} // namespace CMeshBlend
