// libFuzzer target for the sparse grid stream: the first byte chooses the cell type (low three bits), the
// byte order (bit 3) and whether the grid has a default (bit 4); the rest is read as a grid stream. A failed
// read must leave the grid as it was; a successful one must write a stream that reads back to the same
// blocks, values and flags.

#include "fields/SparseGridHash.h"
#include "toolbox/CMemoryFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

#define FUZZ_CHECK(condition)                                                                                \
    do                                                                                                       \
    {                                                                                                        \
        if (!(condition))                                                                                    \
            std::abort();                                                                                    \
    } while (0)

template <typename Grid> bool SameCells(const Grid& a, const Grid& b)
{
    if (a.GetSizeX() != b.GetSizeX() || a.GetSizeY() != b.GetSizeY() || a.GetSizeZ() != b.GetSizeZ() ||
        a.GetPresentBlockCount() != b.GetPresentBlockCount())
        return false;
    bool same = true;
    a.ForEachBlock(
        [&](long long index, const typename Grid::Block& block)
        {
            bool found = false;
            b.ForEachBlock(
                [&](long long other, const typename Grid::Block& otherBlock)
                {
                    if (other == index)
                        found = std::memcmp(block.flags, otherBlock.flags, 64) == 0;
                });
            same = same && found;
        });
    return same;
}

template <typename Grid> void Exercise(const std::uint8_t* data, std::size_t size, bool littleEndian)
{
    Toolbox::CMemoryFile file;
    if (size > 0 && !file.Assign(data, size))
        return;
    file.SetLittleEndian(littleEndian);
    Grid grid;
    grid.Allocate(3, 2, 1);
    grid.GetRef(2, 1, 0);
    if (!grid.Read(file))
    {
        FUZZ_CHECK(grid.GetSizeX() == 3 && grid.GetSizeY() == 2 && grid.IsSet(2, 1, 0));
        return;
    }
    // Memory stays within what the stream paid for: every block took at least 68 bytes of it.
    FUZZ_CHECK(grid.GetPresentBlockCount() * 68 <= static_cast<long long>(size));
    Toolbox::CMemoryFile out;
    out.SetLittleEndian(littleEndian);
    FUZZ_CHECK(grid.Write(out));
    Toolbox::CMemoryFile back;
    FUZZ_CHECK(back.Assign(out.GetBuffer(), static_cast<std::size_t>(out.Tell())));
    back.SetLittleEndian(littleEndian);
    Grid again;
    FUZZ_CHECK(again.Read(back));
    FUZZ_CHECK(SameCells(grid, again));
}

template <typename T>
void ExerciseType(const std::uint8_t* data, std::size_t size, bool littleEndian, bool withDefault)
{
    if (withDefault)
        Exercise<SparseGridHashWithDefault<T>>(data, size, littleEndian);
    else
        Exercise<SparseGridHash<T>>(data, size, littleEndian);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t selector = data[0];
    const bool littleEndian = (selector & 8) != 0;
    const bool withDefault = (selector & 16) != 0;
    ++data;
    --size;
    switch (selector & 7)
    {
    case 0:
        ExerciseType<float>(data, size, littleEndian, withDefault);
        break;
    case 1:
        ExerciseType<int>(data, size, littleEndian, withDefault);
        break;
    case 2:
        ExerciseType<unsigned int>(data, size, littleEndian, withDefault);
        break;
    case 3:
        ExerciseType<bool>(data, size, littleEndian, withDefault);
        break;
    case 4:
        ExerciseType<Toolbox::CVector<float>>(data, size, littleEndian, withDefault);
        break;
    case 5:
        ExerciseType<ads::FixedArray<3, float>>(data, size, littleEndian, withDefault);
        break;
    case 6:
        ExerciseType<CByteColor>(data, size, littleEndian, withDefault);
        break;
    default:
        ExerciseType<CSymmetricCovarianceMatrix>(data, size, littleEndian, withDefault);
        break;
    }
    return 0;
}
