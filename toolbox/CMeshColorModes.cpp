// CMesh: the colour modes that fill the colour part of the interleaved render records.
#include "toolbox/CMesh.h"

#include "platform/Random.h"

#include <algorithm>
#include <array>
#include <atomic>

namespace
{

std::atomic<CMesh::MaterialColorFunction> g_materialColorFunction{nullptr};

// OpenGL's default diffuse material, used when no material reader is installed.
constexpr std::array<float, 3> kDefaultMaterialDiffuse = {0.8f, 0.8f, 0.8f};

// The colour of an uncoloured mesh in modes 3 and 4: (255, 125, 64) / 255.
constexpr std::array<float, 3> kUncoloredOrange = {1.0f, 0.4901961f, 0.2509804f};

constexpr float kByteToUnit = 0.003921569f;

// Mode 5: grey levels of vertices with curvature >= 0 and < 0.
constexpr float kConvexGrey = 0.3f;
constexpr float kConcaveGrey = 0.8f;

// Mode 6: the seed that gives every patch set the same colours on every call.
constexpr unsigned kPatchColorSeed = 1071;

// Mode 7: a vertex whose 1 - mean boundary measure is above this is drawn white, else blue.
constexpr float kBoundaryThreshold = 0.25f;

// Writes the colour part of a record; true when that changed it. Colour modes run before every frame, and
// a mode that writes the colours already there must leave the records' version as it is.
bool WriteColor(float* record, const std::array<float, 3>& rgb, float alpha)
{
    const bool changed =
        record[0] != rgb[0] || record[1] != rgb[1] || record[2] != rgb[2] || record[3] != alpha;
    record[0] = rgb[0];
    record[1] = rgb[1];
    record[2] = rgb[2];
    record[3] = alpha;
    return changed;
}

std::array<float, 3> ReadMaterialDiffuse()
{
    std::array<float, 3> rgb = kDefaultMaterialDiffuse;
    if (const CMesh::MaterialColorFunction function = g_materialColorFunction.load())
    {
        float read[3] = {0.0f, 0.0f, 0.0f};
        if (function(read))
            rgb = {read[0], read[1], read[2]};
    }
    return rgb;
}

// One colour per patch of a label set: label 0 black, the others drawn from the 15-bit generator.
std::vector<std::array<float, 3>> MakePatchColors(std::size_t patchCount)
{
    Platform::CRandom15 random(kPatchColorSeed);
    std::vector<std::array<float, 3>> colors(patchCount);
    for (std::array<float, 3>& color : colors)
    {
        for (float& channel : color)
            channel = static_cast<float>(random.Next()) / static_cast<float>(Platform::kRand15Max);
    }
    if (!colors.empty())
        colors[0] = {0.0f, 0.0f, 0.0f};
    return colors;
}

} // namespace

void CMesh::SetMaterialColorFunction(MaterialColorFunction function)
{
    g_materialColorFunction.store(function);
}

void CMesh::SetColorMode(unsigned mode, int patchSet)
{
    if (mode == 5)
        EnsureCurvature(); // before the buffer size is read: it may run the pending update
    const int vertexCount = std::min(GetVertexCount(), m_renderVertexCapacity);
    const auto record = [this](int i)
    { return &m_renderBuffer[static_cast<std::size_t>(i) * kRenderRecordFloats]; };
    bool changed = false;
    switch (mode)
    {
    case 1:
    case 2:
    {
        const std::array<float, 3> diffuse = ReadMaterialDiffuse();
        const float alpha = mode == 1 ? 1.0f : m_alpha;
        for (int i = 0; i < vertexCount; ++i)
            changed |= WriteColor(record(i), diffuse, alpha);
        break;
    }
    case 3:
    case 4:
    {
        const float alpha = mode == 3 ? 1.0f : m_alpha;
        const bool fromSets = m_colored && !m_colorSets.empty();
        for (int i = 0; i < vertexCount; ++i)
        {
            std::array<float, 3> rgb = kUncoloredOrange;
            if (fromSets)
            {
                const Color& color = m_colorSets[m_currentColorSet][i];
                rgb = {color[0] * kByteToUnit, color[1] * kByteToUnit, color[2] * kByteToUnit};
            }
            changed |= WriteColor(record(i), rgb, alpha);
        }
        break;
    }
    case 5:
    {
        const int count = std::min(vertexCount, static_cast<int>(m_curvature.size()));
        for (int i = 0; i < count; ++i)
        {
            const float grey = m_curvature[i] >= 0.0f ? kConvexGrey : kConcaveGrey;
            changed |= WriteColor(record(i), {grey, grey, grey}, m_alpha);
        }
        break;
    }
    case 6:
    {
        const bool hasSet = patchSet >= 0 && patchSet < static_cast<int>(m_patchSets.size());
        const std::vector<std::array<float, 3>> colors =
            MakePatchColors(hasSet ? m_patchSets[patchSet].size() : 0);
        if (!colors.empty())
        {
            EnsureKnotLists(); // the labels are kept in the knots
            for (int i = 0; i < vertexCount; ++i)
            {
                const std::vector<int>& labels = m_knots[i].GetPatchLabels();
                if (patchSet >= static_cast<int>(labels.size()))
                    continue;
                const int label = labels[patchSet];
                if (label >= 0 && label < static_cast<int>(colors.size()))
                    changed |= WriteColor(record(i), colors[label], m_alpha);
            }
        }
        m_currentPatchSet = patchSet;
        break;
    }
    case 7:
    {
        const int count = std::min(vertexCount, static_cast<int>(m_patchBoundary.size()));
        for (int i = 0; i < count; ++i)
        {
            const Toolbox::CVector<float>& measure = m_patchBoundary[i];
            const float e = 1.0f - (measure.x + measure.y + measure.z) / 3.0f;
            const std::array<float, 3> rgb = e > kBoundaryThreshold ? std::array<float, 3>{1.0f, 1.0f, 1.0f}
                                                                    : std::array<float, 3>{0.0f, 0.0f, 1.0f};
            changed |= WriteColor(record(i), rgb, m_alpha);
        }
        break;
    }
    default:
        break;
    }
    m_colorMode = static_cast<int>(mode);
    if (changed)
        m_renderRecordsVersion = CRenderSerial::Next();
    CopyRenderColors();
    m_sortedBatchStale = true;
}
