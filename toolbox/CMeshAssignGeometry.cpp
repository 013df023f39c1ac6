#include "toolbox/CMesh.h"

#include "toolbox/ForEachSlice.h"
#include "toolbox/PopulatePages.h"

#include <algorithm>
#include <limits>
#include <thread>

// The triangle lists of the knots are built by a counting sort of the corners by vertex, split over the
// cores without atomics: the triangles are cut into slices, the vertices into buckets of consecutive
// indices. Pass 1 counts each slice's corners per bucket; pass 2 writes each corner's id (3 * triangle +
// corner) into its bucket's range of the block, slice after slice, so that a bucket holds its corners in
// ascending triangle order; pass 3 sorts each bucket's range by vertex, stably, into the vertices' lists.
// The lists come out exactly as a serial fill makes them: ascending, a triangle that uses a vertex twice
// listed twice.

namespace
{

const char* const kDefaultColorSetName = "default";

// Triangles per slice below which splitting costs more than it saves.
constexpr std::size_t kMinSliceTriangles = std::size_t{1} << 16;

// Buckets per core: buckets of uneven sizes still spread over the cores.
constexpr std::size_t kBucketsPerCore = 4;

using Corners = std::span<const std::array<int, 3>>;

// Where the corners of each slice and bucket go in the block.
class CCornerLayout
{
public:
    CCornerLayout(std::size_t triangleCount, std::size_t vertexCount)
        : m_triangleCount(triangleCount), m_vertexCount(vertexCount)
    {
        const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
        m_slices = std::clamp(triangleCount / kMinSliceTriangles, std::size_t{1}, cores);
        const std::size_t target = m_slices == 1 ? 1 : kBucketsPerCore * cores;
        while (BucketsFor(m_shift) > target)
            ++m_shift;
        m_buckets = BucketsFor(m_shift);
        m_offsets.assign(m_buckets * m_slices + 1, 0);
    }

    // Pass 1: counts the corners of every slice per bucket and turns the counts into offsets. Returns false
    // when a corner lies outside 0 .. vertex count - 1.
    bool Count(Corners triangles)
    {
        std::vector<char> inside(m_slices, 0);
        ForEachSlice(m_slices, 1,
                     [&](std::size_t first, std::size_t last)
                     {
                         std::vector<std::size_t> counts(m_buckets);
                         for (std::size_t s = first; s < last; ++s)
                         {
                             std::fill(counts.begin(), counts.end(), 0);
                             inside[s] = CountSlice(triangles, s, counts);
                             for (std::size_t b = 0; b < m_buckets; ++b)
                                 m_offsets[b * m_slices + s + 1] = counts[b];
                         }
                     });
        if (std::find(inside.begin(), inside.end(), 0) != inside.end())
            return false;
        for (std::size_t k = 1; k < m_offsets.size(); ++k)
            m_offsets[k] += m_offsets[k - 1];
        return true;
    }

    // Pass 2: the mesh's triangle j becomes (j, corners) and every corner's id goes to its bucket's range.
    void Scatter(Corners triangles, TRI* meshTriangles, int* block) const
    {
        ForEachSlice(m_slices, 1,
                     [&](std::size_t first, std::size_t last)
                     {
                         std::vector<std::size_t> cursor(m_buckets);
                         for (std::size_t s = first; s < last; ++s)
                         {
                             for (std::size_t b = 0; b < m_buckets; ++b)
                                 cursor[b] = m_offsets[b * m_slices + s];
                             for (std::size_t j = SliceBegin(s); j < SliceBegin(s + 1); ++j)
                             {
                                 const std::array<int, 3>& c = triangles[j];
                                 const int id = static_cast<int>(3 * j);
                                 meshTriangles[j] = TRI(static_cast<int>(j), c[0], c[1], c[2]);
                                 for (int k = 0; k < 3; ++k)
                                     block[cursor[Bucket(c[k])]++] = id + k;
                             }
                         }
                     });
    }

    // Pass 3: each bucket's corner ids become its vertices' triangle lists; view(v, list, count) is called
    // once for every vertex v.
    template <typename View> void Link(Corners triangles, int* block, const View& view) const
    {
        ForEachSlice(m_buckets, 1,
                     [&](std::size_t first, std::size_t last)
                     {
                         std::vector<int> ids;
                         std::vector<int> slot;
                         for (std::size_t b = first; b < last; ++b)
                             LinkBucket(triangles, b, block, view, ids, slot);
                     });
    }

private:
    std::size_t BucketsFor(int shift) const
    {
        return m_vertexCount == 0 ? 1 : ((m_vertexCount - 1) >> shift) + 1;
    }
    std::size_t SliceBegin(std::size_t s) const { return m_triangleCount * s / m_slices; }
    std::size_t Bucket(int vertex) const { return static_cast<std::size_t>(vertex) >> m_shift; }

