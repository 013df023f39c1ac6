/*
 * Copies plug-in records field by field between the current form, with counted arrays and String
 * names, and the version-2 form, with standard vectors and strings. The set conversions call the
 * point conversion of their direction for each element, and names pass through ToStdString one way
 * and c_str() the other. Counts of current records are taken as they stand, so they must lie
 * within their arrays before a record comes here.
 */
#include "pluginhost/PluginRecordConversion.h"

#include <cstdint>

namespace PluginRecordConversion
{
namespace
{

// Element count of a standard vector as the records' signed 32-bit count.
template <typename T> std::int32_t CountOf(const std::vector<T>& items)
{
    // The size must not exceed 2147483647, the largest count the records can hold.
    return static_cast<std::int32_t>(items.size());
}

} // namespace

std::string ToStdString(const TessorelPlugin::String& text)
{
    // A String copy stops at the first NUL and never reads past the count.
    TessorelPlugin::String bounded(text);
    return std::string(bounded.GetText(), static_cast<std::size_t>(bounded.GetLength()));
}

TessorelPluginVersion2::POINT ToVersion2(const TessorelPlugin::POINT& point)
{
    TessorelPluginVersion2::POINT result;
    result.x = point.x;
    result.y = point.y;
    result.z = point.z;
    result.nx = point.nx;
    result.ny = point.ny;
    result.nz = point.nz;
    result.name = ToStdString(point.name);
    return result;
}

TessorelPluginVersion2::MESH ToVersion2(const TessorelPlugin::MESH& mesh)
{
    TessorelPluginVersion2::MESH result;
    // Null data or a count below 1 gives no valid pointer range, so the result keeps its empty
    // list.
    if (mesh.points.data != nullptr && mesh.points.count > 0)
    {
        result.points.assign(mesh.points.data, mesh.points.data + mesh.points.count);
    }
    if (mesh.triangles.data != nullptr && mesh.triangles.count > 0)
    {
        result.triangles.assign(mesh.triangles.data, mesh.triangles.data + mesh.triangles.count);
    }
    result.name = ToStdString(mesh.name);
    result.itemId = mesh.itemId;
    return result;
}

TessorelPluginVersion2::LANDMARKPOINTS ToVersion2(const TessorelPlugin::LANDMARKPOINTS& set)
{
    TessorelPluginVersion2::LANDMARKPOINTS result;
    if (set.points.data != nullptr && set.points.count > 0)
    {
        // Room for all points is made at once, so push_back does not have to move the points
        // already converted.
        result.points.reserve(static_cast<std::size_t>(set.points.count));
        for (std::int32_t i = 0; i < set.points.count; ++i)
        {
            result.points.push_back(ToVersion2(set.points.data[i]));
        }
    }
    result.name = ToStdString(set.name);
    result.itemId = set.itemId;
    return result;
}

TessorelPlugin::POINT FromVersion2(const TessorelPluginVersion2::POINT& point)
{
    // The flags are not assigned here, so they keep the values a new POINT starts with.
    TessorelPlugin::POINT result;
    result.x = point.x;
    result.y = point.y;
    result.z = point.z;
    result.nx = point.nx;
    result.ny = point.ny;
    result.nz = point.nz;
    // c_str() is read up to its first NUL, so a name holding "a", NUL, "b" arrives as "a".
    result.name = TessorelPlugin::String(point.name.c_str());
    return result;
}

TessorelPlugin::MESH FromVersion2(const TessorelPluginVersion2::MESH& mesh)
{
    TessorelPlugin::MESH result;
    result.points.Assign(mesh.points.data(), CountOf(mesh.points));
    result.triangles.Assign(mesh.triangles.data(), CountOf(mesh.triangles));
    result.name = TessorelPlugin::String(mesh.name.c_str());
    result.itemId = mesh.itemId;
    return result;
}

TessorelPlugin::LANDMARKPOINTS FromVersion2(const TessorelPluginVersion2::LANDMARKPOINTS& set)
{
    TessorelPlugin::LANDMARKPOINTS result;
    // The elements must exist before the loop, which assigns into data[i] instead of appending.
    result.points.Resize(CountOf(set.points));
    for (std::int32_t i = 0; i < result.points.count; ++i)
    {
        result.points.data[i] = FromVersion2(set.points[static_cast<std::size_t>(i)]);
    }
    result.name = TessorelPlugin::String(set.name.c_str());
    result.itemId = set.itemId;
    return result;
}

CPluginOperation FromVersion2(const CPluginOperationV2& operation)
{
    CPluginOperation result;
    result.name = TessorelPlugin::String(operation.name.c_str());
    result.minItems = operation.minItems;
    result.maxItems = operation.maxItems;
    result.type = operation.type;
    result.meshesOnly = operation.meshesOnly;
    // Nothing in the version-2 description is read for this field, so it is set outright; the
    // other fields are carried over.
    result.allowDuplicates = 0;
    return result;
}

} // namespace PluginRecordConversion
