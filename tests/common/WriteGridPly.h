#pragma once

// Writes a large test mesh fast: a binary little-endian PLY of a gently curved grid of columns x rows
// vertices (2 (columns - 1)(rows - 1) triangles), written straight to the file without building a mesh.
// Used by the large-mesh tests and benchmarks.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Returns false when the file cannot be written.
inline bool WriteGridPly(const std::string& path, int columns, int rows)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const long long vertices = static_cast<long long>(columns) * rows;
    const long long triangles = 2LL * (columns - 1) * (rows - 1);
    const std::string header =
        "ply\nformat binary_little_endian 1.0\nelement vertex " + std::to_string(vertices) +
        "\nproperty float x\nproperty float y\nproperty float z\nelement face " + std::to_string(triangles) +
        "\nproperty list uchar int vertex_indices\nend_header\n";
    bool ok = std::fwrite(header.data(), 1, header.size(), file) == header.size();
    std::vector<float> row(static_cast<std::size_t>(columns) * 3);
    for (int j = 0; j < rows && ok; ++j)
    {
        for (int i = 0; i < columns; ++i)
        {
            const float x = -2.0f + 4.0f * static_cast<float>(i) / static_cast<float>(columns - 1);
            const float y = -1.0f + 2.0f * static_cast<float>(j) / static_cast<float>(rows - 1);
            row[3 * i] = x;
            row[3 * i + 1] = y;
            row[3 * i + 2] = 0.3f - 0.05f * (x * x + y * y);
        }
        ok = std::fwrite(row.data(), sizeof(float), row.size(), file) == row.size();
    }
    // One face: the count byte and three 32-bit indices.
    std::vector<unsigned char> faces(static_cast<std::size_t>(columns - 1) * 2 * 13);
    for (int j = 0; j + 1 < rows && ok; ++j)
    {
        unsigned char* out = faces.data();
        for (int i = 0; i + 1 < columns; ++i)
        {
            const std::int32_t a = j * columns + i;
            const std::int32_t corners[2][3] = {{a, a + 1, a + columns + 1},
                                                {a, a + columns + 1, a + columns}};
            for (const auto& face : corners)
            {
                *out++ = 3;
                for (std::int32_t index : face)
                {
                    for (int b = 0; b < 4; ++b)
                        *out++ =
                            static_cast<unsigned char>((static_cast<std::uint32_t>(index) >> (8 * b)) & 0xFF);
                }
            }
        }
        ok = std::fwrite(faces.data(), 1, faces.size(), file) == faces.size();
    }
    return std::fclose(file) == 0 && ok;
}
