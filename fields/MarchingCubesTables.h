#pragma once

#include <array>
#include <cstdint>

// Case tables of the cube polygonizer. Corner i of the cube whose lowest node is (x, y, z) lies at
// (x, y, z) + kCubeCornerOffset[i]; edge e joins corners kCubeEdgeCorners[e][0] and [1]. A case number has
// bit i set when corner i is at or above the iso value.
namespace MarchingCubes
{
inline constexpr int kCubeCornerOffset[8][3] = {{0, 1, 1}, {1, 1, 1}, {1, 0, 1}, {0, 0, 1},
                                                {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}};
inline constexpr int kCubeEdgeCorners[12][2] = {{0, 1}, {1, 2}, {2, 3}, {0, 3}, {4, 5}, {5, 6},
                                                {6, 7}, {4, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// Bit e set when edge e joins corners on different sides: exactly the edges the case's triangles use.
inline constexpr std::array<std::uint16_t, 256> kEdgeTable = []
{
    std::array<std::uint16_t, 256> table{};
    for (int c = 0; c < 256; ++c)
        for (int e = 0; e < 12; ++e)
            if (((c >> kCubeEdgeCorners[e][0]) & 1) != ((c >> kCubeEdgeCorners[e][1]) & 1))
                table[c] = static_cast<std::uint16_t>(table[c] | (1u << e));
    return table;
}();

// Per case up to five triangles as edge numbers, ended by -1.
extern const std::int8_t kTriangleTable[256][16];
} // namespace MarchingCubes
