#pragma once

#include "toolbox/CPoint.h"
#include "toolbox/CVector.h"

namespace Toolbox
{
class CGenericFile;
}

// One landmark point of a specimen: its position on the surface, the picking ray it was placed with, the
// surface normal there and three flags. A landmark set keeps its points in one list; primitives refer to
// them by index. A default-constructed point is cleared (all zero, flags false).
class CLandmarkPoint
{
public:
    Toolbox::CPoint<float> position;
    Toolbox::CPoint<float> rayOrigin;
    Toolbox::CVector<float> rayDirection;
    Toolbox::CVector<float> normal;
    bool selected = false;
    bool missing = false;
    // A second missing mark, set and tested by the same rules as missing.
    bool missingSymmetry = false;

    // Zeroes the twelve floats and clears the three flags.
    void Clear();

    // True when the point is both missing and selected.
    bool IsSelectedMissing() const { return missing && selected; }

    // True when all twelve floats are finite numbers.
    bool IsFinite() const;

    // Writes the stream record: the twelve floats (position, ray origin, ray direction, normal, each x, y,
    // z), then selected, missing and missing symmetry as one byte each (51 bytes).
    // Returns false when a transfer failed; writing stops at the first failure.
    bool Write(Toolbox::CGenericFile& file) const;

    // Reads the stream record by the file's version word: the twelve floats, then selected (version 518
    // on), missing (531 on) and missing symmetry (532 on). Below 532 missing symmetry becomes false; below
    // 518 and 531 selected and missing keep the values this record had.
    // Returns false when any value could not be read (the record is then partly overwritten).
    bool Read(Toolbox::CGenericFile& file);

    // Smallest size in bytes of a record of the given stream version.
    static unsigned MinimumRecordSize(unsigned version);
};
