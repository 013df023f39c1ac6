/*
 * Checks the chosen dimensions and turns them into a retrodeformation request of point pairs. One
 * pane is picked, its dimensions are resolved to end points, and repeated pairs are dropped.
 * MidlinePlace then derives a point and a normal from the pairs that remain, and
 * OrderAcrossMidline uses this one place to put every pair in the same order. The request is
 * replaced only at the very end, so a refusal leaves it as it was and sets error.
 */
#include "morphometrics/MakeRetrodeformationRequest.h"

#include "landmarks/CLandmarkData.h"
#include "morphometrics/CRetrodeformationRequest.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

// Swaps the pair when a lies on the side the normal points to, so that a ends on the other side.
// With the place at the origin and normal (1, 0, 0), a = (3, 0, 0) and b = (-3, 0, 0) give along 3
// and are swapped. Only a is tested; b is taken to lie across.
void OrderAcrossMidline(Toolbox::CPoint<float>& a, Toolbox::CPoint<float>& b,
                        const std::array<float, 6>& middleVertex)
{
    const float d[3] = {a.x - middleVertex[0], a.y - middleVertex[1], a.z - middleVertex[2]};
    const float along = d[0] * middleVertex[3] + d[1] * middleVertex[4] + d[2] * middleVertex[5];
    const float squared = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    // Dividing by the squared distance does not change the sign. If a sits exactly on the place, 0
    // / 0 is NaN, the comparison is false and the pair stays as it is.
    if (along / squared > 0)
        std::swap(a, b);
}

namespace
{

using Point = Toolbox::CPoint<float>;

// The midline's place for the methods: the middle vertex, unless it lies farther from the mean of the pair
// midpoints than the pair points' RMS distance from their centre (a midline surface bent far out by its
// spline, as a mislabelled pair can bend it), or there is none; then the mean of the midpoints with the
// pairs' mean direction (each taken along the running sum) as the normal.
std::array<float, 6> MidlinePlace(const std::vector<std::pair<Point, Point>>& pairs,
                                  const CRetrodeformationPane& pane)
{
    // The mean of all end points, which equals the mean of the midpoints: pairs 0, 2 and 4, 6
    // along one axis give 2/4 + 10/4 = 3. The pair count divides, so pairs must not be empty.
    double centre[3] = {0, 0, 0};
    for (const auto& [a, b] : pairs)
        for (int r = 0; r < 3; ++r)
            centre[r] += (double(a[r]) + b[r]) / (2.0 * pairs.size());
    double squares = 0;
    double direction[3] = {0, 0, 0};
    for (const auto& [a, b] : pairs)
    {
        double d[3];
        double along = 0;
        for (int r = 0; r < 3; ++r)
        {
            squares += std::pow(a[r] - centre[r], 2) + std::pow(b[r] - centre[r], 2);
            d[r] = double(b[r]) - a[r];
            along += d[r] * direction[r];
        }
        // Pairs may be chosen in either order, and opposite ones would cancel out. A difference of
        // (2, 0, 0) followed by (-4, 0, 0) has along = -8, so the second is subtracted and the sum
        // is (6, 0, 0). The first pair meets a zero sum and goes in unchanged, which sets the
        // sense of the normal.
        for (int r = 0; r < 3; ++r)
            direction[r] += along >= 0 ? d[r] : -d[r];
    }
    const double radius = std::sqrt(squares / (2.0 * pairs.size()));
    if (pane.hasMiddleVertex)
    {
        double distance = 0;
        for (int r = 0; r < 3; ++r)
            distance += std::pow(pane.middleVertex[r] - centre[r], 2);
        if (std::sqrt(distance) <= radius)
            return pane.middleVertex;
    }
    const double length =
        std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
    std::array<float, 6> place{};
    for (int r = 0; r < 3; ++r)
    {
        place[r] = static_cast<float>(centre[r]);
        // The sum above never gets shorter, so length is 0 only when the two ends of every pair
        // coincide. The normal is then zero and OrderAcrossMidline swaps nothing.
        place[3 + r] = length > 0 ? static_cast<float>(direction[r] / length) : 0.0f;
    }
    return place;
}

} // namespace

