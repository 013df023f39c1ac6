#include "toolbox/CHugePageMatrix.h"

#include <sys/mman.h>

CHugePageMatrix::CHugePageMatrix(std::size_t rows, std::size_t columns)
    : m_bytes(rows * columns * sizeof(double))
{
    if (m_bytes == 0)
        return;
    // Anonymous mappings come zeroed.
    void* memory = mmap(nullptr, m_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return;
    madvise(memory, m_bytes, MADV_HUGEPAGE); // advice only: without huge pages the matrix still works
    m_data = static_cast<double*>(memory);
    m_view = gsl_matrix_view_array(m_data, rows, columns);
}

CHugePageMatrix::~CHugePageMatrix()
{
    if (m_data != nullptr)
        munmap(m_data, m_bytes);
}
