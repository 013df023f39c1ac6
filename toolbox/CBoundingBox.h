#pragma once

#include <type_traits>

namespace Toolbox
{

// An axis-aligned box of six floats in the order minimum x, maximum x, minimum y, maximum y, minimum z,
// maximum z; every holder of bounds (meshes, document extents) stores them in this order. All zero when
// default-constructed. Nothing keeps a minimum below its maximum.
class CBoundingBox
{
public:
    // Indices of the six values in GetData().
    enum Index
    {
        MinX = 0,
        MaxX = 1,
        MinY = 2,
        MaxY = 3,
        MinZ = 4,
        MaxZ = 5
    };

    CBoundingBox() = default;
    CBoundingBox(float minX, float maxX, float minY, float maxY, float minZ, float maxZ)
        : m_values{minX, maxX, minY, maxY, minZ, maxZ}
    {
    }

    float GetMinX() const { return m_values[MinX]; }
    float GetMaxX() const { return m_values[MaxX]; }
    float GetMinY() const { return m_values[MinY]; }
    float GetMaxY() const { return m_values[MaxY]; }
    float GetMinZ() const { return m_values[MinZ]; }
    float GetMaxZ() const { return m_values[MaxZ]; }

    void SetX(float minX, float maxX)
    {
        m_values[MinX] = minX;
        m_values[MaxX] = maxX;
    }
    void SetY(float minY, float maxY)
    {
        m_values[MinY] = minY;
        m_values[MaxY] = maxY;
    }
    void SetZ(float minZ, float maxZ)
    {
        m_values[MinZ] = minZ;
        m_values[MaxZ] = maxZ;
    }

    // The six values in the order of Index, for code that reads or writes them as an array.
    const float* GetData() const { return m_values; }
    float* GetData() { return m_values; }

    bool operator==(const CBoundingBox& other) const = default;

    // The length scale of glyphs and markers: the sum of the three side lengths divided by 400.
    float GetBoxSizeScale() const
    {
        return ((m_values[MaxX] - m_values[MinX]) + (m_values[MaxY] - m_values[MinY]) +
                (m_values[MaxZ] - m_values[MinZ])) /
               400.0f;
    }

private:
    float m_values[6] = {0, 0, 0, 0, 0, 0};
};

static_assert(sizeof(CBoundingBox) == 6 * sizeof(float));
static_assert(std::is_standard_layout_v<CBoundingBox>);
static_assert(std::is_trivially_copyable_v<CBoundingBox>);

} // namespace Toolbox
