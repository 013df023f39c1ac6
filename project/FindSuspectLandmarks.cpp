/*
 * Searches each specimen for landmarks that share one exact position and for coordinates equal to
 * a common missing-data code. Both searches pass over landmarks already marked missing. The
 * findings of one specimen are joined into a single line, shared positions before codes, while the
 * coincide flag and the list of codes gather what was met across the whole set.
 */
#include "project/FindSuspectLandmarks.h"

#include "project/CSpecimenSet.h"

#include <algorithm>
#include <array>
#include <tuple>

namespace
{

// Missing-data codes that other programs write in place of coordinates.
constexpr std::array<float, 2> kCommonCodes = {9999.0f, -999.0f};
// Read with the same index as kCommonCodes, so a new code needs an entry at the same place in both
// arrays.
constexpr std::array<const char*, 2> kCodeTexts = {"9999", "-999"};

// "landmark 3", "landmarks 3 and 7", "landmarks 3, 7 and 9" (numbers from 1).
std::string NameLandmarks(const std::vector<int>& indices)
{
    // Expects at least one index: the callers pass runs of two or more, or a list they have
    // checked is not empty.
    std::string text = indices.size() == 1 ? "landmark " : "landmarks ";
    for (std::size_t k = 0; k < indices.size(); ++k)
    {
        // For three indices, k = 1 puts a comma and k = 2, the last, puts "and".
        if (k > 0)
            text += k + 1 == indices.size() ? " and " : ", ";
        text += std::to_string(indices[k] + 1);
    }
    return text;
}

// The runs of present landmarks at exactly the same position, each in index order, ordered by their
// first landmark.
std::vector<std::vector<int>> FindCoincidentRuns(const CSimplePointSet& points)
{
    std::vector<int> order;
    for (int i = 0; i < points.GetCount(); ++i)
        if (!points.IsMissing(i))
            order.push_back(i);
    const auto key = [&](int i)
    {
        const Toolbox::CPoint<float>& p = *points.GetPoint(i);
        // The index comes last, so landmarks at equal positions sort by index and each run comes
        // out rising.
        return std::make_tuple(p.x, p.y, p.z, i);
    };
    std::sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
    // Compares exactly, without a tolerance: landmarks that differ by the smallest float step are
    // not coincident.
    const auto samePosition = [&](int a, int b)
    {
        const Toolbox::CPoint<float>& p = *points.GetPoint(a);
        const Toolbox::CPoint<float>& q = *points.GetPoint(b);
        return p.x == q.x && p.y == q.y && p.z == q.z;
    };
    std::vector<std::vector<int>> runs;
    // Sorting has put equal positions side by side. For positions A, A, B, C, C, C, k goes 0, 2,
    // 3, 6, and the runs are the first two and the last three entries; B alone gives none.
    for (std::size_t k = 0; k < order.size();)
    {
        std::size_t end = k + 1;
        while (end < order.size() && samePosition(order[k], order[end]))
            ++end;
        if (end - k > 1)
            runs.emplace_back(order.begin() + static_cast<long>(k), order.begin() + static_cast<long>(end));
        k = end;
    }
    // Vectors compare by their first element, and no landmark is in two runs, so the first
    // landmark decides.
    std::sort(runs.begin(), runs.end());
    return runs;
}

// The present landmarks that hold code as one of their coordinates.
std::vector<int> FindCode(const CSimplePointSet& points, float code)
{
    // A landmark is added once even when two or three of its coordinates hold the code.
    std::vector<int> found;
    for (int i = 0; i < points.GetCount(); ++i)
    {
        const Toolbox::CPoint<float>& p = *points.GetPoint(i);
        if (!points.IsMissing(i) && (p.x == code || p.y == code || p.z == code))
            found.push_back(i);
    }
    return found;
}

} // namespace

CSuspectLandmarks FindSuspectLandmarks(const CSpecimenSet& set)
{
    CSuspectLandmarks found;
    for (int s = 0; s < set.GetSpecimenCount(); ++s)
    {
        const CSpecimenSet::CSpecimen& specimen = set.GetSpecimen(s);
        std::vector<std::string> parts;
        for (const std::vector<int>& run : FindCoincidentRuns(specimen.points))
        {
            parts.push_back(NameLandmarks(run) + " lie at one position");
            found.coincide = true;
        }
        for (std::size_t c = 0; c < kCommonCodes.size(); ++c)
        {
            const std::vector<int> holding = FindCode(specimen.points, kCommonCodes[c]);
            if (holding.empty())
                continue;
            parts.push_back(NameLandmarks(holding) + (holding.size() == 1 ? " holds " : " hold ") +
                            kCodeTexts[c]);
            // A code found in several specimens is listed once, in the order first met.
            if (std::find(found.codes.begin(), found.codes.end(), kCodeTexts[c]) == found.codes.end())
                found.codes.push_back(kCodeTexts[c]);
        }
        // A specimen with no findings gets no line.
        if (parts.empty())
            continue;
        std::string line = specimen.name + ": ";
        // Landmarks 2 and 5 both at (9999, 9999, 9999) give two parts: "landmarks 2 and 5 lie at
        // one position; landmarks 2 and 5 hold 9999".
        for (std::size_t k = 0; k < parts.size(); ++k)
            line += (k > 0 ? "; " : "") + parts[k];
        found.lines.push_back(line);
    }
    return found;
}
