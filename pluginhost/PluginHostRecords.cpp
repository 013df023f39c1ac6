#include "pluginhost/PluginHostRecords.h"

#include "landmarks/CLandmarkData.h"
#include "project/AddPointSetToLandmarkData.h"
#include "project/CNamedPointSet.h"
#include "pluginhost/PluginRecordConversion.h"
#include "toolbox/ValidUtf8.h"
#include "toolbox/AdviseHugePages.h"
#include "toolbox/CMesh.h"
#include "toolbox/CMeshFileData.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/ForEachSlice.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace PluginHostRecords
{
namespace
{
// True when the vector's count is positive and its storage is there.
template <typename T> bool HasElements(const TessorelPlugin::Vector<T>& vector)
{
    return vector.count > 0 && vector.data != nullptr;
}

bool IsFinite(float x, float y, float z)
{
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

std::uint8_t ColourByte(float value)
{
    const float scaled = value * 255.0f;
    if (!(scaled > 0.0f)) // below 0, or not a number
        return 0;
    if (scaled > 255.0f)
        return 255;
    return static_cast<std::uint8_t>(scaled);
}

std::string Count(std::int32_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The record's points and triangles are there.
bool HasPointsAndTriangles(const TessorelPlugin::MESH& record)
{
    return HasElements(record.points) && HasElements(record.triangles);
}

// Elements per slice when a conversion is split over the cores: smaller records convert on the calling
// thread alone, where starting slices would cost more than the loop.
constexpr std::size_t kMinSlice = std::size_t{1} << 16;

// Every triangle index names a point: read as unsigned, a negative index exceeds every count. One running
// maximum per corner, without an early exit, keeps each slice's loop short and its three chains
// independent; a slice that finds an index outside clears the shared flag.
bool IndicesInside(const TessorelPlugin::MESH& record)
{
    const auto count = static_cast<std::uint32_t>(record.points.count);
    std::atomic<bool> inside = true;
    ForEachSlice(static_cast<std::size_t>(record.triangles.count), kMinSlice,
                 [&](std::size_t first, std::size_t last)
                 {
                     std::uint32_t largest[3] = {0, 0, 0};
                     for (std::size_t t = first; t < last; ++t)
                     {
                         const std::int32_t* index = record.triangles.data[t].index;
                         for (int c = 0; c < 3; ++c)
                             largest[c] = std::max(largest[c], static_cast<std::uint32_t>(index[c]));
                     }
                     if (largest[0] >= count || largest[1] >= count || largest[2] >= count)
                         inside.store(false, std::memory_order_relaxed);
                 });
    return inside.load(std::memory_order_relaxed);
}

// Positions and colours of the record's points into the empty vectors, sized first (the vectors' types
// value-initialise them), then written in slices over the cores. Returns whether every coordinate is
// finite (checked in the same pass; the caller drops the data when not).
bool DecodePoints(const TessorelPlugin::MESH& record, std::vector<Toolbox::CPoint<float>>& vertices,
                  std::vector<std::array<std::uint8_t, 3>>& colours)
{
    const auto vertexCount = static_cast<std::size_t>(record.points.count);
    vertices.reserve(vertexCount);
    colours.reserve(vertexCount);
    Toolbox::AdviseHugePages(vertices);
    Toolbox::AdviseHugePages(colours);
    vertices.resize(vertexCount);
    colours.resize(vertexCount);
    std::atomic<bool> finite = true;
    ForEachSlice(vertexCount, kMinSlice,
                 [&](std::size_t first, std::size_t last)
                 {
                     bool sliceFinite = true;
                     for (std::size_t i = first; i < last; ++i)
                     {
                         const TessorelPlugin::MESHPOINT& p = record.points.data[i];
                         sliceFinite &= IsFinite(p.x, p.y, p.z);
                         vertices[i] = Toolbox::CPoint<float>(p.x, p.y, p.z);
                         colours[i] = {ColourByte(p.r), ColourByte(p.g), ColourByte(p.b)};
                     }
                     if (!sliceFinite)
                         finite.store(false, std::memory_order_relaxed);
                 });
    return finite.load(std::memory_order_relaxed);
}

// The record's triangles as the corners a mesh takes, without a copy: a TRIANGLE is three 32-bit indices
// laid out as those corners.
std::span<const std::array<int, 3>> CornersOf(const TessorelPlugin::MESH& record)
{
    static_assert(sizeof(TessorelPlugin::TRIANGLE) == sizeof(std::array<int, 3>) &&
                  alignof(TessorelPlugin::TRIANGLE) == alignof(std::array<int, 3>) &&
                  std::is_same_v<std::int32_t, int>);
    return {reinterpret_cast<const std::array<int, 3>*>(record.triangles.data),
            static_cast<std::size_t>(record.triangles.count)};
}

// A fresh array of count records for a plug-in vector (not value-initialised: every record is written),
// with huge pages advised.
template <typename T> void AllocateFresh(TessorelPlugin::Vector<T>& vector, std::int32_t count)
{
    vector.data = new T[count];
    vector.count = count;
    Toolbox::AdviseHugePages(vector.data, static_cast<std::size_t>(count) * sizeof(T));
}

// c / 255 for each colour byte, the value a record's colour holds: looked up instead of divided per vertex.
const std::array<float, 256>& UnitColours()
{
    static const std::array<float, 256> table = []
    {
        std::array<float, 256> values{};
        for (int c = 0; c < 256; ++c)
            values[static_cast<std::size_t>(c)] = static_cast<float>(c) / 255.0f;
        return values;
    }();
    return table;
}

// The mesh's vertices first .. last - 1 as record points: positions, vertex normals normalised (zero
// stays zero; all zero when hasNormals is false), colours of the current colour set / 255 (or 1.0,
// 128/255, 64/255 when the mesh has none).
void FillPointRange(const CMesh& mesh, bool hasNormals, int first, int last, TessorelPlugin::MESHPOINT* points)
{
    const bool hasColours = mesh.GetColorSetCount() > 0;
    const std::array<float, 256>& unit = UnitColours();
    for (int i = first; i < last; ++i)
    {
        TessorelPlugin::MESHPOINT& p = points[i];
        const Toolbox::CPoint<float>& v = mesh.GetVertex(i);
        p.x = v.x;
        p.y = v.y;
        p.z = v.z;
        if (hasNormals)
        {
            const Toolbox::CVector<float>& n = mesh.GetVertexNormal(i);
            const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            const float scale = length > 0.0f ? 1.0f / length : 0.0f;
            p.nx = n.x * scale;
            p.ny = n.y * scale;
            p.nz = n.z * scale;
        }
        else
            p.nx = p.ny = p.nz = 0.0f;
        if (hasColours)
        {
            const std::uint8_t* c = mesh.GetVertexColor(i);
            p.r = unit[c[0]];
            p.g = unit[c[1]];
            p.b = unit[c[2]];
        }
        else
        {
            p.r = 1.0f;
            p.g = 128.0f / 255.0f;
            p.b = 64.0f / 255.0f;
        }
    }
}

// All the mesh's vertices as record points (see FillPointRange; normals are zero unless the mesh has one
// per vertex), in slices over the cores, so that the fresh array is first touched there.
void FillPoints(const CMesh& mesh, TessorelPlugin::MESHPOINT* points)
{
    const int vertexCount = mesh.GetVertexCount();
    const bool hasNormals = mesh.GetVertexNormalCount() == vertexCount;
    ForEachSlice(static_cast<std::size_t>(vertexCount), kMinSlice,
                 [&](std::size_t first, std::size_t last)
                 { FillPointRange(mesh, hasNormals, static_cast<int>(first), static_cast<int>(last), points); });
}

// Copies the mesh's set triangles first .. last - 1 (every corner a vertex of the mesh, as
// CMesh::IsTriangleSet says) in order to triangles[first] onwards, leaving the others out. Every triangle
// is written and the position advances only past a set one, so the loop does not branch. Returns the
// number copied.
std::size_t FillSetTriangleRange(const CMesh& mesh, std::size_t first, std::size_t last,
                                 TessorelPlugin::TRIANGLE* triangles)
{
    const auto vertexCount = static_cast<std::uint32_t>(mesh.GetVertexCount());
    std::size_t k = first;
    for (std::size_t t = first; t < last; ++t)
    {
        const TRI& triangle = mesh.GetTriangle(static_cast<int>(t));
        const int a = triangle.GetVertex(0);
        const int b = triangle.GetVertex(1);
        const int c = triangle.GetVertex(2);
        triangles[k] = TessorelPlugin::TRIANGLE{{a, b, c}};
        // Read as unsigned, a negative corner exceeds every vertex count.
        k += static_cast<std::size_t>(static_cast<std::uint32_t>(a) < vertexCount &&
                                      static_cast<std::uint32_t>(b) < vertexCount &&
                                      static_cast<std::uint32_t>(c) < vertexCount);
    }
    return k - first;
}

// Copies the mesh's set triangles in order into room for all of them, leaving the others out: each slice
// over the cores packs its own range at its start, and the ranges are then moved together (nothing moves
// when every triangle is set). Returns the number copied.
std::int32_t FillSetTriangles(const CMesh& mesh, TessorelPlugin::TRIANGLE* triangles)
{
    std::mutex mutex;
    std::vector<std::pair<std::size_t, std::size_t>> packed; // (first, number copied) of each slice
    ForEachSlice(static_cast<std::size_t>(mesh.GetTriangleCount()), kMinSlice,
                 [&](std::size_t first, std::size_t last)
                 {
                     const std::size_t copied = FillSetTriangleRange(mesh, first, last, triangles);
                     const std::lock_guard lock(mutex);
                     packed.emplace_back(first, copied);
                 });
    std::sort(packed.begin(), packed.end());
    std::size_t end = 0;
    for (const auto& [first, copied] : packed)
    {
        if (first != end && copied > 0)
            std::memmove(triangles + end, triangles + first, copied * sizeof(TessorelPlugin::TRIANGLE));
        end += copied;
    }
    return static_cast<std::int32_t>(end);
}
} // namespace

bool IsEmptyMesh(const TessorelPlugin::MESH& record)
{
    return (record.points.count == 0 || record.points.data == nullptr) &&
           (record.triangles.count == 0 || record.triangles.data == nullptr);
}

std::string WhyMeshRefused(const TessorelPlugin::MESH& record)
{
    const std::int32_t points = record.points.count;
    if (points < 0 || record.triangles.count < 0)
        return "its " + std::string(points < 0 ? "point" : "triangle") + " count is " +
               std::to_string(points < 0 ? points : record.triangles.count);
    if (points > 0 && record.points.data == nullptr)
        return "its count says " + Count(points, "point", "points") + ", but it holds none";
    if (record.triangles.count > 0 && record.triangles.data == nullptr)
        return "its count says " + Count(record.triangles.count, "triangle", "triangles") +
               ", but it holds none";
    if (!HasElements(record.points))
        return "it has no points";
    if (!HasElements(record.triangles))
        return "it has " + Count(points, "point", "points") + " but no triangles";
    for (std::int32_t t = 0; t < record.triangles.count; ++t)
        for (const std::int32_t index : record.triangles.data[t].index)
            if (index < 0 || index >= points)
                return "triangle " + std::to_string(t + 1) + " uses the point index " +
                       std::to_string(index) + ", and the mesh has " + Count(points, "point", "points") +
                       " (indices 0 to " + std::to_string(points - 1) + ")";
    for (std::int32_t i = 0; i < points; ++i)
    {
        const TessorelPlugin::MESHPOINT& p = record.points.data[i];
        if (!IsFinite(p.x, p.y, p.z))
            return "the point of index " + std::to_string(i) +
                   " has a coordinate that is not a finite number";
    }
    return {};
}

std::string WhyPointsRefused(const TessorelPlugin::Vector<TessorelPlugin::POINT>& points)
{
    if (points.count < 0)
        return "the point count is " + std::to_string(points.count);
    if (points.count > 0 && points.data == nullptr)
        return "its count says " + Count(points.count, "point", "points") + ", but it holds none";
    if (!HasElements(points))
        return "it has no points";
    for (std::int32_t i = 0; i < points.count; ++i)
    {
        const TessorelPlugin::POINT& p = points.data[i];
        if (p.missing == 0 && !IsFinite(p.x, p.y, p.z))
            return "point " + std::to_string(i + 1) + " (named \"" +
                   ValidUtf8(PluginRecordConversion::ToStdString(p.name)) +
                   "\") has a coordinate that is not a finite number";
    }
    return {};
}

bool ConvertPluginMesh(const TessorelPlugin::MESH& record, CMeshFileData& data)
{
    data = CMeshFileData();
    if (!HasPointsAndTriangles(record) || !IndicesInside(record) ||
        !DecodePoints(record, data.vertices, data.colors))
    {
        data = CMeshFileData();
        return false;
    }
    // Copied in one block into reserved room (written once, not zero-filled first).
    const std::span<const std::array<int, 3>> corners = CornersOf(record);
    data.triangles.reserve(corners.size());
    Toolbox::AdviseHugePages(data.triangles);
    data.triangles.assign(corners.begin(), corners.end());
    return true;
}

bool ConvertPluginMesh(const TessorelPlugin::MESH& record, CMesh& mesh, bool update)
{
    mesh.Clear();
    if (!HasPointsAndTriangles(record))
        return false;
    std::vector<Toolbox::CPoint<float>> vertices;
    CMesh::ColorSet colours;
    // The mesh reads the triangles from the record and refuses an index outside the points, changing
    // nothing: the mesh stays cleared.
    if (!DecodePoints(record, vertices, colours) ||
        !mesh.AssignGeometry(std::move(vertices), std::move(colours), CornersOf(record)))
        return false;
    if (update)
        mesh.Update(CProgressManager());
    return true;
}

bool ConvertPluginPoints(const TessorelPlugin::Vector<TessorelPlugin::POINT>& points, CLandmarkData& data)
{
    if (!HasElements(points))
        return false;
    CSimplePointSet set;
    set.Reserve(points.count);
    for (std::int32_t i = 0; i < points.count; ++i)
    {
        const TessorelPlugin::POINT& p = points.data[i];
        if (p.missing == 0 && !IsFinite(p.x, p.y, p.z))
            return false;
        // A missing point's coordinates mean nothing; keep them finite for the landmark data.
        const Toolbox::CPoint<float> position =
            IsFinite(p.x, p.y, p.z) ? Toolbox::CPoint<float>(p.x, p.y, p.z) : Toolbox::CPoint<float>();
        set.AddPoint(position, p.missing != 0, p.missingSymmetry);
    }
    AddPointSetToLandmarkData(set, data);
    return true;
}

void FillPluginMesh(const CMesh& mesh, const std::string& name, int itemId, TessorelPlugin::MESH& record)
{
    const int vertexCount = mesh.GetVertexCount();
    record.points.Release();
    record.triangles.Release();
    if (vertexCount > 0)
    {
        AllocateFresh(record.points, vertexCount);
        FillPoints(mesh, record.points.data);
    }
    // Sized for every triangle and counted while copying, so that the triangles are read once.
    const int triangleCount = mesh.GetTriangleCount();
    if (triangleCount > 0)
        AllocateFresh(record.triangles, triangleCount);
    const std::int32_t setCount = triangleCount > 0 ? FillSetTriangles(mesh, record.triangles.data) : 0;
    if (setCount == 0)
        record.triangles.Release();
    else
        record.triangles.count = setCount;
    record.name = TessorelPlugin::String(name.c_str());
    record.itemId = itemId;
}

void FillPluginPoints(const CNamedPointSet& points, const std::string& name, int itemId,
                      TessorelPlugin::LANDMARKPOINTS& record)
{
    const int count = points.points.GetCount();
    const int normalCount = points.normals.GetCount();
    record.points.Resize(count);
    for (int i = 0; i < count; ++i)
    {
        TessorelPlugin::POINT& p = record.points.data[i];
        const Toolbox::CPoint<float>& position = *points.points.GetPoint(i);
        p.missing = points.points.IsMissing(i) ? 1 : 0;
        p.missingSymmetry = points.points.GetFlag(i);
        p.x = position.x;
        p.y = position.y;
        p.z = position.z;
        const Toolbox::CPoint<float> normal =
            i < normalCount ? *points.normals.GetPoint(i) : Toolbox::CPoint<float>(0, 0, 0);
        p.nx = normal.x;
        p.ny = normal.y;
        p.nz = normal.z;
        p.name = i < static_cast<int>(points.names.size()) ? TessorelPlugin::String(points.names[i].c_str())
                                                           : TessorelPlugin::String();
    }
    record.name = TessorelPlugin::String(name.c_str());
    record.itemId = itemId;
}

} // namespace PluginHostRecords
