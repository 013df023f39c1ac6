#include "morphometrics/MakeRetrodeformationRequest.h"

#include "landmarks/CLandmarkData.h"
#include "morphometrics/CRetrodeformationRequest.h"

#include <algorithm>
#include <utility>
#include <vector>

void OrderAcrossMidline(Toolbox::CPoint<float>& a, Toolbox::CPoint<float>& b,
                        const std::array<float, 6>& middleVertex)
{
    const float d[3] = {a.x - middleVertex[0], a.y - middleVertex[1], a.z - middleVertex[2]};
    const float along = d[0] * middleVertex[3] + d[1] * middleVertex[4] + d[2] * middleVertex[5];
    const float squared = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (along / squared > 0)
        std::swap(a, b);
}

bool MakeRetrodeformationRequest(const CRetrodeformationPane& paneA, const CRetrodeformationPane& paneB,
                                 std::int32_t method, const std::array<std::int32_t, 10>& bounds,
                                 CRetrodeformationRequest& request, std::string& error)
{
    const bool fromPaneA = !paneA.dimensions.empty();
    const CRetrodeformationPane& pane = fromPaneA ? paneA : paneB;
    const int count = static_cast<int>(pane.dimensions.size());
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
        const auto same = [&](const auto& pair)
        { return (pair.first == a && pair.second == b) || (pair.first == b && pair.second == a); };
        if (const auto found = std::find_if(taken.begin(), taken.end(), same); found != taken.end())
        {
            repeats += (repeats.empty() ? "" : ", ") + std::string("Dim ") + std::to_string(d + 1) +
                       " joins the same two points as Dim " +
                       std::to_string(takenDimensions[found - taken.begin()] + 1);
            continue;
        }
        taken.push_back({a, b});
        takenDimensions.push_back(d);
        if (pane.hasMiddleVertex)
            OrderAcrossMidline(a, b, pane.middleVertex);
        filled.points.AddPoint(a, false, 0);
        filled.points.AddPoint(b, false, 0);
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
    filled.fromPaneA = fromPaneA;
    if (pane.hasMiddleVertex)
    {
        filled.centreVertex = pane.middleVertex;
        for (int r = 0; r < 3; ++r)
            filled.centre.SetValue(r, 0, pane.middleVertex[r]);
    }
    filled.method = method;
    filled.bounds = bounds;
    filled.progress = request.progress;
    request = std::move(filled);
    return true;
}
