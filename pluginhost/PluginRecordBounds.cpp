#include "pluginhost/PluginRecordBounds.h"

#include <malloc.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace PluginRecordBounds
{
namespace
{
// The number of elements the array at data was allocated with. An array of a type with a destructor
// carries its count in the word in front of its first element (the C++ ABI's array cookie); for the
// others the allocator's size of the block bounds it.
template <typename T> std::size_t AllocatedElements(const T* data)
{
    if constexpr (std::is_trivially_destructible_v<T>)
        return malloc_usable_size(const_cast<T*>(data)) / sizeof(T);
    else
    {
        static_assert(alignof(T) <= sizeof(std::size_t), "the count lies right in front of the array");
        std::size_t count = 0;
        std::memcpy(&count, reinterpret_cast<const char*>(data) - sizeof(count), sizeof(count));
        return count;
    }
}

// Whether the vector holds its count. Nothing is read from a vector without data or with a count below
// 1, so those pass.
template <typename T>
bool HoldsVectorCount(const TessorelPlugin::Vector<T>& vector, const char* what, std::string& why)
{
    if (vector.data == nullptr || vector.count <= 0)
        return true;
    const std::size_t held = AllocatedElements(vector.data);
    if (static_cast<std::size_t>(vector.count) <= held)
        return true;
    why = std::string(what) + ": the count " + std::to_string(vector.count) + " exceeds the " +
          std::to_string(held) + " elements of the array";
    return false;
}
} // namespace

bool HoldsCount(const TessorelPlugin::String& text, std::string& why)
{
    return HoldsVectorCount(text, "the text", why);
}

bool HoldsCounts(const TessorelPlugin::MESH& mesh, std::string& why)
{
    return HoldsVectorCount(mesh.points, "the points", why) &&
           HoldsVectorCount(mesh.triangles, "the triangles", why) &&
           HoldsVectorCount(mesh.name, "the name", why);
}

bool HoldsCounts(const TessorelPlugin::Vector<TessorelPlugin::POINT>& points, std::string& why)
{
    if (!HoldsVectorCount(points, "the points", why))
        return false;
    for (std::int32_t i = 0; points.data != nullptr && i < points.count; ++i)
        if (!HoldsVectorCount(points.data[i].name, "a point's name", why))
            return false;
    return true;
}

bool HoldsCounts(const TessorelPlugin::LANDMARKPOINTS& set, std::string& why)
{
    return HoldsCounts(set.points, why) && HoldsVectorCount(set.name, "the name", why);
}

} // namespace PluginRecordBounds
