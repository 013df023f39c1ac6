/*
 * Builds morph sequences byte by byte and checks what the reader makes of them. Each number in a
 * stream follows from its list, frame and point, so a value read back shows where it came from.
 * The file tests go through a temporary file and ReadFile, which is also told the point counts of
 * the two specimens. The stream test hands the bytes to Read in a memory file; Read takes no point
 * counts, so fitting is asked for separately with Fits.
 */
#include "editor/CMorphSequence.h"

#include "toolbox/CMemoryFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace
{
// Little-endian bytes of a sequence whose lists hold framesA and framesB frames of pointsA and pointsB
// points; frame k of list L has value 10 L + k and point i = (k, i, L).
std::vector<unsigned char> SequenceBytes(int framesA, int pointsA, int framesB, int pointsB)
{
    std::vector<unsigned char> bytes;
    auto put = [&bytes](std::uint32_t word)
    {
        // The low byte goes first whatever the byte order of the machine, which matches the
        // SetLittleEndian(true) that the stream test sets on its memory files.
        for (int b = 0; b < 4; ++b)
            bytes.push_back(static_cast<unsigned char>(word >> (8 * b)));
    };
    auto putFloat = [&put](float value)
    {
        std::uint32_t word;
        // Copies the bit pattern of the float; a cast to an integer would convert the number
        // instead.
        std::memcpy(&word, &value, 4);
        put(word);
    };
    const int frames[2] = {framesA, framesB};
    const int points[2] = {pointsA, pointsB};
    for (int list = 0; list < 2; ++list)
    {
        put(std::uint32_t(frames[list]));
        for (int k = 0; k < frames[list]; ++k)
        {
            putFloat(float(10 * list + k));
            put(std::uint32_t(points[list]));
            for (int i = 0; i < points[list]; ++i)
            {
                putFloat(float(k));
                putFloat(float(i));
                putFloat(float(list));
            }
        }
    }
    return bytes;
}

std::filesystem::path WriteTemp(const std::vector<unsigned char>& bytes, const char* name)
{
    const auto path = std::filesystem::temp_directory_path() / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}
} // namespace

TEST(CMorphSequence, ReadsAFullSequenceFileAndEveryFrame)
{
    const auto path = WriteTemp(SequenceBytes(101, 5, 101, 3), "tessorel_full.tpsseq");
    CMorphSequence sequence;
    ASSERT_TRUE(sequence.ReadFile(path.string(), 5, 3));
    EXPECT_TRUE(sequence.IsPresent());
    for (int k : {0, 37, 100})
    {
        const auto& a = sequence.GetFrame(0, k);
        const auto& b = sequence.GetFrame(1, k);
        EXPECT_FLOAT_EQ(a.value, float(k));
        // Frame 37 of the second list holds 10 * 1 + 37 = 47, so swapped lists would show here.
        EXPECT_FLOAT_EQ(b.value, float(10 + k));
        ASSERT_EQ(a.points.GetCount(), 5);
        EXPECT_FLOAT_EQ(a.points.GetPoint(4)->y, 4.0f);
        EXPECT_FLOAT_EQ(b.points.GetPoint(2)->x, float(k));
        EXPECT_FLOAT_EQ(b.points.GetPoint(2)->z, 1.0f);
    }
    std::filesystem::remove(path);
}

// Files that read but do not fit the specimens are refused and leave the lists empty.
TEST(CMorphSequence, RefusesSequencesThatDoNotFitThePair)
{
    struct Case
    {
        int framesA, pointsA, framesB, pointsB;
    };
    // Each case breaks one number of the sequence that fits (101 frames of 5 points, 101 frames of
    // 3): one frame too few, one too many, one point too few, and 6 points where 3 are expected.
    for (const Case c :
         {Case{100, 5, 101, 3}, Case{101, 5, 102, 3}, Case{101, 4, 101, 3}, Case{101, 5, 101, 6}})
    {
        const auto path =
            WriteTemp(SequenceBytes(c.framesA, c.pointsA, c.framesB, c.pointsB), "tessorel_misfit.tpsseq");
        CMorphSequence sequence;
        EXPECT_FALSE(sequence.ReadFile(path.string(), 5, 3)) << c.framesA << " " << c.pointsA;
        EXPECT_FALSE(sequence.IsPresent());
        EXPECT_EQ(sequence.GetFrameCount(0), 0);
        EXPECT_EQ(sequence.GetFrameCount(1), 0);
        std::filesystem::remove(path);
    }
}

TEST(CMorphSequence, MissingFileKeepsTheSequence)
{
    const auto path = WriteTemp(SequenceBytes(101, 2, 101, 2), "tessorel_keep.tpsseq");
    CMorphSequence sequence;
    ASSERT_TRUE(sequence.ReadFile(path.string(), 2, 2));
    EXPECT_FALSE(sequence.ReadFile((path.parent_path() / "tessorel_no_such.tpsseq").string(), 2, 2));
    EXPECT_TRUE(sequence.IsPresent());
    std::filesystem::remove(path);
}

// Truncations at every byte and huge counts fail without reading past the end or allocating the counts.
TEST(CMorphSequence, TruncatedAndOversizedStreamsFailCleanly)
{
    // The first list takes 4 + 2 * (8 + 3 * 12) = 92 bytes and the second 4 + 2 * (8 + 12) = 44.
    // The cut at 92 therefore leaves a complete first list, which must be dropped again when the
    // second cannot be read.
    const auto bytes = SequenceBytes(2, 3, 2, 1);
    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
    {
        Toolbox::CMemoryFile file;
        file.SetLittleEndian(true);
        ASSERT_TRUE(file.Assign(bytes.data(), cut));
        CMorphSequence sequence;
        EXPECT_FALSE(sequence.Read(file)) << cut;
        EXPECT_EQ(sequence.GetFrameCount(0) + sequence.GetFrameCount(1), 0) << cut;
    }
    for (std::size_t at : {std::size_t(0), std::size_t(8)}) // the frame count, the point count
    {
        auto huge = bytes;
        huge[at] = huge[at + 1] = huge[at + 2] = huge[at + 3] = 0xff;
        Toolbox::CMemoryFile file;
        file.SetLittleEndian(true);
        ASSERT_TRUE(file.Assign(huge.data(), huge.size()));
        CMorphSequence sequence;
        EXPECT_FALSE(sequence.Read(file)) << at;
    }
    Toolbox::CMemoryFile whole;
    whole.SetLittleEndian(true);
    ASSERT_TRUE(whole.Assign(bytes.data(), bytes.size()));
    CMorphSequence sequence;
    EXPECT_TRUE(sequence.Read(whole));
    EXPECT_TRUE(sequence.IsPresent());
    // The point counts match, but two frames are not the 101 of a full sequence: Read accepts a
    // stream that Fits turns down.
    EXPECT_FALSE(sequence.Fits(3, 1));
}
