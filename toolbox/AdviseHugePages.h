#pragma once

#include <cstddef>

namespace Toolbox
{

// Asks the system to back the 2 MiB-aligned part of a large, not yet touched buffer with huge pages, so
// that its first writes take a few hundred page faults instead of one per 4 KiB page (page faults on fresh
// memory dominate reading a large mesh). A hint only: nothing happens for buffers below a few MiB or where
// the system does not support it, and the buffer is usable either way.
void AdviseHugePages(const void* data, std::size_t bytes);

// The same for the storage of a vector whose capacity has been reserved.
template <typename Vector> void AdviseHugePages(const Vector& vector)
{
    AdviseHugePages(vector.data(), vector.capacity() * sizeof(typename Vector::value_type));
}

} // namespace Toolbox
