#pragma once

#include <string>
#include <vector>

class CLandmarkData;

// One specimen's landmarks as they are now (data), and as a task read (before) and wrote (after) them.
struct CAlignSide
{
    CLandmarkData& data;
    const CLandmarkData& before;
    const CLandmarkData& after;
    bool kept = false; // data holds edits the user kept over after (else data is what the task wrote)
};

// What AlignKeptPairs changed.
struct CAlignedPairs
{
    bool keptChanged = false;    // kept.data lost a pair (listed in dropped)
    bool partnerChanged = false; // partner.data's record to kept changed
    // A pair kept.data made while the task ran with a partner's landmark the task then wrote in that slot
    // (the partner's own edits not kept): "s5" (of kept) with "s4" (of partner).
    struct CDropped
    {
        std::string label;
        std::string partnerLabel;
    };
    std::vector<CDropped> dropped;
};

// After the user kept a pane's landmarks (kept) over those a task wrote for that specimen, makes the record
// of a partner specimen the task also wrote agree with the kept one, so that every pairing of the two is
// held on both sides. Touched are the partner's primitives the task paired anew in the partner's record to
// kept, and those whose pairing with kept changed in kept (before to data, or before to after). For each
// of them, the partner's record pairs it with what kept's record pairs it with (its other pair with that
// primitive of kept removed), or with nothing. Pairs the task did not touch on either side stay as they
// are. One exception: where the partner's edits were not kept and a pair of kept names a slot of the
// partner that the task filled with a landmark of its own, that pair named a landmark the partner no longer
// holds: it is removed from kept (named in dropped), and the task's pair with that slot takes its place
// where kept's side of it is free.
CAlignedPairs AlignKeptPairs(const CAlignSide& kept, const CAlignSide& partner);
