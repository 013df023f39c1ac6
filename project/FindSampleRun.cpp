#include "project/FindSampleRun.h"

#include "toolbox/CSimplePointSet.h"

#include <algorithm>
#include <cmath>
#include <string>

bool LiesOnSample(const Toolbox::CPoint<float>& p, const Toolbox::CPoint<float>* within,
                  const Toolbox::CPoint<float>& sample)
{
    const float size = std::max({std::abs(p.x), std::abs(p.y), std::abs(p.z)});
    const float step = 1.2e-7f * size;
    const Toolbox::CPoint<float> w =
        within ? Toolbox::CPoint<float>(within->x + step, within->y + step, within->z + step)
               : Toolbox::CPoint<float>(5e-6f * size, 5e-6f * size, 5e-6f * size);
    return std::abs(sample.x - p.x) <= w.x && std::abs(sample.y - p.y) <= w.y &&
           std::abs(sample.z - p.z) <= w.z;
}

double SampleDistance(const Toolbox::CPoint<float>& a, const Toolbox::CPoint<float>& b)
{
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

namespace
{

// The samples of one curve or patch, in their traced order.
struct CPrimitiveSamples
{
    std::vector<const CTracedSample*> samples;
    bool curve = false;
    bool used = false;
};

// The samples grouped by the primitive their name gives ("C001-005": "C001").
std::vector<CPrimitiveSamples> GroupByPrimitive(const CTracedSamples& samples)
{
    std::vector<CPrimitiveSamples> groups;
    std::string last;
    for (const CTracedSample& sample : samples)
    {
        const std::string key = sample.name.substr(0, sample.name.find('-'));
        if (groups.empty() || key != last)
        {
            groups.emplace_back();
            groups.back().curve = !key.empty() && key[0] == 'C';
        }
        groups.back().samples.push_back(&sample);
        last = key;
    }
    return groups;
}

// The rows of a block matched against one primitive's samples: those off their sample.
struct CBlockMatch
{
    std::vector<int> offRows;
    std::vector<CChangedSampleRow> off;
};

// Matches the rows (present, rising) to the group's samples in order, or backwards; false when fewer
// than half of the rows lie on their samples either way. Out: match - the better way's rows off.
bool MatchBlock(const CSimplePointSet& points, const std::vector<Toolbox::CPoint<float>>& within,
                const std::vector<int>& rows, const CPrimitiveSamples& group, CBlockMatch& match)
{
    bool found = false;
    for (const bool backwards : {false, true})
    {
        if (backwards && !group.curve)
            break;
        CBlockMatch trial;
        for (std::size_t j = 0; j < rows.size(); ++j)
        {
            const int i = rows[j];
            const auto k = static_cast<std::size_t>(i);
            const CTracedSample& sample = *group.samples[backwards ? rows.size() - 1 - j : j];
            if (LiesOnSample(*points.GetPoint(i), k < within.size() ? &within[k] : nullptr, sample.position))
                continue;
            trial.offRows.push_back(i);
            trial.off.push_back({{}, sample.name, SampleDistance(*points.GetPoint(i), sample.position)});
        }
        if (2 * trial.off.size() < rows.size() && (!found || trial.off.size() < match.off.size()))
        {
            match = std::move(trial);
            found = true;
        }
    }
    return found;
}

} // namespace

CSampleRun FindSampleRun(const CSimplePointSet& points, const std::vector<Toolbox::CPoint<float>>& within,
                         const CTracedSamples& samples)
{
    CSampleRun run;
    run.first = points.GetCount();
    std::vector<CPrimitiveSamples> groups = GroupByPrimitive(samples);
    std::vector<std::pair<int, CBlockMatch>> blocks; // (first row, its match)
    int end = points.GetCount();                     // the rows below end are not in the run yet
    while (true)
    {
        // The present rows before end, from the last; missing rows before them join the run.
        std::vector<int> present;
        for (int i = end - 1; i >= 0; --i)
            if (!points.IsMissing(i))
                present.push_back(i);
        std::reverse(present.begin(), present.end());
        CPrimitiveSamples* best = nullptr;
        CBlockMatch bestMatch;
        std::vector<int> bestRows;
        for (CPrimitiveSamples& group : groups)
        {
            if (group.used || group.samples.size() > present.size())
                continue;
            const std::vector<int> rows(present.end() - static_cast<std::ptrdiff_t>(group.samples.size()),
                                        present.end());
            CBlockMatch match;
            if (MatchBlock(points, within, rows, group, match) &&
                (best == nullptr || match.off.size() < bestMatch.off.size()))
            {
                best = &group;
                bestMatch = std::move(match);
                bestRows = rows;
            }
        }
        if (best == nullptr)
            break;
        best->used = true;
        end = bestRows.front();
        blocks.emplace_back(end, std::move(bestMatch));
    }
    if (blocks.empty())
        return run;
    run.first = end;
    for (auto block = blocks.rbegin(); block != blocks.rend(); ++block)
    {
        run.offRows.insert(run.offRows.end(), block->second.offRows.begin(), block->second.offRows.end());
        run.off.insert(run.off.end(), block->second.off.begin(), block->second.off.end());
    }
    return run;
}
