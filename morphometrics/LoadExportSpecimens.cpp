/*
 * Reads the landmark data of the atlas and the other specimens in a single loop that stops at the
 * first failure. Specimens, sources and repeats share one numbering, so that RemoveRepeats can
 * afterwards take the same entries out of parallel lists. After a false return the outputs hold
 * only what was reached.
 */
#include "morphometrics/LoadExportSpecimens.h"

#include "project/CMeshData.h"
#include "project/CMeshList.h"

#include "landmarks/CLandmarkReadError.h"
#include "landmarks/SameFileTitle.h"

bool LoadExportSpecimens(const CMeshBlend::CMeshInterface& atlas, const CMeshBlend::CMeshList& others,
                         const std::vector<const CMeshSearch*>* overrideSearches,
                         std::vector<CMeshBlend::CMeshData>& specimens, CMeshBlend::CMeshList* sources,
                         std::vector<int>& repeats, const ReportFunction& report,
                         const CProgressManager& progress)
{
    if (sources)
        sources->Clear();
    repeats.clear();
    specimens.clear();
    // Index 0 is the atlas and index i is entry i - 1 of others: with three others, total is 4 and
    // specimen 3 comes from others.Get(2).
    specimens.resize(static_cast<std::size_t>(others.GetCount()) + 1);
    const int total = others.GetCount() + 1;
    if (!progress.SetText("Reading landmarks..."))
        return false;
    for (int i = 0; i < total; ++i)
    {
        // Progress is told, and a cancel noticed, at every sixteenth specimen only: 0, 16, 32 and
        // so on.
        if (i % 16 == 0 && !progress.SetProgress(i, total))
            return false;
        const CMeshBlend::CMeshInterface* storage = i == 0 ? &atlas : others.Get(i - 1);
        CMeshBlend::CMeshData& specimen = specimens[static_cast<std::size_t>(i)];
        if (sources)
            sources->Add(storage ? storage->Clone() : nullptr);
        bool newerVersion = false;
        if (!storage)
        {
            ReportMessage(report, "Could not open landmark file for mesh: (not stored)");
            return false;
        }
        specimen.SetMeshInterface(storage->Clone());
        // A list of searches shorter than others is allowed; the specimens past its end get none.
        if (i > 0 && overrideSearches && i - 1 < static_cast<int>(overrideSearches->size()))
            specimen.SetOverrideSearch((*overrideSearches)[static_cast<std::size_t>(i - 1)]);
        if (!specimen.ReadLandmarks(newerVersion))
        {
            ReportMessage(report, "Could not open landmark file for mesh: " + specimen.GetName());
            ReportMessage(report, CLandmarkReadError::GetText(newerVersion, false));
            return false;
        }
        specimen.GetLandmarks().SetModelName(specimen.GetName());
        // Indices are added in rising order, which RemoveRepeats needs to erase from the back.
        if (i > 0 && SameFileTitle(specimen.GetName(), atlas.GetName()))
            repeats.push_back(i);
    }
    return true;
}
