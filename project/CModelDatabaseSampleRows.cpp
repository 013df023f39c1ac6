// Finding the specimens of a point-set file whose rows of curve and patch samples a merge would add, and
// tracing their samples.

#include "project/CModelDatabase.h"

#include "project/AddPointSetToLandmarkData.h"
#include "project/CDatabaseLock.h"
#include "project/CImportQuestions.h"
#include "project/CSpecimenSet.h"
#include "project/IsSampleRowName.h"

#include "landmarks/CLandmarkData.h"

#include "toolbox/CMemoryFile.h"

#include <algorithm>

bool CModelDatabase::TraceRestatedSamples(const CSpecimenSet& set, int under, CImportQuestions& questions,
                                          CDatabaseLock& lock, std::vector<CTracedSamples>& samples)
{
    samples.clear();
    const bool replace = questions.mergeAnswer == CImportQuestions::kReplace;
    if (!questions.traceSamples || (questions.mergeAnswer != CImportQuestions::kMerge && !replace))
        return false;
    // A file that names its rows says which are samples: they are traced to tell a changed one. Replace
    // keeps no stored landmark to meet: it traces only to say which rows of a file without row names
    // are samples that become single points.
    const std::vector<std::string>& rowNames = set.GetRowNames();
    const bool named = !rowNames.empty();
    if (named && (replace || std::none_of(rowNames.begin(), rowNames.end(), IsSampleRowName)))
        return false;
    std::vector<std::pair<int, int>> traced; // (specimen of set, model item)
    for (int i = 0; i < set.GetSpecimenCount(); ++i)
    {
        const CSpecimenSet::CSpecimen& specimen = set.GetSpecimen(i);
        const int item = FindNamedItem(specimen.name, under, false);
        const int child = item != 0 ? FindChildByExtension(item, ".corr") : 0;
        Toolbox::CMemoryFile stored;
        CLandmarkData data;
        bool newerVersion = false;
        if (child == 0 || !GetFileDataUnlocked(child, stored) || !data.Read(stored, newerVersion) ||
            (data.GetNumberOfCurves() == 0 && data.GetNumberOfPatches() == 0))
            continue;
        CAddedLandmarks added;
        if (!named && !replace)
            AddPointSetToLandmarkData(specimen.points, data, true, &added, specimen.within);
        if (named || replace || !added.points.empty())
            traced.emplace_back(i, item);
    }
    if (traced.empty())
        return false;
    samples.resize(static_cast<std::size_t>(set.GetSpecimenCount()));
    lock.Release();
    for (const auto& [i, item] : traced)
        samples[static_cast<std::size_t>(i)] = questions.traceSamples(item);
    lock.Take("CModelDatabase::ImportPoints (samples)");
    return true;
}
