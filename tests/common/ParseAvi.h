/*
 * ParseAvi checks the RIFF header, then descends through the nested lists by giving WalkChunks a
 * different visitor for each level: the top one enters hdrl and movi, and the hdrl one enters
 * strl. The visitors fill one shared CParsedAvi, and a false from an inner walk ends the outer
 * ones too. The chunk counts are checked only after the walk, so a result with ok false may still
 * hold the fields read up to the failure.
 */
#pragma once

// A reader of the AVI files the program writes, for tests: the RIFF chunks walked, the headers' fields and
// every frame of the 'movi' list taken out as they stand.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace
{

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path)
{
    // A file that cannot be opened gives an empty vector, which ParseAvi rejects as a bad header.
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    // Lowest byte first: 10 01 00 00 (hex) gives 272. The top byte is widened to unsigned before
    // the shift so that it cannot reach an int's sign bit.
    return b.at(at) | (b.at(at + 1) << 8) | (b.at(at + 2) << 16) |
           (static_cast<std::uint32_t>(b.at(at + 3)) << 24);
}

inline std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<std::uint16_t>(b.at(at) | (b.at(at + 1) << 8));
}

inline std::string FourCC(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return std::string(reinterpret_cast<const char*>(&b.at(at)), 4);
}

// What a RIFF chunk walk finds in an AVI file.
struct CParsedAvi
{
    bool ok = false;
    std::string why;
    std::uint32_t microSecPerFrame = 0;
    std::uint32_t totalFrames = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::string streamType;
    std::string handler;
    std::uint32_t scale = 0;
    std::uint32_t rate = 0;
    std::uint32_t length = 0;
    std::uint32_t compression = 0;
    std::uint16_t bitCount = 0;
    std::vector<std::vector<std::uint8_t>> frames; // from the movi list
    std::vector<std::string> frameIds;
    std::vector<std::uint32_t> indexOffsets; // idx1, relative to the 'movi' type
    std::vector<std::uint32_t> indexSizes;
    std::vector<std::uint32_t> indexFlags;
    std::size_t moviTypeAt = 0;
};

// Walks the chunks inside [begin, end) and hands each (id, data offset, size) to visit.
template <typename Visit>
bool WalkChunks(const std::vector<std::uint8_t>& b, std::size_t begin, std::size_t end, Visit visit)
{
    std::size_t at = begin;
    while (at + 8 <= end)
    {
        const std::string id = FourCC(b, at);
        const std::uint32_t size = U32(b, at + 4);
        if (at + 8 + size > end)
            return false;
        if (!visit(id, at + 8, size))
            return false;
        // The size field leaves out the pad byte that follows odd data: size 5 advances by 8 + 5 +
        // 1 = 14.
        at += 8 + size + (size & 1);
    }
    // One to seven stray bytes, too few for a header, or a missing last pad byte make the walk
    // fail here.
    return at == end;
}

inline CParsedAvi ParseAvi(const std::vector<std::uint8_t>& b)
{
    CParsedAvi avi;
    // The length test comes first so that the reads stay inside the buffer; the RIFF size leaves
    // out its own 8-byte header.
    if (b.size() < 12 || FourCC(b, 0) != "RIFF" || FourCC(b, 8) != "AVI " || U32(b, 4) + 8 != b.size())
    {
        avi.why = "bad RIFF header or size";
        return avi;
    }
    // Counts ids across the top, hdrl and strl levels; movi chunks are not counted, as their ids
    // repeat with each frame.
    std::map<std::string, int> seen;
    auto visitStrl = [&](const std::string& id, std::size_t at, std::uint32_t)
    {
        ++seen[id];
        if (id == "strh")
        {
            avi.streamType = FourCC(b, at);
            avi.handler = FourCC(b, at + 4);
            avi.scale = U32(b, at + 20);
            avi.rate = U32(b, at + 24);
            avi.length = U32(b, at + 32);
        }
        else if (id == "strf")
        {
            avi.bitCount = U16(b, at + 14);
            avi.compression = U32(b, at + 16);
        }
        return true;
    };
    auto visitHdrl = [&](const std::string& id, std::size_t at, std::uint32_t size)
    {
        ++seen[id];
        if (id == "avih")
        {
            avi.microSecPerFrame = U32(b, at);
            avi.totalFrames = U32(b, at + 16);
            avi.width = U32(b, at + 32);
            avi.height = U32(b, at + 36);
        }
        else if (id == "LIST" && FourCC(b, at) == "strl")
            return WalkChunks(b, at + 4, at + size, visitStrl);
        return true;
    };
    auto visitMovi = [&](const std::string& id, std::size_t at, std::uint32_t size)
    {
        avi.frameIds.push_back(id);
        avi.frames.emplace_back(b.begin() + at, b.begin() + at + size);
        return true;
    };
    auto visitTop = [&](const std::string& id, std::size_t at, std::uint32_t size)
    {
        ++seen[id];
        if (id == "LIST" && FourCC(b, at) == "hdrl")
            return WalkChunks(b, at + 4, at + size, visitHdrl);
        if (id == "LIST" && FourCC(b, at) == "movi")
        {
            // Kept as the base for indexOffsets: a chunk directly after the type has offset 4.
            avi.moviTypeAt = at;
            return WalkChunks(b, at + 4, at + size, visitMovi);
        }
        if (id == "idx1")
        {
            // Entries are 16 bytes, and the id in the first four is skipped; a shorter remainder
            // is ignored, so 40 bytes give two entries.
            for (std::size_t e = at; e + 16 <= at + size; e += 16)
            {
                avi.indexFlags.push_back(U32(b, e + 4));
                avi.indexOffsets.push_back(U32(b, e + 8));
                avi.indexSizes.push_back(U32(b, e + 12));
            }
        }
        return true;
    };
    if (!WalkChunks(b, 12, b.size(), visitTop))
    {
        avi.why = "a chunk runs past its list";
        return avi;
    }
    for (const char* id : {"avih", "strh", "strf", "idx1"})
    {
        // A missing id reads as 0, so absent and repeated chunks both fail; a second stream is
        // refused through its second strh.
        if (seen[id] != 1)
        {
            avi.why = std::string("expected one ") + id;
            return avi;
        }
    }
    avi.ok = true;
    return avi;
}

} // namespace
