/*
 * Stores and loads the five grids of a blending step as one blob item, the streams following one
 * another in the order A to E. The static read and write functions set up a short-lived item with
 * pointers to the caller's grids and pass it to the blob's ReadItem or WriteItem. Reading can skip
 * A and B, yet still requires all five grids to share one lattice. Registration makes the plain
 * and the spanning blob known to CBlobBase.
 */
#include "fields/CExtremalBlob.h"

#include "fields/ReadGridInParts.h"

#include "toolbox/CProgressPoll.h"

#include <functional>
#include <mutex>

std::unique_ptr<CBlobBase::CBlobItem> CExtremalBlob::CExtremalItem::Create() const
{
    // The new item has no grids lent to it, so its Read and Write answer false until targets or
    // sources are set.
    return std::make_unique<CExtremalItem>();
}

void CExtremalBlob::CExtremalItem::SetTargets(FloatGrid* a, FloatGrid* b, VectorGrid* c, VectorGrid* d,
                                              ColorGrid* e)
{
    // Only the pointers are kept: the grids must outlive the read.
    m_readA = a, m_readB = b, m_readC = c, m_readD = d, m_readE = e;
}

void CExtremalBlob::CExtremalItem::SetSources(const FloatGrid* a, const FloatGrid* b, const VectorGrid* c,
                                              const VectorGrid* d, const ColorGrid* e)
{
    m_writeA = a, m_writeB = b, m_writeC = c, m_writeD = d, m_writeE = e;
}

namespace
{
// Corners are compared exactly, without tolerance, and a NaN corner counts as a difference.
template <typename T, typename U> bool SameLattice(const SparseGridHash<T>& a, const SparseGridHash<U>& b)
{
    for (int k = 0; k < 3; ++k)
        if (a.GetSize(k) != b.GetSize(k) || a.GetLower()[k] != b.GetLower()[k] ||
            a.GetUpper()[k] != b.GetUpper()[k])
            return false;
    return true;
}
} // namespace

// The five grids of one item describe one lattice: a stream whose grids differ in size or corners is
// damaged and fails.
bool CExtremalBlob::CExtremalItem::Read(Toolbox::CGenericFile& file)
{
    // The last test is true when just one of A and B is set.
    if (!m_readC || !m_readD || !m_readE || !m_readA != !m_readB)
        return false;
    const int t = m_readThreads;
    CProgressPoll* const poll = m_readPoll;
    // A and B come first in the stream, so they have to be consumed even when not wanted; these
    // two receive their size and corners for the comparison below.
    SparseGridHash<float> latticeA, latticeB; // A and B when passed over
    const bool distances =
        m_readA ? ReadGridInParts(file, *m_readA, t, poll) && ReadGridInParts(file, *m_readB, t, poll)
                : PassOverGridStream(file, latticeA) && PassOverGridStream(file, latticeB);
    const SparseGridHash<float>& a = m_readA ? *m_readA : latticeA;
    const SparseGridHash<float>& b = m_readB ? *m_readB : latticeB;
    // The short-circuit keeps the reads in stream order. The lattices are compared only after all
    // the reads, so on a false answer the targets may already hold data that must not be used.
    return distances && ReadGridInParts(file, *m_readC, t, poll) &&
           ReadGridInParts(file, *m_readD, t, poll) && ReadGridInParts(file, *m_readE, t, poll) &&
           SameLattice(a, b) && SameLattice(a, *m_readC) && SameLattice(a, *m_readD) &&
           SameLattice(a, *m_readE);
}

bool CExtremalBlob::CExtremalItem::Write(Toolbox::CGenericFile& file)
{
    if (!m_writeA || !m_writeB || !m_writeC || !m_writeD || !m_writeE)
        return false;
    // At the finest lattices the five grids take seconds to write: the poll is asked all along.
    CProgressPoll* const poll = m_writePoll;
    const std::function<bool()> goOn = [poll] { return CProgressPoll::GoOn(poll); };
    // Without a poll a null pointer is passed, so the writers have no function to ask.
    const std::function<bool()>* asked = poll ? &goOn : nullptr;
    return m_writeA->WriteWhile(file, asked) && m_writeB->WriteWhile(file, asked) &&
           m_writeC->WriteWhile(file, asked) && m_writeD->WriteWhile(file, asked) &&
           m_writeE->WriteWhile(file, asked);
}

CExtremalBlob::CExtremalBlob(int kind) : CBlobBase(kind)
{
}

CExtremalBlob::~CExtremalBlob()
{
    // Closing here, while the object still has this class's type, lets virtual calls made during
    // the close reach its overrides; from the base destructor they would not.
    Close();
}

std::unique_ptr<CBlobBase> CExtremalBlob::Create() const
{
    return std::make_unique<CExtremalBlob>(m_kind);
}

bool CExtremalBlob::ReadFields(CBlobBase& blob, int step, FloatGrid& a, FloatGrid& b, VectorGrid& c,
                               VectorGrid& d, ColorGrid& e, int threadCount)
{
    CExtremalItem item;
    item.SetTargets(&a, &b, &c, &d, &e);
    item.SetReadThreads(threadCount);
    return blob.ReadItem(step, 0, item);
}

bool CExtremalBlob::ReadSurfaceFields(CBlobBase& blob, int step, VectorGrid& c, VectorGrid& d, ColorGrid& e,
                                      int threadCount, CProgressPoll* poll)
{
    CExtremalItem item;
    // Two nulls for A and B select the pass-over path of Read.
    item.SetTargets(nullptr, nullptr, &c, &d, &e);
    item.SetReadThreads(threadCount);
    item.SetReadPoll(poll);
    return blob.ReadItem(step, 0, item);
}

bool CExtremalBlob::WriteFields(CBlobBase& blob, int step, const FloatGrid& a, const FloatGrid& b,
                                const VectorGrid& c, const VectorGrid& d, const ColorGrid& e, CProgressPoll* poll)
{
    CExtremalItem item;
    item.SetSources(&a, &b, &c, &d, &e);
    item.SetWritePoll(poll);
    return blob.WriteItem(step, 0, item);
}

CExtremalSpanningBlob::~CExtremalSpanningBlob()
{
    Close();
}

std::unique_ptr<CBlobBase> CExtremalSpanningBlob::Create() const
{
    return std::make_unique<CExtremalSpanningBlob>(m_kind);
}

void RegisterExtremalBlobTypes()
{
    static std::once_flag once;
    // Repeated calls register the types once; the two entries share a kind and are told apart by
    // the spanning flag.
    std::call_once(once,
                   []
                   {
                       CBlobBase::RegisterBlobType(CBlobBase::kKindExtremal, false, CExtremalBlob());
                       CBlobBase::RegisterBlobType(CBlobBase::kKindExtremal, true, CExtremalSpanningBlob());
                   });
}