    bool CountSlice(Corners triangles, std::size_t s, std::vector<std::size_t>& counts) const
    {
        // Read as unsigned, a negative corner exceeds every count; such a corner is counted in the last
        // bucket (the result is then dropped).
        unsigned largest = 0;
        for (std::size_t j = SliceBegin(s); j < SliceBegin(s + 1); ++j)
        {
            for (const int corner : triangles[j])
            {
                const auto value = static_cast<unsigned>(corner);
                largest = std::max(largest, value);
                ++counts[std::min(std::size_t{value} >> m_shift, m_buckets - 1)];
            }
        }
        return m_triangleCount == 0 || std::size_t{largest} < m_vertexCount;
    }

    template <typename View>
    void LinkBucket(Corners triangles, std::size_t b, int* block, const View& view, std::vector<int>& ids,
                    std::vector<int>& slot) const
    {
        const std::size_t begin = m_offsets[b * m_slices];
        const std::size_t end = m_offsets[(b + 1) * m_slices];
        const std::size_t firstVertex = b << m_shift;
        const std::size_t lastVertex = std::min(m_vertexCount, (b + 1) << m_shift);
        // Corner id c is entry c of the corners read as one flat array.
        const int* const corners = triangles.data()->data();
        // The bucket's corners as (id, vertex - first vertex) pairs, taken out of the block, which then
        // receives the lists in their place.
        ids.resize(2 * (end - begin));
        // slot[v - firstVertex + 1] counts vertex v's corners, then (summed) holds where its list starts.
        slot.assign(lastVertex - firstVertex + 1, 0);
        for (std::size_t k = begin; k < end; ++k)
        {
            const int id = block[k];
            const int local = corners[id] - static_cast<int>(firstVertex);
            ids[2 * (k - begin)] = id;
            ids[2 * (k - begin) + 1] = local;
            ++slot[static_cast<std::size_t>(local) + 1];
        }
        for (std::size_t k = 0; k < lastVertex - firstVertex; ++k)
        {
            slot[k + 1] += slot[k];
            view(firstVertex + k, block + begin + slot[k], slot[k + 1] - slot[k]);
        }
        for (std::size_t k = 0; k < end - begin; ++k)
            block[begin + static_cast<std::size_t>(slot[static_cast<std::size_t>(ids[2 * k + 1])]++)] =
                ids[2 * k] / 3;
    }

    std::size_t m_triangleCount;
    std::size_t m_vertexCount;
    std::size_t m_slices = 1;
    int m_shift = 0;
    std::size_t m_buckets = 1;
    // m_offsets[b * slices + s]: where slice s's corners in bucket b start in the block; the last entry is
    // the corner count.
    std::vector<std::size_t> m_offsets;
};

} // namespace

bool CMesh::AssignGeometry(std::vector<Toolbox::CPoint<float>>&& vertices, ColorSet&& colors,
                           std::span<const std::array<int, 3>> triangles)
{
    const std::size_t vertexCount = vertices.size();
    const std::size_t triangleCount = triangles.size();
    constexpr auto kIntLimit = static_cast<std::size_t>(std::numeric_limits<int>::max());
    if (vertexCount > kIntLimit || triangleCount > kIntLimit / 3 ||
        (!colors.empty() && colors.size() != vertexCount))
        return false;
    CCornerLayout layout(triangleCount, vertexCount);
    if (!layout.Count(triangles))
        return false;
    Clear();
    m_colored = !colors.empty();
    m_vertices = std::move(vertices);
    m_colorSets.resize(1);
    if (m_colored)
        m_colorSets[0] = std::move(colors);
    else
        m_colorSets[0].assign(vertexCount, Color{0, 0, 0});
    m_colorSetNames.assign(1, kDefaultColorSetName);
    m_currentColorSet = 0;
    // Sized here: measured faster than sizing it in the update.
    // The large buffers get their memory in parallel before the serial fills below write them.
    m_vertexNormals.reserve(vertexCount);
    Toolbox::PopulatePages(m_vertexNormals);
    m_vertexNormals.resize(vertexCount);
    m_triangleBlock = std::make_unique_for_overwrite<int[]>(triangleCount * 3);
    Toolbox::PopulatePages(m_triangleBlock.get(), triangleCount * 3 * sizeof(int));
    m_triangles.reserve(triangleCount);
    Toolbox::PopulatePages(m_triangles);
    m_triangles.resize(triangleCount);
    m_knots.reserve(vertexCount);
    Toolbox::PopulatePages(m_knots);
    m_knots.resize(vertexCount);
    layout.Scatter(triangles, m_triangles.data(), m_triangleBlock.get());
    layout.Link(triangles, m_triangleBlock.get(),
                [this](std::size_t v, int* list, int count)
                {
                    // The knot is fresh (owns no memory): it only takes the range of the block.
                    CKnot& knot = m_knots[v];
                    knot.m_index = static_cast<int>(v);
                    knot.m_list = list;
                    knot.m_count = count;
                });
    MarkAllPending();
    m_colorMode = 0;
    return true;
}
