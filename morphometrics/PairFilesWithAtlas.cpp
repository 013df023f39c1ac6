#include "morphometrics/PairFilesWithAtlas.h"

#include "morphometrics/LandmarkTransferAdvice.h"
#include "morphometrics/SpecimenName.h"

#include "project/CMeshData.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/FileTitleKey.h"
#include "landmarks/HoldsPrimitives.h"
#include "landmarks/PairLandmarkSets.h"
#include "landmarks/TurnPatchPairingRound.h"

namespace
{

using CCorrespondence = COneWayCurveCorrespondence;

// The own correspondence of set to the specimen named name with pairs, or null.
const CCorrespondence* PairedWith(const CLandmarkData& set, const std::string& name)
{
    for (int i = 0; i < set.GetNumberOfCorrespondences(); ++i)
    {
        const CCorrespondence* c = set.GetCorrespondence(i);
        if (set.IsOwnCorrespondence(i) && c->HasPairs() && c->GetTitleKeyB() == FileTitleKey(name))
            return c;
    }
    return nullptr;
}

// Gives set, as its correspondence to the specimen named other, every pair of own turned round.
void TakeBack(CLandmarkData& set, const std::string& other, const CCorrespondence& own)
{
    const CCorrespondence* active = set.GetActiveCorrespondence();
    const std::string before = active != nullptr ? active->GetNameB() : "";
    set.SelectCorrespondence(other);
    CCorrespondence& back = *set.GetActiveCorrespondence();
    for (int i = 0; i < own.GetNumberOfSinglePointPairs(); ++i)
        back.SetSinglePointPair(own.GetSinglePointPair(i).b, own.GetSinglePointPair(i).a);
    for (int i = 0; i < own.GetNumberOfCurvePairs(); ++i)
        back.SetCurvePair(own.GetCurvePair(i).b, own.GetCurvePair(i).a, own.GetCurvePair(i).reversed);
    for (int i = 0; i < own.GetNumberOfPatchPairs(); ++i)
    {
        const CCorrespondence::CPatchPairing pair = TurnPatchPairingRound(own.GetPatchPair(i));
        back.SetPatchPair(pair.a, pair.b, pair.flip, pair.rotation);
    }
    for (int i = 0; i < own.GetNumberOfFlexiblePatchPairs(); ++i)
        back.SetFlexiblePatchPair(own.GetFlexiblePatchPair(i).b, own.GetFlexiblePatchPair(i).a);
    if (!before.empty())
        set.SelectCorrespondence(before);
}

// Where one of the two holds its own pairs with the other and the other none back, the other takes them
// turned round.
void CompleteOneSided(CLandmarkData& atlas, CLandmarkData& set)
{
    const CCorrespondence* there = PairedWith(atlas, set.GetModelName());
    const CCorrespondence* back = PairedWith(set, atlas.GetModelName());
    if (there == nullptr && back != nullptr)
        TakeBack(atlas, set.GetModelName(), *back);
    else if (there != nullptr && back == nullptr)
        TakeBack(set, atlas.GetModelName(), *there);
}

// Whether pairing the two, as the point computation does, leaves any pair.
bool PairsAny(const CLandmarkData& atlas, const CLandmarkData& set)
{
    CLandmarkData a = atlas, b = set;
    PairLandmarkSets(a, b, nullptr, nullptr);
    return a.GetActiveCorrespondence() != nullptr && a.GetActiveCorrespondence()->HasPairs();
}

// The words for a specimen whose landmark file pairs nothing with the atlas. One that holds no landmarks
// (a species average) cannot be paired: Landmark Transfer in its project gives it the atlas's.
std::string Lacking(const CLandmarkData& set, const std::string& name, const std::string& atlas,
                    const std::string& again)
{
    if (!HoldsPrimitives(set))
        return "The landmark file of \"" + name + "\" (" + name +
               ".corr) holds no landmarks, so it cannot be paired with the atlas \"" + atlas +
               "\" (a species average, for one, is made without landmarks). " +
               AdviseLandmarkTransfer(atlas,
                                      "export its mesh with its landmark file again, or leave it out, and " +
                                          again + " again",
                                      false);
    std::string holds;
    for (int i = 0; i < set.GetNumberOfCorrespondences(); ++i)
        if (set.GetCorrespondence(i)->HasPairs())
            holds += (holds.empty() ? "\"" : ", \"") + set.GetCorrespondence(i)->GetNameA() + "\" with \"" +
                     set.GetCorrespondence(i)->GetNameB() + "\"";
    return "The landmark file of \"" + name + "\" (" + name +
           ".corr) pairs none of its landmarks with the atlas \"" + atlas +
           "\", and the atlas's landmark file pairs none with it: " +
           (holds.empty() ? std::string("it holds no pairing") : "it holds only the pairings of " + holds) +
           ". Pair the specimen with the atlas in its project (Edit > Correspondences..., the atlas in A, "
           "the specimen in B) and export its mesh with its landmark file again, or leave it out, and " +
           again + " again.";
}

} // namespace

bool PairFilesWithAtlas(std::vector<CMeshBlend::CMeshData>& specimens, const std::string& again,
                        const ReportFunction& report)
{
    if (specimens.empty())
        return true;
    CLandmarkData& atlas = specimens[0].GetLandmarks();
    bool paired = true;
    for (std::size_t k = 1; k < specimens.size(); ++k)
    {
        CLandmarkData& set = specimens[k].GetLandmarks();
        if (FileTitleKey(set.GetModelName()) == FileTitleKey(atlas.GetModelName()))
            continue;
        CompleteOneSided(atlas, set);
        if (!PairsAny(atlas, set))
        {
            ReportMessage(report,
                          Lacking(set, SpecimenName(specimens[k]), SpecimenName(specimens[0]), again));
            paired = false;
        }
    }
    return paired;
}
