#pragma once

#include <cstdint>

namespace TessorelPlugin
{

// The only container of the records that cross between the program and a plug-in. Its storage always
// comes from the array form of `new` and goes back through `delete[]`; both sides link the same C++
// run-time library, so an array allocated by one side may be released by the other.
// Layout: virtual-table pointer, `data`, `count` (pinned in PluginLayout.h).
template <typename T> class Vector
{
public:
    // Pointer to `count` elements, or null when the vector is empty.
    T* data = nullptr;
    // Number of elements; 0 when `data` is null.
    std::int32_t count = 0;

    Vector() = default;

    Vector(const Vector& other) { CopyFrom(other); }

    Vector& operator=(const Vector& other)
    {
        if (this != &other)
        {
            CopyFrom(other);
        }
        return *this;
    }

    virtual ~Vector() { Release(); }

    // Replaces the contents by a copy of n elements from source.
    // In:  source - n elements, or null; n - element count.
    // A null source or n <= 0 leaves the vector empty (no storage, count 0).
    void Assign(const T* source, std::int32_t n)
    {
        Release();
        if (source == nullptr || n <= 0)
        {
            return;
        }
        data = new T[n];
        count = n;
        for (std::int32_t i = 0; i < n; ++i)
        {
            data[i] = source[i];
        }
    }

    // Replaces the contents by n value-initialised elements; the old contents are lost.
    // n <= 0 leaves the vector empty.
    void Resize(std::int32_t n)
    {
        Release();
        if (n <= 0)
        {
            return;
        }
        data = new T[n]();
        count = n;
    }

    // Releases the storage; the vector is empty afterwards.
    void Release()
    {
        delete[] data;
        data = nullptr;
        count = 0;
    }

private:
    void CopyFrom(const Vector& other)
    {
        Resize(other.data != nullptr ? other.count : 0);
        for (std::int32_t i = 0; i < count; ++i)
        {
            data[i] = other.data[i];
        }
    }
};

} // namespace TessorelPlugin
