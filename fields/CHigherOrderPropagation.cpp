// The propagation of the higher-order distance field: empty cells get inverse-distance blends of the
// fitted cells around them.
#include "fields/CHigherOrderDistanceField.h"

#include "toolbox/CProgressManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace
{

float CentreDistance(const float a[3], const float b[3])
{
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool IsZeroFactor(float factor)
{
    return std::fabs(factor) / 10000000.0f >= std::fabs(factor);
}

// Sum of polynomials divided by their distances, kept as (key, coefficient) sorted by key: the same float
// operations, in the same order, as adding each CPolynomial::Divide result with CPolynomial::Add.
class CWeightedSum
{
public:
    void Add(const CPolynomial& polynomial, float d)
    {
        const float inverse = IsZeroFactor(d) ? 1.0f : static_cast<float>(1.0 / d);
        // Divide first: every term of this polynomial is scaled, then merged into the sum in list order.
        for (const CPolynomial::Term& term : polynomial.GetTerms())
        {
            const float scaled = IsZeroFactor(d) ? term.coefficient : term.coefficient * inverse;
            Merge(term, scaled);
        }
    }
    CPolynomial Result(float weight) const
    {
        const float inverse = IsZeroFactor(weight) ? 1.0f : static_cast<float>(1.0 / weight);
        CPolynomial result;
        for (const CPolynomial::Term& term : m_terms)
            result.AddTerm(IsZeroFactor(weight) ? term.coefficient : term.coefficient * inverse, term.ex,
                           term.ey, term.ez);
        return result;
    }

private:
    void Merge(const CPolynomial::Term& term, float coefficient)
    {
        auto at =
            std::lower_bound(m_terms.begin(), m_terms.end(), term.Key(),
                             [](const CPolynomial::Term& t, std::uint32_t key) { return t.Key() < key; });
        if (at != m_terms.end() && at->Key() == term.Key())
        {
            at->coefficient += coefficient;
            return;
        }
        CPolynomial::Term copy = term;
        copy.coefficient = coefficient;
        m_terms.insert(at, copy);
    }

    std::vector<CPolynomial::Term> m_terms;
};

// The polynomials of one pass as dense tables over the 27 monomials with exponents up to 2 (slot
// ex + 3 ey + 9 ez, which runs in key order), so that a blend adds coefficients without searching.
struct CDenseTerms
{
    float coefficients[27];
    std::uint32_t present = 0;

    // False for a polynomial with an exponent above 2 or a repeated monomial.
    bool From(const CPolynomial& polynomial)
    {
        present = 0;
        for (const CPolynomial::Term& t : polynomial.GetTerms())
        {
            if (t.ex > 2 || t.ey > 2 || t.ez > 2)
                return false;
            const int slot = t.ex + 3 * t.ey + 9 * t.ez;
            if (present & (1u << slot))
                return false;
            present |= 1u << slot;
            coefficients[slot] = t.coefficient;
        }
        return true;
    }
};

struct CCandidate
{
    float d;
    int index; // position in the list of fitted cells
    bool operator<(const CCandidate& other) const
    {
        return d < other.d || (d == other.d && index < other.index);
    }
};

// A candidate as one sortable word: the distance's bits (ordered as the distance, which is not negative)
// above the position in the fitted list, so that ties go to the earlier cell.
std::uint64_t CandidateKey(float d, int position)
{
    std::uint32_t bits;
    std::memcpy(&bits, &d, 4);
    return (static_cast<std::uint64_t>(bits) << 32) | static_cast<std::uint32_t>(position);
}

CCandidate FromKey(std::uint64_t key)
{
    const std::uint32_t bits = static_cast<std::uint32_t>(key >> 32);
    float d;
    std::memcpy(&d, &bits, 4);
    return {d, static_cast<int>(key & 0xffffffffu)};
}

// The blend of the sorted candidates over dense tables: per monomial the same float sums, in candidate
// order, as adding CPolynomial::Divide results.
CPolynomial BlendDense(const std::vector<std::uint64_t>& candidates, const std::vector<CDenseTerms>& dense)
{
    float sum[27] = {};
    std::uint32_t present = 0;
    float weight = 0;
    for (const std::uint64_t key : candidates)
    {
        const CCandidate c = FromKey(key);
        weight += 1.0f / c.d;
        const float inverse = IsZeroFactor(c.d) ? 1.0f : static_cast<float>(1.0 / c.d);
        const CDenseTerms& terms = dense[c.index];
        for (std::uint32_t bits = terms.present; bits != 0; bits &= bits - 1)
        {
            const int slot = __builtin_ctz(bits);
            const float scaled = terms.coefficients[slot] * inverse;
            sum[slot] = (present & (1u << slot)) ? sum[slot] + scaled : scaled;
        }
        present |= terms.present;
    }
    const float inverse = IsZeroFactor(weight) ? 1.0f : static_cast<float>(1.0 / weight);
    CPolynomial result;
    for (std::uint32_t bits = present; bits != 0; bits &= bits - 1)
    {
        const int slot = __builtin_ctz(bits);
        result.AddTerm(sum[slot] * inverse, slot % 3, (slot / 3) % 3, slot / 9);
    }
    return result;
}

template <typename ItemAt>
CPolynomial BlendSparse(const std::vector<std::uint64_t>& candidates, const std::vector<int>& fitted,
                        ItemAt&& itemAt)
{
    float weight = 0;
    CWeightedSum sum;
    for (const std::uint64_t key : candidates)
    {
        const CCandidate c = FromKey(key);
        weight += 1.0f / c.d;
        sum.Add(itemAt(fitted[c.index]).polynomial, c.d);
    }
    return sum.Result(weight);
}

} // namespace

CPolynomial CHigherOrderDistanceField::BlendPolynomials(const std::vector<const CVolItem*>& items,
                                                        const float centre[3], float radius)
{
    std::vector<CCandidate> sorted;
    sorted.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        sorted.push_back({CentreDistance(items[i]->centre, centre), static_cast<int>(i)});
    std::sort(sorted.begin(), sorted.end());
    float weight = 0;
    CPolynomial sum;
    int used = 0;
    for (const CCandidate& c : sorted)
    {
        if (!(c.d <= radius))
            break;
        weight += 1.0f / c.d;
        sum = sum.Add(items[c.index]->polynomial.Divide(c.d));
        ++used;
    }
    if (used < 3)
        return CPolynomial();
    return IsZeroFactor(weight) ? sum : sum.Divide(weight);
}

bool CHigherOrderDistanceField::PropagateField(const CProgressManager& progress)
{
    progress.SetText("Propogating Field (1 of 2)");
    const int nx = m_counts[0], ny = m_counts[1], nz = m_counts[2];
    const int total = nx * ny * nz;
    const float extents[3] = {m_outer[1] - m_outer[0], m_outer[3] - m_outer[2], m_outer[5] - m_outer[4]};
    const float diagonal =
        std::sqrt(extents[0] * extents[0] + extents[1] * extents[1] + extents[2] * extents[2]);
    float spacing[3];
    for (int a = 0; a < 3; ++a)
        spacing[a] = (m_inner[2 * a + 1] - m_inner[2 * a]) / static_cast<float>(m_counts[a] - 1);
    float radius =
        *std::min_element(extents, extents + 3) * 25.0f / static_cast<float>(std::min({nx, ny, nz}));
    std::size_t previous = 0;
    std::vector<int> fitted;              // linear cell indexes, in slice, row, column order
    std::vector<int> listPosition(total); // position in fitted, or -1
    std::vector<CDenseTerms> dense;
    const auto itemAt = [&](int index) -> CVolItem&
    { return GetItem(index % nx, (index / nx) % ny, index / (nx * ny)); };
    for (;;)
    {
        fitted.clear();
        std::fill(listPosition.begin(), listPosition.end(), -1);
        for (int index = 0; index < total; ++index)
            if (!itemAt(index).polynomial.IsEmpty())
            {
                listPosition[index] = static_cast<int>(fitted.size());
                fitted.push_back(index);
            }
        if (!progress.SetProgress(static_cast<int>(fitted.size()), total))
            return false;
        if (fitted.size() >= static_cast<std::size_t>(total / 3))
            break;
        if (fitted.size() == previous)
        {
            // Nothing new: with the radius across the whole box no blend can ever succeed.
            if (radius >= diagonal)
                break;
            radius *= 1.5f;
        }
        else
            previous = fitted.size();
        // Dense tables of this pass's fitted polynomials, when every one fits them.
        dense.resize(fitted.size());
        bool allDense = true;
        for (std::size_t f = 0; f < fitted.size() && allDense; ++f)
            allDense = dense[f].From(itemAt(fitted[f]).polynomial);
        int reach[3];
        long long boxCells = 1;
        for (int a = 0; a < 3; ++a)
        {
            reach[a] = static_cast<int>(std::min(radius / spacing[a] + 1.0f, 2000.0f));
            boxCells *= 2LL * reach[a] + 1;
        }
        const bool scanBox = boxCells < static_cast<long long>(fitted.size());
        // The empty cells are independent within a pass (they read only the fitted list): blend them in
        // ranges on several threads; every cell gets the same polynomial whatever thread computes it.
        std::atomic<bool> stop{false};
        const auto blendRange = [&](int begin, int end, bool reports)
        {
            std::vector<std::uint64_t> candidates;
            for (int index = begin; index < end && !stop.load(std::memory_order_relaxed); ++index)
            {
                if (reports && (index & 1023) == 1023 &&
                    !progress.SetProgress(static_cast<int>(fitted.size()), total))
                    stop = true;
                CVolItem& item = itemAt(index);
                if (listPosition[index] >= 0)
                    continue;
                candidates.clear();
                const auto consider = [&](int other)
                {
                    const float d = CentreDistance(itemAt(other).centre, item.centre);
                    if (d <= radius)
                        candidates.push_back(CandidateKey(d, listPosition[other]));
                };
                if (scanBox)
                {
                    const int i = index % nx, j = (index / nx) % ny, k = index / (nx * ny);
                    for (int c = std::max(k - reach[2], 0); c <= std::min(k + reach[2], nz - 1); ++c)
                        for (int b = std::max(j - reach[1], 0); b <= std::min(j + reach[1], ny - 1); ++b)
                            for (int a = std::max(i - reach[0], 0); a <= std::min(i + reach[0], nx - 1); ++a)
                            {
                                const int other = (c * ny + b) * nx + a;
                                if (listPosition[other] >= 0)
                                    consider(other);
                            }
                }
                else
                    for (int other : fitted)
                        consider(other);
                if (candidates.size() < 3)
                    continue;
                std::sort(candidates.begin(), candidates.end());
                item.polynomial =
                    allDense ? BlendDense(candidates, dense) : BlendSparse(candidates, fitted, itemAt);
            }
        };
        // An exception of any range (memory running out) stops the others and is passed on from here
        // once every range has ended.
        std::mutex failureLock;
        std::exception_ptr failure;
        const auto guardedRange = [&](int begin, int end, bool reports)
        {
            try
            {
                blendRange(begin, end, reports);
            }
            catch (...)
            {
                std::lock_guard<std::mutex> lock(failureLock);
                if (!failure)
                    failure = std::current_exception();
                stop = true;
            }
        };
        const int threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
        std::vector<std::thread> workers;
        const int chunk = (total + threads - 1) / threads;
        int started = 1; // ranges handed out; range 0 is this thread's
        try
        {
            for (; started < threads; ++started)
                workers.emplace_back(guardedRange, std::min(started * chunk, total),
                                     std::min((started + 1) * chunk, total), false);
        }
        catch (const std::system_error&)
        {
            // No thread to be had: the ranges not handed out run here.
        }
        guardedRange(0, std::min(chunk, total), true);
        for (int t = started; t < threads; ++t)
            guardedRange(std::min(t * chunk, total), std::min((t + 1) * chunk, total), false);
        for (std::thread& worker : workers)
            worker.join();
        if (failure)
            std::rethrow_exception(failure);
        if (stop)
            return false;
    }
    m_finalRadius = radius;
    progress.SetProgress(total, total);
    return true;
}
