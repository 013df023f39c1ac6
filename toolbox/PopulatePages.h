#pragma once

#include <cstddef>

namespace Toolbox
{

// Advises huge pages for a large, fresh buffer (AdviseHugePages) and, from 32 MiB on, makes the system
// back it with memory now, in slices over the cores (ForEachSlice), instead of on its first writes. Fresh memory (every large block the C library maps anew) is cleared by the
// kernel page by page on first touch; done by the thread that then fills the buffer serially, that
// clearing costs as much as the fill. The contents are left unchanged, so the buffer may already hold
// data. A hint only: the buffer is usable either way.
void PopulatePages(void* data, std::size_t bytes);

// As PopulatePages from any size on, in one call on the calling thread: for a caller that must start no
// threads. One call backs the whole buffer without a page fault per page.
void PopulatePagesHere(void* data, std::size_t bytes);

// The same for the whole reserved storage of a vector (its capacity, constructed or not).
template <typename Vector> void PopulatePages(Vector& vector)
{
    PopulatePages(static_cast<void*>(vector.data()), vector.capacity() * sizeof(typename Vector::value_type));
}

} // namespace Toolbox
