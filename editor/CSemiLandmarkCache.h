#pragma once

#include "toolbox/CPoint.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/CVector.h"

#include <array>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CLandmarkData;

// The semi-landmarks of one pane's specimen: one entry per single point and per surface sample of a curve
// or patch, each with the point on the surface, the point it was projected from, a normal and its owner.
// The entries of one primitive are contiguous, single points first, then curves, then patches, each by
// primitive index. The record has no lock; its owner guards it.
class CSemiLandmarkCache
{
public:
    static constexpr int kSinglePoint = 0;
    static constexpr int kCurve = 1;
    static constexpr int kPatch = 2;
    static constexpr int kFlexiblePatch = 3;
    static constexpr int kKindCount = 4;

    // Owner of an entry: kind, then primitive index.
    using COwner = std::pair<int, int>;

    // An empty cache: revision -1.
    CSemiLandmarkCache() = default;

    // Revision -1, entries and counts removed (capacity kept); the report and flagged entries stay.
    void Clear();

    // Reserves room for n entries.
    void Reserve(int n);

    // Appends one entry. The surface and reference points carry their own missing flag and second flag.
    void AddEntry(const Toolbox::CPoint<float>& surface, bool surfaceMissing, std::uint8_t surfaceFlag,
                  const Toolbox::CPoint<float>& reference, bool referenceMissing, std::uint8_t referenceFlag,
                  const Toolbox::CVector<float>& normal, const COwner& owner);

    // Appends count entries of other starting at entry first (the caller keeps first + count within it).
    void CopyEntries(const CSemiLandmarkCache& other, int first, int count);

    // Sets the number of entries primitive index of kind contributed, lengthening the kind's list with
    // zeros as needed. A negative index does nothing.
    void SetCount(int kind, int index, int count);

    // The number of entries primitive index of kind contributed; 0 when the kind's list is shorter.
    int GetCount(int kind, int index) const;

    // Looks for three kinds of defect and rewrites the report and the flagged entries: present entries
    // projected tolerance or farther (or a NaN distance); entries of curves, patches and flexible patches
    // whose normal makes a right angle or more with the sum of their primitive's normals (primitives with
    // a missing point in landmarks exempt); and entries of different primitives at most tolerance / 10
    // apart (only the earlier entry's primitive is named, both entries are flagged). The report lists the
    // one-based primitive numbers by section and kind; it is empty when nothing was found.
    // Cost: O(n log n) for well-spread entries (a kd-tree finds the close pairs).
    void CheckConsistency(float tolerance, const CLandmarkData& landmarks);

    int GetEntryCount() const { return surfacePoints.GetCount(); }

    int revision = -1;
    CSimplePointSet surfacePoints;
    CSimplePointSet referencePoints;
    std::vector<Toolbox::CVector<float>> normals;
    std::vector<COwner> owners;
    std::array<std::vector<int>, kKindCount> counts;
    std::string report;
    std::set<int> flaggedEntries;
};

// The name of an entry kind in the report: "Curve", "Patch", "Flexible patch", else "Single point".
const char* SemiLandmarkKindName(int kind);
