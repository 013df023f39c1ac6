#pragma once

#include "landmarks/CLandmarkPoint.h"

#include <map>
#include <utility>
#include <vector>

class CLandmarkData;
class CPrimitiveSelection;

// How landmark points that a plug-in placed on a specimen, each standing for an atlas point, join the
// specimen's landmark data without losing what the user made there.
namespace MergeTransferredPoints
{

// The placed points by atlas point index (0-based): position, normal and the two missing flags.
using CPlacedPoints = std::map<int, CLandmarkPoint>;

struct CCounts
{
    int added = 0;      // atlas points the specimen lacked, now new points of it
    int differing = 0;  // points the specimen has, placed elsewhere (or with other flags) by the plug-in
    int replaced = 0;   // of those, the ones whose record was replaced
    int primitives = 0; // atlas primitives added to the specimen and paired with the atlas
    // The specimen's own unpaired single points paired with the atlas's in place of a new copy: (its
    // single point, the atlas's single point), both 0-based.
    std::vector<std::pair<int, int>> pairedOwn;
};

// Merges placed points into specimen, paired with atlas through the correspondence of each to the other
// (selected, or made, by model name: both sets must carry their specimen's name).
// - A point the specimen already has for an atlas point (through its pairs with the atlas, reconciled as
//   the export reconciles them; selection restricts them as it restricted the export, null: all) keeps
//   its record unless replaceDiffering; then a differing one takes the placed position, normal and flags.
// - A complete atlas single point that the specimen has not paired, whose placed point lies within
//   sameDistance of a complete single point of the specimen that is paired with nothing, is paired with
//   that single point in place of a new copy (the nearest such point; each taken once; 0: never).
// - Every other placed point becomes a new point of the specimen when an atlas primitive needs it; the new
//   points follow the specimen's own, in the atlas's order of points.
// - Each complete atlas single point, curve, patch and flexible patch (in selection) that the specimen has
//   not paired, and whose points the specimen now has, is added to the specimen with the atlas primitive's
//   name (a flexible patch with its size and set cells) and paired on both sides; each complete atlas
//   dimension over such points whose ends the specimen has and that it lacks is added; the atlas's base plane
//   is set when the specimen has none.
// "Paired" is read as the export reads it: a pair counts only when both sides' records hold it. A pair one
// side alone holds (a record kept from another project) pairs nothing; where the merge pairs one of its
// primitives, it is removed from that record.
// Nothing else changes: the specimen's points, primitives, groups and correspondences stay.
// Placed points that are not finite (unless flagged missing) are skipped.
// Returns the counts (differing counted whether or not replaced).
CCounts Merge(CLandmarkData& atlas, CLandmarkData& specimen, const CPlacedPoints& placed,
              const CPrimitiveSelection* selection, bool replaceDiffering, float sameDistance = 0.0f);

} // namespace MergeTransferredPoints
