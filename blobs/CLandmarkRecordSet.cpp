/*
 * Turns a set of landmark arrays and images into one stream and back. The stream holds a version
 * word, the counts, then the elements array by array in the same order as the counts. Save and
 * LoadBody must agree on that order, and kMinBytes follows it too. Loading fills a temporary set
 * that replaces the current one only on success. The file functions put a byte-order mark in front
 * and go through memory, whereas a caller of Save or Load supplies a stream already set up.
 */
#include "blobs/CLandmarkRecordSet.h"

#include "toolbox/CMemoryFile.h"
#include "toolbox/ReadWholeFile.h"
#include "toolbox/WriteWholeFile.h"

#include <array>

namespace
{
// Smallest stored element sizes of arrays 1 to 8 (an element with an empty name and empty lists) and of
// an image, used to bound the counts by the bytes left.
constexpr std::array<unsigned, 9> kMinBytes = {44, 120, 384, 120, 164, 36, 40, 60, 8};

// Elements are written without a count of their own; Save has stored the counts beforehand.
template <typename Range> bool WriteAll(Toolbox::CGenericFile& file, const Range& elements)
{
    for (const auto& element : elements)
    {
        if (!element.Write(file))
            return false;
    }
    return true;
}

// The range must already have its final size, since that decides how many elements are read.
template <typename Range> bool ReadAll(Toolbox::CGenericFile& file, Range& elements)
{
    for (auto& element : elements)
    {
        if (!element.Read(file))
            return false;
    }
    return true;
}

bool WriteImage(Toolbox::CGenericFile& file, const CRGBImage& image)
{
    const std::int32_t w = image.GetWidth();
    const std::int32_t h = image.GetHeight();
    const auto pixels = image.GetPixels();
    // Only the size and the pixels are stored; ReadImage gives the image a fixed comment instead.
    return file.WriteInt(&w) && file.WriteInt(&h) &&
           file.WriteUCharArray(pixels.data(), unsigned(pixels.size()));
}

bool ReadImage(Toolbox::CGenericFile& file, CRGBImage& image)
{
    std::int32_t w = 0;
    std::int32_t h = 0;
    if (!file.ReadInt(&w) || !file.ReadInt(&h) || w < 0 || h < 0)
        return false;
    // Three bytes per pixel, computed in 64 bits: 640 by 480 needs 921,600. The largest sizes give
    // about 3 * 2^62, which still fits. The comparison with the bytes left precedes the
    // allocation, so a damaged size cannot request huge memory.
    const std::uint64_t bytes = std::uint64_t(w) * std::uint64_t(h) * 3;
    const long left = file.GetRemaining();
    if (left < 0 || bytes > std::uint64_t(left))
        return false;
    std::vector<std::uint8_t> pixels(bytes);
    if (!file.ReadUCharArray(pixels.data(), unsigned(bytes)))
        return false;
    return image.Create(w, h, CLandmarkRecordSet::kImageComment, pixels.data());
}
} // namespace

bool CLandmarkRecordSet::Save(Toolbox::CGenericFile& file) const
{
    const std::array<std::size_t, 9> sizes = {points.size(),   twoPoints.size(),   eightPoints.size(),
                                              segments.size(), threePoints.size(), pointLists.size(),
                                              meshes.size(),   grids.size(),       images.size()};
    bool ok = file.WriteVersion(kVersion);
    for (const std::size_t size : sizes)
    {
        const std::uint32_t n = std::uint32_t(size);
        // Once a step has failed, ok stays false and nothing more is written. A count that does
        // not fit in 32 bits fails before its shortened value reaches the stream.
        ok = ok && size <= 0xffffffffu && file.WriteUInt(&n);
    }
    ok = ok && WriteAll(file, points) && WriteAll(file, twoPoints) && WriteAll(file, eightPoints) &&
         WriteAll(file, segments) && WriteAll(file, threePoints) && WriteAll(file, pointLists) &&
         WriteAll(file, meshes) && WriteAll(file, grids);
    for (const CRGBImage& image : images)
        ok = ok && WriteImage(file, image);
    return ok;
}

bool CLandmarkRecordSet::Load(Toolbox::CGenericFile& file)
{
    // A failure partway leaves only this temporary half filled, and it is discarded.
    CLandmarkRecordSet loaded;
    if (!loaded.LoadBody(file))
        return false;
    *this = std::move(loaded);
    return true;
}

bool CLandmarkRecordSet::LoadBody(Toolbox::CGenericFile& file)
{
    if (!file.ReadVersion())
        return false;
    const unsigned version = file.GetVersion();
    // A newer format is refused, as its layout is not known here.
    if (version > kVersion)
        return false;
    // Version 257 added the grids count and 258 the images count. Counts that an older stream
    // lacks stay 0, so those arrays come out empty.
    const int countsStored = version >= 258 ? 9 : version >= 257 ? 8 : 7;
    std::array<std::uint32_t, 9> counts{};
    for (int i = 0; i < countsStored; ++i)
    {
        if (!file.ReadUInt(&counts[i]))
            return false;
    }
    // Every count must fit in the bytes left at once, so that no array is sized beyond the stream.
    const long left = file.GetRemaining();
    std::uint64_t need = 0;
    for (int i = 0; i < 9; ++i)
        need += std::uint64_t(counts[i]) * kMinBytes[i];
    if (left < 0 || need > std::uint64_t(left))
        return false;
    points.resize(counts[0]);
    twoPoints.resize(counts[1]);
    eightPoints.resize(counts[2]);
    segments.resize(counts[3]);
    threePoints.resize(counts[4]);
    pointLists.resize(counts[5]);
    meshes.resize(counts[6]);
    grids.resize(counts[7]);
    images.resize(counts[8]);
    if (!(ReadAll(file, points) && ReadAll(file, twoPoints) && ReadAll(file, eightPoints) &&
          ReadAll(file, segments) && ReadAll(file, threePoints) && ReadAll(file, pointLists) &&
          ReadAll(file, meshes) && ReadAll(file, grids)))
        return false;
    for (CRGBImage& image : images)
    {
        if (!ReadImage(file, image))
            return false;
    }
    return true;
}

bool CLandmarkRecordSet::SaveFile(const std::string& path, std::string& error) const
{
    Toolbox::CMemoryFile stream;
    // Assembling in memory first means that a failed Save never reaches the file on disk.
    if (!stream.WriteByteOrderMark() || !Save(stream))
    {
        error = "The record set for \"" + path + "\" could not be assembled in memory.";
        return false;
    }
    const auto* bytes = stream.GetBuffer();
    // After writing, the stream position equals the number of bytes produced.
    return WriteWholeFile(path, {bytes, std::size_t(stream.Tell())}, error);
}

bool CLandmarkRecordSet::SaveFile(const std::string& path) const
{
    std::string error;
    return SaveFile(path, error);
}

bool CLandmarkRecordSet::LoadFile(const std::string& path, std::string& error)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path, bytes, error))
        return false;
    Toolbox::CMemoryFile stream;
    // The mark must be read before Load, which starts at the version word. If any step fails, the
    // set keeps its former contents.
    if (!stream.Assign(bytes.data(), bytes.size()) || !stream.ReadByteOrderMark() || !Load(stream))
    {
        error = "\"" + path + "\" is no readable record-set file: it is short or damaged.";
        return false;
    }
    return true;
}
