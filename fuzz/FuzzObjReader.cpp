// libFuzzer target for the OBJ reader: the input is read as a OBJ file from a memory file. A failure
// must leave a message and the mesh untouched; a success must give a consistent mesh that the writer
// stores and the reader reads back with the same triangle count.

#include "MeshFuzzSupport.h"

#include "toolbox/CObjFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MeshFuzz::CheckReader(
        data, size,
        [](Toolbox::CMemoryFile& file, CMesh& mesh, std::string& error)
        { return CObjFile::Read(file, mesh, false, CProgressManager(), error); },
        [](Toolbox::CMemoryFile& file, const CMesh& mesh, std::string& error)
        { return CObjFile::Write(file, mesh, false, CProgressManager(), error); });
    return 0;
}
