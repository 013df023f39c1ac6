/*
 * Writes a landmark stream section by section into one StreamBytes: start and revision, points,
 * primitives, correspondences, then the tail. Each helper compares the version with the thresholds
 * at which fields appear, so a field or a whole section is left out of older streams. Counts come
 * from the spec while the number of records is mostly fixed, so a changed count disagrees with the
 * bytes that follow it. The atlas section calls BuildStream again to embed a complete second
 * stream.
 */
#include "StreamBuilder.h"

namespace LandmarkTest
{
namespace
{
void Header(StreamBytes& b, unsigned v)
{
    // The other callers start at version 515 or later, so the 28 zero bytes are reached just for
    // the single point of a version 513 stream.
    if (v >= 514)
        b.Str("n");
    else
        b.Zeros(28);
    if (v >= 519)
        b.Bool(true);
    if (v >= 521)
        b.I32(7);
    if (v >= 531)
        b.Bool(true);
}

void Points(StreamBytes& b, const StreamSpec& s)
{
    const unsigned v = s.version;
    b.I32(s.pointCount);
    for (int i = 0; i < 2; ++i)
    {
        b.F32(i == 0 ? s.pointX : 2.0f).F32(0).F32(0);
        b.F32(0).F32(0).F32(0);
        b.F32(0).F32(0).F32(-1);
        b.F32(0).F32(0).F32(1);
        if (v >= 518)
            b.Bool(true);
        if (v >= 531)
            b.Bool(i == 1);
        if (v >= 532)
            b.Bool(true);
    }
}

void Primitives(StreamBytes& b, const StreamSpec& s)
{
    const unsigned v = s.version;
    if (v >= 513)
    {
        b.I32(s.singleCount);
        Header(b, v);
        b.I32(0);
    }
    b.I32(s.curveCount);
    if (v >= 515)
        Header(b, v);
    b.I32(0).I32(s.curveMiddle).I32(0);
    if (v >= 515)
        b.I32(50);
    if (v >= 516)
        b.I32(2);
    b.I32(s.patchCount);
    if (v >= 515)
        Header(b, v);
    for (int k = 0; k < 9; ++k)
        b.I32(k % 2);
    if (v >= 515)
        b.I32(2).I32(40);
    if (v >= 516)
        b.I32(3);
    if (v >= 530)
    {
        b.I32(s.flexCount);
        Header(b, v);
        b.I32(s.flexColumns).I32(s.flexRows);
        // Multiplied in 64 bits so that huge sizes cannot overflow. Products outside 1 to 10000
        // write 9 cells instead: 3 x 3 gives 9, and so do 0 x 3 and 100000 x 100000.
        const long long stated = static_cast<long long>(s.flexColumns) * s.flexRows;
        const int cells = stated > 0 && stated <= 10000 ? static_cast<int>(stated) : 9;
        for (int c = 0; c < cells; ++c)
            b.I32(c == 0 ? s.flexFirstCell : (c == 1 ? s.flexSecondCell : 1));
        for (int c = 0; c < cells; ++c)
            b.Bool(c == 0);
    }
    if (v >= 517)
    {
        b.I32(s.dimensionCount);
        Header(b, v);
        b.I32(0).I32(1);
        if (v >= 529)
            b.F32(2.5f).I32(3);
    }
}

void Correspondences(StreamBytes& b, const StreamSpec& s)
{
    b.I32(s.correspondenceCount);
    b.Str("a.ply").Str("b.ply");
    if (s.version >= 513)
        b.I32(s.singlePairCount).I32(0).I32(0);
    b.I32(s.curvePairCount).I32(0).I32(0).Bool(true);
    b.I32(s.patchPairCount).I32(0).I32(0).Bool(true).I32(2);
}

void Atlas(StreamBytes& b, const StreamSpec& s)
{
    b.Bool(s.atlas);
    if (!s.atlas)
        return;
    b.F32(0.5f).I32(s.placedCount).I32(s.floatingCount);
    b.I32(s.placedAtlasPoint).I32(s.placedOwnPoint);
    b.I32(1).I32(1);
    // The nested spec keeps its own nestedAtlas at false, so the recursion ends after two embedded
    // streams at most.
    StreamSpec nested;
    nested.version = s.nestedVersion;
    nested.bigEndian = s.bigEndian;
    nested.atlas = s.nestedAtlas;
    const std::vector<unsigned char> bytes = BuildStream(nested);
    for (unsigned char byte : bytes)
        b.Raw({byte});
}

void Tail(StreamBytes& b, const StreamSpec& s)
{
    const unsigned v = s.version;
    if (v >= 521)
    {
        // The name is one byte, 'G', whatever length is stated before it.
        b.I32(s.groupCount).I32(7).U32(s.groupNameLength).Raw({'G'});
    }
    if (v >= 528)
    {
        Header(b, v);
        b.I32(0).I32(1).I32(s.basePlaneCorner2).I32(-1);
    }
    if (v >= 532)
        Atlas(b, s);
    if (v >= 534)
        b.I32(s.flexSectionCount).I32(s.flexPairCount).I32(0).I32(5);
}
} // namespace

std::vector<unsigned char> BuildStream(const StreamSpec& spec)
{
    StreamBytes b(spec.bigEndian);
    b.Start(spec.version);
    if (spec.version >= 520)
        b.I32(42);
    Points(b, spec);
    Primitives(b, spec);
    Correspondences(b, spec);
    Tail(b, spec);
    return b.Get();
}

} // namespace LandmarkTest