bool MakeRetrodeformationRequest(const CRetrodeformationPane& paneA, const CRetrodeformationPane& paneB,
                                 std::int32_t method, const std::array<std::int32_t, 10>& bounds,
                                 CRetrodeformationRequest& request, std::string& error)
{
    // Pane A wins as soon as it has a chosen dimension; those of pane B are then ignored.
    const bool fromPaneA = !paneA.dimensions.empty();
    const CRetrodeformationPane& pane = fromPaneA ? paneA : paneB;
    const int count = static_cast<int>(pane.dimensions.size());
    // With nothing chosen, absent landmarks do not matter and the message about too few dimensions
    // is given instead.
    if (count > 0 && !pane.landmarks)
    {
        error = "The pane of the chosen dimensions holds no mesh.";
        return false;
    }
    if (count < kMinimumRetrodeformationDimensions)
    {
        error = "Retrodeformation needs at least " + std::to_string(kMinimumRetrodeformationDimensions) +
                " complete dimensions; " + std::to_string(count) + (count == 1 ? " is" : " are") + " chosen.";
        return false;
    }
    CRetrodeformationRequest filled;
    // Each distinct pair of end points counts once: a dimension joining the same two points as one chosen
    // before adds nothing to what the pairs determine.
    std::vector<std::pair<Toolbox::CPoint<float>, Toolbox::CPoint<float>>> taken;
    // Runs parallel to taken: entry k is the dimension that pair k came from.
    std::vector<int> takenDimensions;
    std::string repeats;
    for (const int d : pane.dimensions)
    {
        Toolbox::CPoint<float> a;
        Toolbox::CPoint<float> b;
        if (!pane.landmarks->GetDimensionEndPoints(d, a, b))
        {
            error =
                "Dimension " + std::to_string(d + 1) + " is no longer complete: choose the dimensions again.";
            return false;
        }
        // The points are compared exactly and in both orders, since a dimension from a to b spans
        // the same pair as one from b to a.
        const auto same = [&](const auto& pair)
        { return (pair.first == a && pair.second == b) || (pair.first == b && pair.second == a); };
        if (const auto found = std::find_if(taken.begin(), taken.end(), same); found != taken.end())
        {
            // Numbers are shown counted from 1: if dimensions 0 and 4 join the same points, this
            // reads "Dim 5 joins the same two points as Dim 1".
            repeats += (repeats.empty() ? "" : ", ") + std::string("Dim ") + std::to_string(d + 1) +
                       " joins the same two points as Dim " +
                       std::to_string(takenDimensions[found - taken.begin()] + 1);
            continue;
        }
        taken.push_back({a, b});
        takenDimensions.push_back(d);
    }
    const int distinct = static_cast<int>(taken.size());
    if (distinct < kMinimumRetrodeformationDimensions)
    {
        error = "Retrodeformation needs at least " + std::to_string(kMinimumRetrodeformationDimensions) +
                " complete dimensions joining different points; " + std::to_string(count) +
                " are chosen, but " + repeats + ", so " + std::to_string(distinct) +
                (distinct == 1 ? " counts" : " count") + ". Choose dimensions that join other points.";
        return false;
    }
    const std::array<float, 6> place = MidlinePlace(taken, pane);
    for (std::size_t k = 0; k < taken.size(); ++k)
    {
        // Copies, so the swap leaves taken alone. Points go in by twos, so those at 2k and 2k + 1
        // belong to dimension entry k.
        auto [a, b] = taken[k];
        OrderAcrossMidline(a, b, place);
        filled.points.AddPoint(a, false, 0);
        filled.points.AddPoint(b, false, 0);
        filled.dimensions.push_back(takenDimensions[k]);
    }
    filled.fromPaneA = fromPaneA;
    filled.centreVertex = place;
    for (int r = 0; r < 3; ++r)
        filled.centre.SetValue(r, 0, place[r]);
    filled.method = method;
    filled.bounds = bounds;
    // The assignment below replaces the whole request, so the caller's progress has to be carried
    // over first.
    filled.progress = request.progress;
    request = std::move(filled);
    return true;
}
