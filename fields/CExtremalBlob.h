#pragma once

#include "fields/Color.h"
#include "fields/SparseGridHash.h"
#include "toolbox/CVector.h"
#include "blobs/CBlobBase.h"
#include "blobs/CSpanningBlob.h"

class CProgressPoll;

// A blob (kind 3) whose steps each hold the five blended fields of one blending step as item 0: squared
// distance A, separation B, offsets C, aligned offsets D, colours E, stored as their grid streams one after
// another.
class CExtremalBlob : public CBlobBase
{
public:
    using FloatGrid = SparseGridHashWithDefault<float>;
    using VectorGrid = SparseGridHashWithDefault<Toolbox::CVector<float>>;
    using ColorGrid = SparseGridHashWithDefault<Color>;

    // The five grids of one step, lent for one read (targets) or one write (sources).
    class CExtremalItem : public CWeightedBlobItem
    {
    public:
        std::unique_ptr<CBlobItem> Create() const override;
        // False, reading nothing, unless the targets C, D and E are set, and A and B both set or both null
        // (they are then passed over, their size and corners still compared); stops at the first grid that
        // fails. False as well when the five grids read differ in size or corners.
        bool Read(Toolbox::CGenericFile& file) override;
        // False, writing nothing, unless all five sources are set; stops at the first grid that fails.
        bool Write(Toolbox::CGenericFile& file) override;

        void SetTargets(FloatGrid* a, FloatGrid* b, VectorGrid* c, VectorGrid* d, ColorGrid* e);
        // The threads Read decodes each grid's blocks on (0: one per core; 1, the default: the calling
        // thread alone). The grids read are the same.
        void SetReadThreads(int threadCount) { m_readThreads = threadCount; }
        // Asked on the calling thread while several threads decode (null, the default: never); a stop answer
        // fails the read.
        void SetReadPoll(CProgressPoll* poll) { m_readPoll = poll; }
        void SetSources(const FloatGrid* a, const FloatGrid* b, const VectorGrid* c, const VectorGrid* d,
                        const ColorGrid* e);
        // Asked before every block Write writes (null, the default: never); a stop answer fails the write,
        // the record cut short (the blob then leaves the item unwritten).
        void SetWritePoll(CProgressPoll* poll) { m_writePoll = poll; }

    private:
        FloatGrid* m_readA = nullptr;
        FloatGrid* m_readB = nullptr;
        VectorGrid* m_readC = nullptr;
        VectorGrid* m_readD = nullptr;
        const FloatGrid* m_writeA = nullptr;
        const FloatGrid* m_writeB = nullptr;
        const VectorGrid* m_writeC = nullptr;
        const VectorGrid* m_writeD = nullptr;
        ColorGrid* m_readE = nullptr;
        const ColorGrid* m_writeE = nullptr;
        int m_readThreads = 1;
        CProgressPoll* m_readPoll = nullptr;
        CProgressPoll* m_writePoll = nullptr;
    };

    explicit CExtremalBlob(int kind = kKindExtremal);
    ~CExtremalBlob() override;

    std::unique_ptr<CBlobBase> Create() const override;

    // Reads item 0 of step into the five grids of blob, a plain or a spanning extremal blob, decoding on up
    // to threadCount threads (0: one per core). Throws std::bad_alloc when memory runs out.
    static bool ReadFields(CBlobBase& blob, int step, FloatGrid& a, FloatGrid& b, VectorGrid& c,
                           VectorGrid& d, ColorGrid& e, int threadCount = 1);
    // ReadFields of C, D and E alone, A and B passed over: what a surface of oriented fields needs. poll (may
    // be null) as SetReadPoll.
    static bool ReadSurfaceFields(CBlobBase& blob, int step, VectorGrid& c, VectorGrid& d, ColorGrid& e,
                                  int threadCount = 1, CProgressPoll* poll = nullptr);
    // Stores the five grids as item 0 of step. poll (may be null) as SetWritePoll.
    static bool WriteFields(CBlobBase& blob, int step, const FloatGrid& a, const FloatGrid& b,
                            const VectorGrid& c, const VectorGrid& d, const ColorGrid& e,
                            CProgressPoll* poll = nullptr);
};

// Extremal blobs spread over numbered part files (kind 4, part kind 3).
class CExtremalSpanningBlob : public CSpanningBlob<CExtremalBlob>
{
public:
    using CSpanningBlob<CExtremalBlob>::CSpanningBlob;
    ~CExtremalSpanningBlob() override;

    std::unique_ptr<CBlobBase> Create() const override;
};

// Makes CBlobBase::OpenBlob open extremal blob files, plain and spanning. Call once before other threads
// start (at program start; tests call it too).
void RegisterExtremalBlobTypes();
