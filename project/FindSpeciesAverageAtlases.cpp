#include "project/FindSpeciesAverageAtlases.h"

#include "project/CModelDatabase.h"
#include "project/CModelDatabaseItems.h"
#include "project/FindExportAtlases.h"

#include <algorithm>

int FindSpeciesAverageAtlases(CModelDatabase& database, const std::vector<int>& models,
                              std::vector<int>& offered)
{
    offered = models;
    std::vector<CExportAtlasCandidate> candidates;
    std::vector<int> unreadable;
    FindExportAtlases(database, models, candidates, unreadable);
    int row = 0;
    int paired = -1;
    for (const CExportAtlasCandidate& candidate : candidates)
    {
        if (database.GetItem(candidate.id).GetType() != CModelDatabase::kTypeModel)
            continue;
        auto found = std::find(offered.begin(), offered.end(), candidate.id);
        if (found == offered.end())
            found = offered.insert(offered.end(), candidate.id);
        if (candidate.paired > paired)
        {
            row = static_cast<int>(found - offered.begin());
            paired = candidate.paired;
        }
    }
    return row;
}
