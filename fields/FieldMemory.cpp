#include "fields/FieldMemory.h"

#include <algorithm>

namespace
{

// Measured at the peak of a field of the bunny scan at resolution 300 (about 650 MB on 300 x 296 x 232
// nodes), with room for scans whose band covers more of their lattice.
constexpr double kFieldBytesPerNode = 40;
// The seven sums over the band of every mesh, measured likewise (about 1,150 MB).
constexpr double kSumsBytesPerNode = 56;

double Nodes(const int size[3])
{
    return static_cast<double>(size[0]) * size[1] * size[2];
}

} // namespace

std::uint64_t EstimateFieldBytes(const int size[3])
{
    return static_cast<std::uint64_t>(Nodes(size) * kFieldBytesPerNode);
}

std::uint64_t EstimateSumsBytes(const int size[3])
{
    return static_cast<std::uint64_t>(Nodes(size) * kSumsBytesPerNode);
}

int FieldsAtOnce(int threads, int meshes, const int size[3], std::uint64_t free)
{
    const int most = std::max(1, std::min(threads, meshes));
    const std::uint64_t sums = EstimateSumsBytes(size),
                        field = std::max<std::uint64_t>(1, EstimateFieldBytes(size));
    if (free <= sums)
        return 1;
    return static_cast<int>(
        std::clamp<std::uint64_t>((free - sums) / field, 1, static_cast<std::uint64_t>(most)));
}
