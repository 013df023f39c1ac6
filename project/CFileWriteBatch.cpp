/*
 * Gathers small records and zero regions for a file and writes them through the caller's function
 * in two passes. Put and Zero only collect in memory. WriteTo first writes the records one by one,
 * then takes the stretches that Stretches has merged and lets WriteStretch fill each with zeros
 * and the records lying over them. Record bytes therefore win over zeros, whichever was added
 * first. WriteTo leaves the batch filled, so one that is to be reused needs Clear before new calls
 * to Put.
 */
#include "project/CFileWriteBatch.h"

#include <algorithm>
#include <cstring>

void CFileWriteBatch::Put(long offset, const unsigned char* bytes, std::size_t count)
{
    if (count == 0)
        return;
    // The start index is taken before the bytes are appended; in the other order the record would
    // point past its own bytes.
    m_records.push_back({offset, m_bytes.size(), count});
    m_bytes.insert(m_bytes.end(), bytes, bytes + count);
}

void CFileWriteBatch::Zero(long offset, long length)
{
    if (length <= 0)
        return;
    // Regions are half open: Zero(100, 50) is kept as 100 to 150, and byte 150 is left alone.
    m_zeros.push_back({offset, offset + length});
    m_zeroBytes += length;
}

void CFileWriteBatch::Clear()
{
    m_records.clear();
    m_bytes.clear();
    m_zeros.clear();
    m_zeroBytes = 0;
}

std::vector<CFileWriteBatch::CStretch> CFileWriteBatch::Stretches() const
{
    // Zero regions and records by offset; touching or overlapping ones join, and a joined stretch is
    // written when it holds a zero region (stretches of records alone were written in order already).
    struct CPiece
    {
        long begin, end;
        bool zero;
    };
    std::vector<CPiece> pieces;
    pieces.reserve(m_zeros.size() + m_records.size());
    for (const CStretch& zero : m_zeros)
        pieces.push_back({zero.begin, zero.end, true});
    for (const CRecord& record : m_records)
        pieces.push_back({record.offset, record.offset + static_cast<long>(record.count), false});
    // Each piece is compared only with the stretch being built, which needs ascending starts. The
    // order of equal starts does not matter.
    std::sort(pieces.begin(), pieces.end(),
              [](const CPiece& a, const CPiece& b) { return a.begin < b.begin; });
    std::vector<CStretch> stretches;
    CPiece current{0, 0, false};
    bool open = false;
    for (const CPiece& piece : pieces)
    {
        if (open && piece.begin <= current.end)
        {
            // A piece may lie inside the stretch, so the end must not shrink. Zeros 0 to 100 with
            // records 20 to 30 and 100 to 110 give one stretch, 0 to 110.
            current.end = std::max(current.end, piece.end);
            current.zero = current.zero || piece.zero;
            continue;
        }
        if (open && current.zero)
            stretches.push_back({current.begin, current.end});
        current = piece;
        open = true;
    }
    // The loop hands over a stretch only when the next one starts, so the last is still pending
    // here.
    if (open && current.zero)
        stretches.push_back({current.begin, current.end});
    return stretches;
}

bool CFileWriteBatch::WriteTo(const Writer& write, std::size_t chunk) const
{
    for (const CRecord& record : m_records)
        if (!write(record.offset, m_bytes.data() + record.first, record.count))
            return false;
    if (m_zeros.empty())
        return true;
    // The records by offset, to find those that reach into each piece of a stretch.
    CRecordOrder order;
    order.byOffset.resize(m_records.size());
    for (std::size_t i = 0; i < m_records.size(); ++i)
    {
        order.byOffset[i] = i;
        order.longest = std::max(order.longest, m_records[i].count);
    }
    std::sort(order.byOffset.begin(), order.byOffset.end(),
              [this](std::size_t a, std::size_t b) { return m_records[a].offset < m_records[b].offset; });
    // With a chunk of 0 the loop in WriteStretch would never advance.
    chunk = std::max<std::size_t>(chunk, 1);
    for (const CStretch& stretch : Stretches())
        if (!WriteStretch(stretch, order, write, chunk))
            return false;
    return true;
}

bool CFileWriteBatch::WriteStretch(const CStretch& stretch, const CRecordOrder& order, const Writer& write,
                                   std::size_t chunk) const
{
    const std::vector<std::size_t>& byOffset = order.byOffset;
    const std::size_t longest = order.longest;
    std::vector<unsigned char> buffer;
    std::vector<std::size_t> inside;
    for (long begin = stretch.begin; begin < stretch.end;)
    {
        const long end = std::min<long>(stretch.end, begin + static_cast<long>(chunk));
        buffer.assign(static_cast<std::size_t>(end - begin), 0);
        // Records that start before end and end after begin start after begin - longest.
        const long from = begin - static_cast<long>(longest);
        auto at =
            std::lower_bound(byOffset.begin(), byOffset.end(), from,
                             [this](std::size_t i, long offset) { return m_records[i].offset < offset; });
        inside.clear();
        for (; at != byOffset.end() && m_records[*at].offset < end; ++at)
            if (m_records[*at].offset + static_cast<long>(m_records[*at].count) > begin)
                inside.push_back(*at);
        // In the order added, so that a later record over the same bytes wins.
        std::sort(inside.begin(), inside.end());
        for (const std::size_t i : inside)
        {
            const CRecord& record = m_records[i];
            // Only the part inside this piece is copied. For a piece 4 to 8 and a record of 4
            // bytes at offset 2, lo is 4 and hi is 6: the record's last two bytes go to the start
            // of the buffer.
            const long lo = std::max(begin, record.offset);
            const long hi = std::min(end, record.offset + static_cast<long>(record.count));
            std::memcpy(buffer.data() + (lo - begin), m_bytes.data() + record.first + (lo - record.offset),
                        static_cast<std::size_t>(hi - lo));
        }
        if (!write(begin, buffer.data(), buffer.size()))
            return false;
        begin = end;
    }
    return true;
}
