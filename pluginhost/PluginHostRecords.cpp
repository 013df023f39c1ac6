#include "pluginhost/PluginHostRecords.h"

#include "landmarks/CLandmarkData.h"
#include "project/AddPointSetToLandmarkData.h"
#include "project/CNamedPointSet.h"
#include "toolbox/AdviseHugePages.h"
#include "toolbox/CMesh.h"
#include "toolbox/CMeshFileData.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/CSimplePointSet.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// The record's points and triangles are there, every coordinate is finite and every index names a point.
bool IsValidMesh(const TessorelPlugin::MESH& record)
{
    if (!HasElements(record.points) || !HasElements(record.triangles))
        return false;
    const TessorelPlugin::MESHPOINT* points = record.points.data;
    for (std::int32_t i = 0; i < record.points.count; ++i)
    {
        if (!IsFinite(points[i].x, points[i].y, points[i].z))
            return false;
    }
    bool inside = true;
    for (std::int32_t t = 0; t < record.triangles.count; ++t) // no early exit: the loop vectorises
    {
        for (const std::int32_t index : record.triangles.data[t].index)
            inside &= index >= 0 && index < record.points.count;
    }
    return inside;
}

// Sizes a fresh vector to count elements, advising huge pages before its pages are first touched.
template <typename Vector> void SizeFresh(Vector& vector, std::size_t count)
{
    vector.reserve(count);
    Toolbox::AdviseHugePages(vector);
    vector.resize(count);
}

// A fresh array of count records for a plug-in vector (not value-initialised: every record is written),
// with huge pages advised.
template <typename T> void AllocateFresh(TessorelPlugin::Vector<T>& vector, std::int32_t count)
{
    vector.data = new T[count];
    vector.count = count;
    Toolbox::AdviseHugePages(vector.data, static_cast<std::size_t>(count) * sizeof(T));
}
} // namespace

bool ConvertPluginMesh(const TessorelPlugin::MESH& record, CMeshFileData& data)
{
    data = CMeshFileData();
    if (!IsValidMesh(record))
        return false;
    const auto vertexCount = static_cast<std::size_t>(record.points.count);
    // Filled by appending into reserved room: each element is written once (measured cheaper than sizing,
    // which zero-fills, and then writing).
    data.vertices.reserve(vertexCount);
    data.colors.reserve(vertexCount);
    Toolbox::AdviseHugePages(data.vertices);
    Toolbox::AdviseHugePages(data.colors);
    for (std::size_t i = 0; i < vertexCount; ++i)
    {
        const TessorelPlugin::MESHPOINT& p = record.points.data[i];
        data.vertices.emplace_back(p.x, p.y, p.z);
        data.colors.push_back({ColourByte(p.r), ColourByte(p.g), ColourByte(p.b)});
    }
    // A TRIANGLE is three 32-bit indices, laid out as the corners the data holds: copied in one block.
    static_assert(sizeof(TessorelPlugin::TRIANGLE) == sizeof(std::array<int, 3>));
    SizeFresh(data.triangles, static_cast<std::size_t>(record.triangles.count));
    std::memcpy(data.triangles.data(), record.triangles.data,
                data.triangles.size() * sizeof(TessorelPlugin::TRIANGLE));
    return true;
}

bool ConvertPluginMesh(const TessorelPlugin::MESH& record, CMesh& mesh, bool update)
{
    mesh.Clear();
    CMeshFileData data;
    if (!ConvertPluginMesh(record, data) ||
        !mesh.AssignGeometry(std::move(data.vertices), std::move(data.colors), data.triangles))
    {
        mesh.Clear();
        return false;
    }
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
        AllocateFresh(record.points, vertexCount);
    const bool hasColours = mesh.GetColorSetCount() > 0;
    const bool hasNormals = mesh.GetVertexNormalCount() == vertexCount;
    for (int i = 0; i < vertexCount; ++i)
    {
        TessorelPlugin::MESHPOINT& p = record.points.data[i];
        const Toolbox::CPoint<float>& v = mesh.GetVertex(i);
        p.x = v.x;
        p.y = v.y;
        p.z = v.z;
        Toolbox::CVector<float> n = hasNormals ? mesh.GetVertexNormal(i) : Toolbox::CVector<float>();
        const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        const float scale = length > 0.0f ? 1.0f / length : 0.0f;
        p.nx = n.x * scale;
        p.ny = n.y * scale;
        p.nz = n.z * scale;
        if (hasColours)
        {
            const std::uint8_t* c = mesh.GetVertexColor(i);
            p.r = c[0] / 255.0f;
            p.g = c[1] / 255.0f;
            p.b = c[2] / 255.0f;
        }
        else
        {
            p.r = 1.0f;
            p.g = 128.0f / 255.0f;
            p.b = 64.0f / 255.0f;
        }
    }
    // Sized for every triangle and counted while copying, so that the triangles are read once; unset ones
    // are left out.
    const int triangleCount = mesh.GetTriangleCount();
    if (triangleCount > 0)
        AllocateFresh(record.triangles, triangleCount);
    int k = 0;
    for (int t = 0; t < triangleCount; ++t)
    {
        if (!mesh.IsTriangleSet(t))
            continue;
        const TRI& triangle = mesh.GetTriangle(t);
        for (int c = 0; c < 3; ++c)
            record.triangles.data[k].index[c] = triangle.GetVertex(c);
        ++k;
    }
    if (k == 0)
        record.triangles.Release();
    else
        record.triangles.count = k;
    record.name = TessorelPlugin::String(name.c_str());
    record.itemId = itemId;
}

void FillPluginPoints(const CNamedPointSet& points, const std::string& name, int itemId,
                      TessorelPlugin::LANDMARKPOINTS& record)
{
    const int count = points.points.GetCount();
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
        p.nx = p.ny = p.nz = 0.0f;
        p.name = i < static_cast<int>(points.names.size()) ? TessorelPlugin::String(points.names[i].c_str())
                                                           : TessorelPlugin::String();
    }
    record.name = TessorelPlugin::String(name.c_str());
    record.itemId = itemId;
}

} // namespace PluginHostRecords
