// The ".color" payload decoder: any bytes decode or fail without reading past the payload, and what
// decodes never holds more colours than the payload has bytes for.
#include "project/MeshColorSets.h"
#include "toolbox/CMemoryFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Toolbox::CMemoryFile stream;
    stream.Assign(data, size);
    stream.Seek(0, Toolbox::CGenericFile::kSeekSet);
    std::vector<MeshColorSets::CNamedColorSet> sets;
    if (!MeshColorSets::Decode(stream, sets))
        return 0;
    std::size_t colours = 0;
    for (const auto& set : sets)
        colours += set.colors.size();
    if (colours * 3 > size)
        std::abort();
    return 0;
}
