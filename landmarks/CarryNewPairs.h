#pragma once

#include <string>
#include <vector>

class CLandmarkData;

// The specimens whose pairings CarryNewPairs carried over, and those whose new pairings it could not.
struct CCarriedPairs
{
    std::vector<std::string> carried;          // names B of the correspondences that gained pairs in held
    std::vector<std::string> dropped;          // names B of those with a new pair held cannot take
    std::vector<std::string> droppedLandmarks; // labels ("s4", as stored) of the primitives of those pairs
    // A primitive stored added that joined held in another slot than stored's: its labels there and here.
    struct CMoved
    {
        std::string from; // "s4"
        std::string to;   // "s5"
        int kind = 0;     // CPrimitiveLabel's kind code
        int fromIndex = -1;
        int toIndex = -1;
    };
    std::vector<CMoved> moved;
    // A primitive stored added that held did not take: every new pair of it is with a partner held pairs
    // with a primitive of its own (a copy of a landmark the pane paired itself meanwhile).
    struct CWithheld
    {
        std::string label;        // "s7", as stored
        std::string partner;      // the name B of the correspondence, as "atlas"
        std::string partnerLabel; // "s1", in the partner
        int kind = 0;             // CPrimitiveLabel's kind code
        int index = -1;           // its slot in stored
    };
    std::vector<CWithheld> withheld;
    int joined = 0; // primitives stored added that joined held

    // Whether held received anything of stored: a primitive or a pair.
    bool AddedAny() const { return joined > 0 || !carried.empty(); }
};

// Three-way merge of the pairings of one specimen's landmarks: base is what was last read or written,
// stored what the store holds now (another task added landmarks and pairings to it), held the edits made
// meanwhile. First every single point, curve, patch and flexible patch stored added (its slot is absent or
// empty in base) joins held with new points at its positions and its name, in the first free slot of its
// kind: its own slot unless held freed an earlier one or filled that slot itself (both are kept; each one
// that took another slot is named in moved). One whose new pairs are all with partners that held pairs with
// primitives of its own does not join: it would be a second copy of a landmark held paired itself (named in
// withheld, its pairs not in dropped). Then every pair of an own correspondence of stored that base lacks
// joins the correspondence of the same names in held (made when held has none; the active correspondence
// stays the same) when its primitive on this side joined held or is unchanged from base to held (same kind,
// index and points) and held pairs neither that primitive nor its partner with anything of their kind
// there (the pane's own pairing wins); otherwise it is dropped, naming its partner and its primitive's
// label. Held's other points, primitives and pairs stay as they are: the edits win where both changed.
// Returns the names, each at most once, and how many primitives joined.
CCarriedPairs CarryNewPairs(CLandmarkData& held, const CLandmarkData& base, const CLandmarkData& stored);
