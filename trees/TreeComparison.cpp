/*
 * Superimposes two point sets, sums the squared distances between them, and turns distances
 * sampled along tree edges into colours. Both colouring functions take square roots, gather the
 * present values, find their range and let FillEntries build the entries. ColourComparison writes
 * the roots back into the caller's results, so running it twice on the same results takes the root
 * twice; ColourRateOfChange works on a copy.
 */
#include "trees/TreeComparison.h"

#include "toolbox/CHornAlignment.h"
#include "toolbox/CSimplePointSet.h"

#include <cmath>

namespace
{

constexpr CRampBytes kMissing{0, 0, 0};
constexpr CRampBytes kAboveCut{128, 128, 128};

// The present values in order.
std::vector<float> PresentValues(const CComparisonResults& results)
{
    std::vector<float> values;
    for (const auto& edge : results)
        for (const CComparisonSample& sample : edge)
            if (!sample.missing)
                values.push_back(sample.value);
    return values;
}

// One entry per edge with samples, coloured by colour(sample); marked where mark(sample) first holds.
template <typename Colour, typename Mark>
void FillEntries(const CComparisonResults& results, CComparisonEntries& entries, Colour colour, Mark mark)
{
    entries.clear();
    for (const auto& samples : results)
    {
        if (samples.empty())
            continue;
        CComparisonEntry entry;
        entry.edge = samples.front().edge;
        entry.parent = samples.front().parent;
        entry.child = samples.front().child;
        for (std::size_t i = 0; i < samples.size(); ++i)
        {
            entry.colours.push_back(samples[i].missing ? kMissing : colour(samples[i]));
            // The found flag stops at the first match on this edge only; another edge holding an
            // equal value gets a mark of its own.
            if (!entry.found && !samples[i].missing && mark(samples[i]))
            {
                entry.found = true;
                // Dividing by the count keeps the position below 1: sample 3 of 10 gives 0.3, and
                // the last one gives 0.9.
                entry.position = static_cast<float>(i) / static_cast<float>(samples.size());
            }
        }
        // Two edges leaving the same parent share a key, and the multimap keeps both.
        entries.emplace(entry.parent, std::move(entry));
    }
}

} // namespace

void SuperimposePointSets(CSimplePointSet& a, CSimplePointSet& b)
{
    float sa = 0, sb = 0;
    Toolbox::CPoint<float> ca, cb;
    a.GetCentroidAndSpread(sa, ca);
    b.GetCentroidAndSpread(sb, cb);
    // The spread is a squared size, hence the root: a spread of 4 scales by 0.5. A set whose
    // points all coincide has spread 0 and stays unscaled, which avoids dividing by zero.
    if (sa > 0)
        a.ScaleAbout(1.0f / std::sqrt(sa), ca);
    if (sb > 0)
        b.ScaleAbout(1.0f / std::sqrt(sb), cb);
    CHornAlignment fit;
    // When no fit can be computed, both sets stay scaled but a is not moved onto b.
    if (fit.Compute(a, b))
    {
        CSimplePointSet moved;
        fit.Transform(a, moved);
        a = moved;
    }
}

void SumSquaredDistances(const CSimplePointSet& a, const CSimplePointSet& b, float& sum)
{
    sum = 0;
    for (int i = 0; i < a.GetCount() && i < b.GetCount(); ++i)
    {
        const Toolbox::CVector<float> d = *b.GetPoint(i) - *a.GetPoint(i);
        sum += d.SquaredLength();
    }
}

bool ColourComparison(CComparisonResults& results, CComparisonEntries& entries)
{
    // The values must come in as squared distances; max keeps a slightly negative one from
    // becoming NaN under the root.
    for (auto& samples : results)
        for (CComparisonSample& sample : samples)
            if (!sample.missing)
                sample.value = std::sqrt(std::max(sample.value, 0.0f));
    const std::vector<float> values = PresentValues(results);
    entries.clear();
    if (values.empty())
        return false;
    float low = 0, high = 0;
    GetMinMax(values, low, high);
    // With values from 1 to 5 the cut is 1 + 4 * 0.15 = 1.6, so the ramp is spent on the closest
    // matches.
    const float cut = low + (high - low) * 0.15f;
    FillEntries(
        results, entries,
        [&](const CComparisonSample& s)
        {
            CRampBytes bytes{};
            return s.value > cut ? kAboveCut : ValueToColor(bytes, s.value, low, cut);
        },
        [&](const CComparisonSample& s) { return s.value == low; });
    return true;
}

bool ColourRateOfChange(const CComparisonResults& results, float shortestEdge, CComparisonEntries& entries)
{
    // The factor is the same for every sample, so it changes the size of the rates but not their
    // order. A squared distance of 4 on an edge of length 2 gives 2 / 2 = 1, or 2 / 20 = 0.1 when
    // the shortest edge is below 1.
    const float scale = shortestEdge >= 1 ? 1.0f : 10.0f;
    // An edge of no length has no rate: it is drawn as missing.
    CComparisonResults rates = results;
    for (auto& samples : rates)
        for (CComparisonSample& sample : samples)
        {
            if (!sample.missing && sample.edgeLength > 0)
                sample.value = std::sqrt(std::max(sample.value, 0.0f)) / (scale * sample.edgeLength);
            else
                sample.missing = true;
        }
    const std::vector<float> values = PresentValues(rates);
    entries.clear();
    if (values.empty())
        return false;
    float low = 0, high = 0;
    GetMinMax(values, low, high);
    FillEntries(
        rates, entries,
        [&](const CComparisonSample& s)
        {
            CRampBytes bytes{};
            return ValueToColor(bytes, s.value, low, high);
        },
        [](const CComparisonSample&) { return false; });
    return true;
}
