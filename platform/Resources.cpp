/*
 * Walks the generated table from its start and returns the first entry matching both id and type;
 * the result points at the table's bytes without copying them.
 */
#include "platform/Resources.h"

// Defined by the generated resource table (tessorel_resources).
extern const Platform::CResourceEntry g_tessorelResourceTable[];
extern const std::size_t g_tessorelResourceCount;

namespace Platform
{

CResource FindResource(std::string_view type, int id)
{
    for (std::size_t i = 0; i < g_tessorelResourceCount; ++i)
    {
        const CResourceEntry& entry = g_tessorelResourceTable[i];
        if (entry.id == id && type == entry.type)
            return CResource{entry.data, entry.size};
    }
    return CResource{};
}

} // namespace Platform
