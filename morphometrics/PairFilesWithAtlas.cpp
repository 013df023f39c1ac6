#include "morphometrics/PairFilesWithAtlas.h"

#include "morphometrics/LandmarkTransferAdvice.h"
#include "morphometrics/SpecimenName.h"

#include "project/CMeshData.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/FileTitleKey.h"
#include "landmarks/HoldsPrimitives.h"
#include "landmarks/PairLandmarkSets.h"
#include "landmarks/CPrimitiveLabel.h"
#include "landmarks/PrimitiveSlots.h"
#include "landmarks/ResolveOldPatchTurns.h"
#include "landmarks/TurnPatchPairingRound.h"
#include "toolbox/ListedInWords.h"

namespace
{

using CCorrespondence = COneWayCurveCorrespondence;

// A primitive as the messages name it: "patch p1", "curve c2".
std::string Label(int kind, int index)
{
    const char* word = kind == CPrimitiveLabel::kSinglePoint ? "point "
                       : kind == CPrimitiveLabel::kCurve     ? "curve "
                       : kind == CPrimitiveLabel::kPatch     ? "patch "
                                                             : "flexible patch ";
    return word + CPrimitiveLabel::Format(kind, index);
}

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

// Sets in c the pair p of kind (CPrimitiveLabel's code) turned round: B's primitive with A's.
void SetTurned(CCorrespondence& c, int kind, const CSlotPair& p)
{
    switch (kind)
    {
    case CPrimitiveLabel::kSinglePoint:
        c.SetSinglePointPair(p.b, p.a);
        break;
    case CPrimitiveLabel::kCurve:
        c.SetCurvePair(p.b, p.a, p.flag);
        break;
    case CPrimitiveLabel::kPatch:
    {
        const CCorrespondence::CPatchPairing back = TurnPatchPairingRound({p.a, p.b, p.flag, p.rotation});
        c.SetPatchPair(back.a, back.b, back.flip, back.rotation);
        break;
    }
    default:
        c.SetFlexiblePatchPair(p.b, p.a);
    }
}

// Whether c pairs, in kind, its primitive a with anything or anything with the other's primitive b.
bool Mentions(const CCorrespondence& c, int kind, int a, int b)
{
    for (const CSlotPair& q : GetPairsOfKind(&c, kind))
        if (q.a == a || q.b == b)
            return true;
    return false;
}

// Gives set, as its correspondence to the specimen named other, the pairs of own that pass (kind, pair)
// turned round; set's active correspondence stays the one it was. Returns the labels of those given, as
// "patch p1 with patch p2" (own's primitive first).
template <typename Pass>
std::vector<std::string> TakeBack(CLandmarkData& set, const std::string& other, const CCorrespondence& own,
                                  Pass pass)
{
    const CCorrespondence* active = set.GetActiveCorrespondence();
    const std::string before = active != nullptr ? active->GetNameB() : "";
    set.SelectCorrespondence(other);
    CCorrespondence& back = *set.GetActiveCorrespondence();
    std::vector<std::string> given;
    for (const int kind : kPairedKinds)
        for (const CSlotPair& pair : GetPairsOfKind(&own, kind))
            if (pass(back, kind, pair))
            {
                SetTurned(back, kind, pair);
                given.push_back(Label(kind, pair.a) + " with " + Label(kind, pair.b));
            }
    if (!before.empty())
        set.SelectCorrespondence(before);
    return given;
}

// The words for pairings only the landmark file of holder holds with other, whose file pairs other
// primitives with it: each is taken both ways, as a pairing only one file holds at all is.
std::string OneSidedPairs(const std::string& holder, const std::string& other,
                          const std::vector<std::string>& pairs)
{
    const std::string list = ListedInWords(pairs);
    const bool one = pairs.size() == 1;
    return "Only the landmark file of \"" + holder + "\" (" + holder + ".corr) pairs " + list + " of \"" +
           other + "\" (the first named of \"" + holder + "\"); the landmark file of \"" + other +
           "\" pairs other landmarks with it, but not " + (one ? "this one" : "these") + ". " +
           (one ? "It is" : "Each is") + " used both ways, turned round for \"" + other +
           "\". To keep both files alike, pair them in Edit > Correspondences... (the atlas in A, the "
           "specimen in B) and export the landmark files again.";
}

// Where one of the two holds its own pairs with the other and the other none back, the other takes them
// turned round. Where both hold pairs, a pairing of one whose primitives the other's record leaves unpaired
// is taken the same way, and said (report) naming the specimens (atlasName, setName).
void CompleteOneSided(CLandmarkData& atlas, CLandmarkData& set, const std::string& atlasName,
                      const std::string& setName, const ReportFunction& report)
{
    const CCorrespondence* there = PairedWith(atlas, set.GetModelName());
    const CCorrespondence* back = PairedWith(set, atlas.GetModelName());
    const auto all = [](const CCorrespondence&, int, const CSlotPair&) { return true; };
    // own's pair (a, b) is missing from the other's record when it pairs neither b nor anything with a.
    const auto missing = [](const CCorrespondence& other, int kind, const CSlotPair& pair)
    { return !Mentions(other, kind, pair.b, pair.a); };
    if (there == nullptr && back != nullptr)
        TakeBack(atlas, set.GetModelName(), *back, all);
    else if (there != nullptr && back == nullptr)
        TakeBack(set, atlas.GetModelName(), *there, all);
    else if (there != nullptr && back != nullptr)
    {
        // Copies: taking pairs into one record may move the other's storage.
        const CCorrespondence fromAtlas = *there, fromSet = *back;
        const std::vector<std::string> intoSet = TakeBack(set, atlas.GetModelName(), fromAtlas, missing);
        const std::vector<std::string> intoAtlas = TakeBack(atlas, set.GetModelName(), fromSet, missing);
        if (!intoSet.empty())
            ReportMessage(report, OneSidedPairs(atlasName, setName, intoSet));
        if (!intoAtlas.empty())
            ReportMessage(report, OneSidedPairs(setName, atlasName, intoAtlas));
    }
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
        const std::string turns = DescribeOldPatchTurns(
            SpecimenName(specimens[0]), SpecimenName(specimens[k]), ResolveOldPatchTurns(atlas, set), again);
        if (!turns.empty())
        {
            ReportMessage(report, turns);
            paired = false;
            continue;
        }
        CompleteOneSided(atlas, set, SpecimenName(specimens[0]), SpecimenName(specimens[k]), report);
        if (!PairsAny(atlas, set))
        {
            ReportMessage(report,
                          Lacking(set, SpecimenName(specimens[k]), SpecimenName(specimens[0]), again));
            paired = false;
        }
    }
    return paired;
}
