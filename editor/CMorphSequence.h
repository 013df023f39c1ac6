#pragma once

#include "toolbox/CSimplePointSet.h"

#include <string>
#include <vector>

namespace Toolbox
{
class CGenericFile;
}

// A pre-computed morph of a specimen pair: for each slider step k (0..100) the vertex positions of
// specimen A and of specimen B with the bending energy shown for that step. Read from a ".tpsseq" file
// (no byte-order mark, all values 4-byte little-endian):
//   uint32 count A, count A frames, uint32 count B, count B frames;
//   frame = float32 value, uint32 n, n x (float32 x, y, z).
// Every count is bounded by the bytes left, so a corrupt file cannot make the reader allocate more than
// the file could hold. A failed or unusable read leaves both lists empty.
class CMorphSequence
{
public:
    // Steps of a usable sequence: slider positions 0..100.
    static constexpr int kStepCount = 101;

    struct CFrame
    {
        CSimplePointSet points;
        float value = 0.0f;
    };

    // Reads both frame lists from an open stream at its position (the stream's byte order as set).
    // Returns false at the first failed read or at a count larger than the bytes left could hold; both
    // lists are then empty.
    bool Read(Toolbox::CGenericFile& file);
    // Reads one frame into frame. False when a read fails or n points cannot fit in the bytes left.
    bool ReadFrame(Toolbox::CGenericFile& file, CFrame& frame);

    // Opens path for reading (little-endian, no byte-order mark) and reads it with Read, then keeps it
    // only when both lists hold kStepCount frames whose point counts are vertexCountA (list A) and
    // vertexCountB (list B). Returns true when the sequence was kept. A file that does not open leaves
    // the sequence as it was; any other refusal leaves both lists empty.
    bool ReadFile(const std::string& path, int vertexCountA, int vertexCountB);

    // True when both lists are non-empty and equally long.
    bool IsPresent() const { return !m_framesA.empty() && m_framesA.size() == m_framesB.size(); }
    // True when both lists hold kStepCount frames of vertexCountA and vertexCountB points.
    bool Fits(int vertexCountA, int vertexCountB) const;
    void Clear();

    // Frame k of list 0 (A) or 1 (B). In: 0 <= k < frame count of that list.
    const CFrame& GetFrame(int list, int k) const { return list == 0 ? m_framesA[k] : m_framesB[k]; }
    int GetFrameCount(int list) const { return int(list == 0 ? m_framesA.size() : m_framesB.size()); }

private:
    bool ReadList(Toolbox::CGenericFile& file, std::vector<CFrame>& frames);

    std::vector<CFrame> m_framesA;
    std::vector<CFrame> m_framesB;
};
