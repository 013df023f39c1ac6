#pragma once

#include <cstddef>
#include <string_view>

namespace Platform
{

// One file of resources/ compiled into the program: its type ("ORIENTATION", "TXFFONT", ...), numeric id
// and bytes. The table is generated at build time from resources/resources.list.
struct CResourceEntry
{
    const char* type;
    int id;
    const unsigned char* data;
    std::size_t size;
};

// The bytes of a resource; empty (data null, size 0) when there is none of that type and id.
struct CResource
{
    const unsigned char* data = nullptr;
    std::size_t size = 0;

    bool IsValid() const { return data != nullptr; }
};

// Looks a resource up by type (compared exactly) and id. Cost: linear in the number of resources.
CResource FindResource(std::string_view type, int id);

} // namespace Platform
