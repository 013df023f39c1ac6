#pragma once

#include <cstddef>
#include <functional>
#include <vector>

// Writes gathered for one pass over a file: small records that must reach the file in the order given
// (item headers, whose order keeps the file readable should the program stop between them), and regions
// to be filled with zero bytes. The zero regions are written after the records, joined with the records
// inside or beside them into few large writes, so that wiping thousands of small rooms costs a few
// transfers instead of thousands.
class CFileWriteBatch
{
public:
    // Where to write: offset, bytes, count. False stops the batch.
    using Writer = std::function<bool(long offset, const unsigned char* bytes, std::size_t count)>;

    // Adds a record of count bytes at offset; a later record over the same bytes wins.
    void Put(long offset, const unsigned char* bytes, std::size_t count);
    // Adds length zero bytes at offset (nothing for length <= 0).
    void Zero(long offset, long length);

    bool Empty() const { return m_records.empty() && m_zeros.empty(); }
    // The zero bytes gathered (regions may overlap: counted as added).
    long long ZeroBytes() const { return m_zeroBytes; }
    void Clear();

    // Writes the records in the order they were added, then every stretch of touching or overlapping zero
    // regions and records that holds a zero region, in offset order and in pieces of at most chunk bytes
    // (records inside a stretch are written again there with the same bytes). Stops at the first write that
    // answers false and answers false then.
    bool WriteTo(const Writer& write, std::size_t chunk = kDefaultChunk) const;

    static constexpr std::size_t kDefaultChunk = std::size_t(1) << 20;

private:
    struct CRecord
    {
        long offset;
        std::size_t first; // in m_bytes
        std::size_t count;
    };
    struct CStretch
    {
        long begin;
        long end;
    };
    // The records' indices by offset and the longest record's length.
    struct CRecordOrder
    {
        std::vector<std::size_t> byOffset;
        std::size_t longest = 0;
    };
    std::vector<CStretch> Stretches() const;
    bool WriteStretch(const CStretch& stretch, const CRecordOrder& order, const Writer& write,
                      std::size_t chunk) const;

    std::vector<CRecord> m_records;
    std::vector<unsigned char> m_bytes;
    std::vector<CStretch> m_zeros;
    long long m_zeroBytes = 0;
};
