#include "landmarks/PairLandmarkSets.h"

#include "landmarks/CLandmarkData.h"

void PairLandmarkSets(CLandmarkData& a, CLandmarkData& b, const CPrimitiveSelection* selection,
                      std::vector<std::string>* names)
{
    // Copies: selecting may append to a set whose name the other call reads.
    const std::string nameA = a.GetModelName();
    const std::string nameB = b.GetModelName();
    a.SelectCorrespondence(nameB);
    b.SelectCorrespondence(nameA);
    a.CompleteCorrespondence(b, names);
    if (!selection)
        return;
    a.RestrictPairsToSelection(selection, true);
    b.RestrictPairsToSelection(selection, false);
}
