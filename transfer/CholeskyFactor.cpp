#include "transfer/CholeskyFactor.h"

#include "transfer/SparseMatrix.h"

#include "toolbox/PopulatePages.h"

#include <cholmod.h>
#include <omp.h>

#include <cmath>
#include <cstring>
#include <vector>

struct CholeskyFactor::Impl
{
    cholmod_common common;
    cholmod_factor* factor = nullptr;
    int size = 0;
    // The pattern the ordering and symbolic factor were made for.
    std::vector<int> columnStarts;
    std::vector<int> rowIndices;
    // The order the analysis was given; empty when it found its own.
    std::vector<int> order;
    bool populateOverCores = false;
};

namespace
{

// A read-only CHOLMOD view of the matrix's arrays (nothing is copied).
cholmod_sparse ViewOf(const SparseMatrix& matrix)
{
    cholmod_sparse view;
    std::memset(&view, 0, sizeof view);
    view.nrow = static_cast<std::size_t>(matrix.rows);
    view.ncol = static_cast<std::size_t>(matrix.columns);
    view.nzmax = static_cast<std::size_t>(matrix.GetEntryCount());
    view.p = const_cast<int*>(matrix.columnStarts.data());
    view.i = const_cast<int*>(matrix.rowIndices.data());
    view.x = const_cast<double*>(matrix.values.data());
    view.stype = -1;
    view.itype = CHOLMOD_INT;
    view.xtype = CHOLMOD_REAL;
    view.dtype = CHOLMOD_DOUBLE;
    view.sorted = 1;
    view.packed = 1;
    return view;
}

// The solver opens OpenMP teams of a fixed four threads, only to clear and scatter into the factor's
// columns; its arithmetic runs in the BLAS on the calling thread. Every team waits for threads that a busy
// machine has not scheduled yet, which made a factorisation several times slower; on one thread the
// results are the same. While it lives, the calling thread's parallel regions run on that thread alone.
class SerialTeams
{
public:
    SerialTeams() : m_levels(omp_get_max_active_levels()) { omp_set_max_active_levels(0); }
    ~SerialTeams() { omp_set_max_active_levels(m_levels); }
    SerialTeams(const SerialTeams&) = delete;
    SerialTeams& operator=(const SerialTeams&) = delete;

private:
    int m_levels;
};

// Gives a supernodal factor that holds only its analysis the storage of its values, backed by (huge) pages
// at once, over the cores or by this thread alone, instead of page by page on the factorisation's first
// writes: those page faults cost a fresh factor of a large surface more than its arithmetic. A factor that
// has values is left as it is.
void MakeNumericStorage(cholmod_factor& factor, cholmod_common& common, bool overCores)
{
    if (factor.xtype != CHOLMOD_PATTERN || !factor.is_super)
        return;
    if (cholmod_change_factor(CHOLMOD_REAL, 1, 1, 1, 1, &factor, &common) && factor.x != nullptr)
    {
        if (overCores)
            Toolbox::PopulatePages(factor.x, factor.xsize * sizeof(double));
        else
            Toolbox::PopulatePagesHere(factor.x, factor.xsize * sizeof(double));
    }
}

bool IsSymmetricLower(const SparseMatrix& matrix)
{
    return matrix.rows == matrix.columns && matrix.flags == kSparseSymmetricLower &&
           matrix.columnStarts.size() == static_cast<std::size_t>(matrix.columns) + 1;
}

// Whether order is empty or a permutation of 0..n-1.
bool IsOrderOf(const std::vector<int>& order, int n)
{
    if (order.empty())
        return true;
    if (order.size() != static_cast<std::size_t>(n))
        return false;
    std::vector<char> seen(order.size(), 0);
    for (const int k : order)
    {
        if (k < 0 || k >= n || seen[k])
            return false;
        seen[k] = 1;
    }
    return true;
}

} // namespace

CholeskyFactor::CholeskyFactor() : m_impl(new Impl)
{
    cholmod_start(&m_impl->common);
    cholmod_common& common = m_impl->common;
    common.print = 0;
    common.error_handler = nullptr;
    common.nmethods = 1;
    common.method[0].ordering = CHOLMOD_METIS;
    common.postorder = 1;
    common.supernodal = CHOLMOD_SUPERNODAL;
    common.final_ll = 1;
    // Supernodes of up to 16 columns are always merged with their parent, and larger ones while the
    // explicit zeros stay few: with the default (4, 16, 48 columns) the factors of surface systems break
    // into thousands of small supernodes, each paying the solver's per-supernode costs (a parallel region,
    // small BLAS calls) that outweigh its arithmetic.
    common.nrelax[0] = 16;
    common.nrelax[1] = 48;
    common.nrelax[2] = 128;
    common.zrelax[0] = 0.8;
    common.zrelax[1] = 0.2;
    common.zrelax[2] = 0.1;
}

CholeskyFactor::~CholeskyFactor()
{
    Release();
    cholmod_finish(&m_impl->common);
    delete m_impl;
}

void CholeskyFactor::Release()
{
    if (m_impl->factor != nullptr)
        cholmod_free_factor(&m_impl->factor, &m_impl->common);
    m_impl->factor = nullptr;
    m_impl->columnStarts.clear();
    m_impl->rowIndices.clear();
    m_impl->order.clear();
    m_factored = false;
}

void CholeskyFactor::PopulateOverCores(bool overCores)
{
    m_impl->populateOverCores = overCores;
}

void CholeskyFactor::Invalidate()
{
    m_factored = false;
}

