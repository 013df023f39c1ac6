/*
 * Settles patch pairs whose two opposite records hold the same odd turn. The atlas links of the
 * two sets tell which of them was in pane A; that set's record is kept and the other's is
 * rewritten from it. Pairs the links cannot decide stay unchanged and are returned, for the second
 * function to put into words for the user.
 */
#include "landmarks/ResolveOldPatchTurns.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/FileTitleKey.h"
#include "landmarks/TurnPatchPairingRound.h"

namespace
{

using CCorrespondence = COneWayCurveCorrespondence;

// Whether set's atlas link holds the specimen named other, that is set took other's landmarks with
// Auto Apply (set in pane B, other in pane A).
bool TookAtlasFrom(const CLandmarkData& set, const std::string& other)
{
    const CLandmarkData* atlas = set.GetAtlas();
    return set.GetAtlasLink().HasAtlas() && atlas != nullptr &&
           FileTitleKey(atlas->GetModelName()) == FileTitleKey(other);
}

// The pattern the earlier dialog left: both records unflipped at the same odd turn.
bool StoredByOldDialog(const CCorrespondence::CPatchPairing& mine, bool flip, int rotation)
{
    // Turning back 0 or 2 quarter turns takes the same number again, so equal even turns agree
    // with each other. A turn of 1 is undone by 3, so equal odd turns on both sides contradict
    // each other.
    return !mine.flip && !flip && mine.rotation == rotation && (rotation == 1 || rotation == 3);
}

} // namespace

std::vector<CCorrespondence::CPatchPairing> ResolveOldPatchTurns(CLandmarkData& x, CLandmarkData& y)
{
    std::vector<CCorrespondence::CPatchPairing> undecided;
    // The atlas links are compared by name, so they could not tell two sets of the same specimen
    // apart.
    if (FileTitleKey(x.GetModelName()) == FileTitleKey(y.GetModelName()))
        return undecided;
    CCorrespondence* cx = x.GetCorrespondence(x.FindCorrespondence(y.GetModelName()));
    CCorrespondence* cy = y.GetCorrespondence(y.FindCorrespondence(x.GetModelName()));
    if (cx == nullptr || cy == nullptr)
        return undecided;
    const bool xInA = TookAtlasFrom(y, x.GetModelName());
    const bool yInA = TookAtlasFrom(x, y.GetModelName());
    for (int i = 0; i < cx->GetNumberOfPatchPairs(); ++i)
    {
        const CCorrespondence::CPatchPairing mine = cx->GetPatchPair(i);
        int a = -1, rotation = 0;
        bool flip = false;
        // Only a pair that y's record leads back to the same patch of x is looked at; one-sided
        // pairs are passed over.
        if (!cy->FindPatchB(mine.b, a, flip, rotation) || a != mine.a ||
            !StoredByOldDialog(mine, flip, rotation))
            continue;
        // Equal answers mean that neither set links to the other or that both do, and neither case
        // says who was in A.
        if (xInA == yInA)
            undecided.push_back(mine);
        else if (xInA)
        {
            // x was in A, so its pairing holds and y's record gets the same pairing seen from y.
            const CCorrespondence::CPatchPairing back = TurnPatchPairingRound(mine);
            cy->SetPatchPair(back.a, back.b, back.flip, back.rotation);
        }
        else
        {
            // y was in A. Its pairing is put together from y's side, with the patch indices
            // swapped and the flip and turn found in cy, before it is turned round for x's record.
            const CCorrespondence::CPatchPairing back =
                TurnPatchPairingRound({mine.b, mine.a, flip, rotation});
            cx->SetPatchPair(back.a, back.b, back.flip, back.rotation);
        }
    }
    return undecided;
}

// The text again is set between "and" and "again." at the end of the message, so it must be a
// phrase that reads on there. With nothing undecided the result is empty.
std::string DescribeOldPatchTurns(const std::string& x, const std::string& y,
                                  const std::vector<CCorrespondence::CPatchPairing>& undecided,
                                  const std::string& again)
{
    if (undecided.empty())
        return "";
    std::string patches;
    // Patches are numbered from 1 for the reader: a = 0, b = 2 and rotation = 1 give patch p1 with
    // patch p3 (1 quarter turn).
    for (const CCorrespondence::CPatchPairing& p : undecided)
        patches += (patches.empty() ? "" : ", ") + std::string("patch p") + std::to_string(p.a + 1) +
                   " of \"" + x + "\" with patch p" + std::to_string(p.b + 1) + " of \"" + y + "\" (" +
                   std::to_string(p.rotation) + (p.rotation == 1 ? " quarter turn)" : " quarter turns)");
    return "The landmark files of \"" + x + "\" and \"" + y + "\" both hold the pairing of " + patches +
           " at the same turn, unflipped: an earlier version of Edit > Correspondences stored the turn of "
           "the "
           "patch in pane A on both sides, and neither file says which specimen was in pane A, so the patch "
           "could be read 180 degrees wrong. Pair the patch again in Edit > Correspondences... (the atlas in "
           "A, the specimen in B) and export the landmark files again, or leave the specimen out, and " +
           again + " again.";
}
