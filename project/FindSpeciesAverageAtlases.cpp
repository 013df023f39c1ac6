#include "project/FindSpeciesAverageAtlases.h"

#include "project/CModelDatabase.h"
#include "project/CModelDatabaseItems.h"
#include "project/FindExportAtlases.h"

#include <algorithm>

int FindSpeciesAverageAtlases(CModelDatabase& database, const std::vector<int>& models,
                              std::vector<int>& offered, const CProgressManager& progress)
{
    offered = models;
    std::vector<CExportAtlasCandidate> candidates;
    std::vector<int> unreadable;
    const int best = FindExportAtlases(database, models, candidates, unreadable, progress);
    // -1 is also the answer of a search that found nothing: whether it was stopped, the progress tells.
    if (best < 0 && !models.empty() && !progress.SetProgress(1, 1))
        return -1;
    int row = 0;
    int paired = -1;
    bool preselected = false;
    for (std::size_t c = 0; c < candidates.size(); ++c)
    {
        const CExportAtlasCandidate& candidate = candidates[c];
        if (database.GetItem(candidate.id).GetType() != CModelDatabase::kTypeModel)
            continue;
        auto found = std::find(offered.begin(), offered.end(), candidate.id);
        if (found == offered.end())
            found = offered.insert(offered.end(), candidate.id);
        // The export's preselection, unless it is a point set: then the model paired with the most.
        if (preselected)
            continue;
        if (static_cast<int>(c) == best || candidate.paired > paired)
        {
            row = static_cast<int>(found - offered.begin());
            paired = candidate.paired;
            preselected = static_cast<int>(c) == best;
        }
    }
    return row;
}