bool CholeskyFactor::HasAnalysisFor(const SparseMatrix& matrix, const std::vector<int>& order) const
{
    return m_impl->factor != nullptr && matrix.columnStarts == m_impl->columnStarts &&
           matrix.rowIndices == m_impl->rowIndices && order == m_impl->order;
}

bool CholeskyFactor::Analyse(const SparseMatrix& matrix)
{
    return Analyse(matrix, {});
}

bool CholeskyFactor::Analyse(const SparseMatrix& matrix, const std::vector<int>& order)
{
    Release();
    if (!IsSymmetricLower(matrix) || matrix.columns == 0 || !IsOrderOf(order, matrix.columns))
        return false;
    const SerialTeams serial;
    cholmod_sparse view = ViewOf(matrix);
    cholmod_common& common = m_impl->common;
    if (order.empty())
        m_impl->factor = cholmod_analyze(&view, &common);
    else
    {
        common.method[0].ordering = CHOLMOD_GIVEN;
        m_impl->factor = cholmod_analyze_p(&view, const_cast<int*>(order.data()), nullptr, 0, &common);
        common.method[0].ordering = CHOLMOD_METIS;
    }
    if (m_impl->factor == nullptr || common.status < CHOLMOD_OK)
    {
        Release();
        return false;
    }
    m_impl->size = matrix.columns;
    m_impl->columnStarts = matrix.columnStarts;
    m_impl->rowIndices = matrix.rowIndices;
    m_impl->order = order;
    return true;
}

bool CholeskyFactor::FindOrder(const SparseMatrix& pattern, std::vector<int>& order)
{
    order.clear();
    if (!IsSymmetricLower(pattern) || pattern.columns == 0)
        return false;
    CholeskyFactor solver;
    const SerialTeams serial;
    cholmod_sparse view = ViewOf(pattern);
    order.resize(static_cast<std::size_t>(pattern.columns));
    if (!cholmod_metis(&view, nullptr, 0, 1, order.data(), &solver.m_impl->common) ||
        solver.m_impl->common.status < CHOLMOD_OK || !IsOrderOf(order, pattern.columns))
    {
        order.clear();
        return false;
    }
    return true;
}

bool CholeskyFactor::Factorise(const SparseMatrix& matrix)
{
    const SerialTeams serial;
    m_factored = false;
    if (m_impl->factor == nullptr || !IsSymmetricLower(matrix) || matrix.columns != m_impl->size)
        return false;
    cholmod_sparse view = ViewOf(matrix);
    MakeNumericStorage(*m_impl->factor, m_impl->common, m_impl->populateOverCores);
    const int ok = cholmod_factorize(&view, m_impl->factor, &m_impl->common);
    // CHOLMOD only warns on a matrix that is not positive definite: the factor then stops at `minor`.
    if (!ok || m_impl->common.status < CHOLMOD_OK || m_impl->common.status == CHOLMOD_NOT_POSDEF ||
        m_impl->factor->minor < m_impl->factor->n)
    {
        Release();
        return false;
    }
    m_factored = true;
    return true;
}

bool CholeskyFactor::CopyAnalysis(const CholeskyFactor& other)
{
    Release();
    if (other.m_impl->factor == nullptr)
        return false;
    m_impl->factor = cholmod_copy_factor(other.m_impl->factor, &m_impl->common);
    if (m_impl->factor == nullptr)
        return false;
    m_impl->size = other.m_impl->size;
    m_impl->columnStarts = other.m_impl->columnStarts;
    m_impl->rowIndices = other.m_impl->rowIndices;
    m_impl->order = other.m_impl->order;
    return true;
}

bool CholeskyFactor::Factor(const SparseMatrix& matrix)
{
    return Factor(matrix, {});
}

bool CholeskyFactor::Factor(const SparseMatrix& matrix, const std::vector<int>& order)
{
    if (IsSymmetricLower(matrix) && HasAnalysisFor(matrix, order))
        return Factorise(matrix);
    return Analyse(matrix, order) && Factorise(matrix);
}

bool CholeskyFactor::Solve(const double* rhs, int count, double* solution) const
{
    const SerialTeams serial;
    if (!m_factored || count <= 0)
        return false;
    cholmod_common& common = m_impl->common;
    const std::size_t n = static_cast<std::size_t>(m_impl->size);
    cholmod_dense b;
    std::memset(&b, 0, sizeof b);
    b.nrow = n;
    b.ncol = static_cast<std::size_t>(count);
    b.nzmax = n * b.ncol;
    b.d = n;
    b.x = const_cast<double*>(rhs);
    b.xtype = CHOLMOD_REAL;
    b.dtype = CHOLMOD_DOUBLE;
    cholmod_dense* x = cholmod_solve(CHOLMOD_A, m_impl->factor, &b, &common);
    if (x == nullptr || common.status < CHOLMOD_OK)
    {
        if (x != nullptr)
            cholmod_free_dense(&x, &common);
        return false;
    }
    const double* values = static_cast<const double*>(x->x);
    bool finite = true;
    for (std::size_t k = 0; k < b.nzmax; ++k)
    {
        finite = finite && std::isfinite(values[k]);
        solution[k] = values[k];
    }
    cholmod_free_dense(&x, &common);
    return finite;
}

double CholeskyFactor::GetFactorEntries() const
{
    return m_impl->factor != nullptr ? m_impl->common.lnz : 0.0;
}

bool CholeskyFactor::FactorAndSolve(const SparseMatrix& matrix, const double* rhs, double* solution)
{
    CholeskyFactor factor;
    return factor.Factor(matrix) && factor.Solve(rhs, 1, solution);
}
