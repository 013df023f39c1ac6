// libFuzzer target for extremal blob items and files: the input is read as one item's five grid streams
// from memory, and, written to a file, opened as a blob of whatever kind it names with every step's fields
// read. A successful item read must give five grids of one lattice that write and read back the same.

#include "fields/CExtremalBlob.h"
#include "toolbox/CMemoryFile.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace
{

#define FUZZ_CHECK(condition)                                                                                \
    do                                                                                                       \
    {                                                                                                        \
        if (!(condition))                                                                                    \
            std::abort();                                                                                    \
    } while (0)

struct Grids
{
    CExtremalBlob::FloatGrid a, b;
    CExtremalBlob::VectorGrid c, d;
    CExtremalBlob::ColorGrid e;
};

bool SameLattice(const Grids& g)
{
    for (int k = 0; k < 3; ++k)
        if (g.a.GetSize(k) != g.e.GetSize(k) || g.b.GetSize(k) != g.e.GetSize(k) ||
            g.c.GetSize(k) != g.e.GetSize(k) || g.d.GetSize(k) != g.e.GetSize(k))
            return false;
    return true;
}

void ReadItemFromMemory(const std::uint8_t* data, std::size_t size)
{
    Toolbox::CMemoryFile file;
    if (!file.Assign(data, size))
        return;
    Grids grids;
    CExtremalBlob::CExtremalItem item;
    item.SetTargets(&grids.a, &grids.b, &grids.c, &grids.d, &grids.e);
    if (!item.Read(file))
        return;
    FUZZ_CHECK(SameLattice(grids));
    Toolbox::CMemoryFile out;
    item.SetSources(&grids.a, &grids.b, &grids.c, &grids.d, &grids.e);
    FUZZ_CHECK(item.Write(out));
    Toolbox::CMemoryFile back;
    FUZZ_CHECK(back.Assign(out.GetBuffer(), static_cast<std::size_t>(out.Tell())));
    Grids again;
    item.SetTargets(&again.a, &again.b, &again.c, &again.d, &again.e);
    FUZZ_CHECK(item.Read(back));
    FUZZ_CHECK(again.a.GetPresentBlockCount() == grids.a.GetPresentBlockCount());
    FUZZ_CHECK(again.e.GetPresentBlockCount() == grids.e.GetPresentBlockCount());
}

void ReadBlobFile(const std::uint8_t* data, std::size_t size)
{
    char path[] = "/tmp/fuzz-extremal-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return;
    const bool written = write(fd, data, size) == static_cast<ssize_t>(size);
    close(fd);
    if (written)
    {
        if (auto blob = CBlobBase::OpenBlob(path))
            for (int step = 0; step < blob->GetStepCount() && step < 64; ++step)
            {
                Grids grids;
                if (CExtremalBlob::ReadFields(*blob, step, grids.a, grids.b, grids.c, grids.d, grids.e))
                    FUZZ_CHECK(SameLattice(grids));
            }
    }
    unlink(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool registered = (RegisterExtremalBlobTypes(), true);
    (void)registered;
    ReadItemFromMemory(data, size);
    ReadBlobFile(data, size);
    return 0;
}
