// The common document's file: round trip, refused and damaged files, and saving that never loses the
// file being replaced.
#include "views/CQuorlCommonDocument.h"

#include "toolbox/CGenericFile.h"
#include "toolbox/CMemoryFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{

// The values mix signs and magnitudes, and 0.1f and -1e-3f have no exact binary form. Any rounding
// on the way to the file and back would therefore break the equality checks.
const CQuorlCommonDocument::CExtent kExtent = {-2.5f, 3.25f, 0.1f, 7.0f, -1e-3f, 1e6f};

// Opened in binary mode so that no platform translates line ends and the size counts real bytes. A
// file that cannot be opened gives an empty vector, not an error.
std::vector<unsigned char> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A document whose own data fails to write after the base block went out.
class CFailingDocument : public CQuorlCommonDocument
{
public:
    bool Save(Toolbox::CGenericFile& stream) override
    {
        // The base result is dropped on purpose: by the time false is returned, a complete base
        // block is already in the stream. The caller has to rely on the return value, not on how
        // much was written.
        CQuorlCommonDocument::Save(stream);
        return false;
    }
};

class CQuorlCommonDocumentFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The folder carries the test's name, so the tests of this fixture never share files and
        // can count directory entries.
        m_folder =
            std::filesystem::temp_directory_path() /
            (std::string("tessorel-doc-") + testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted earlier run may have left, since a stray file would upset the
        // entry counts. Removing a folder that does not exist is no error.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::filesystem::path m_folder;
};

} // namespace

TEST(CQuorlCommonDocumentTest, SaveAndLoadRestoreTheExtentExactly)
{
    CQuorlCommonDocument written;
    written.SetExtent(kExtent);
    Toolbox::CMemoryFile stream;
    ASSERT_TRUE(written.Save(stream));
    // 4 bytes of byte-order mark, 4 of version and 6 floats of 4 bytes make 4 + 4 + 24 = 32.
    EXPECT_EQ(32, stream.Tell());
    // Save leaves the position at byte 32, behind the data, so the stream is rewound before it is
    // loaded.
    ASSERT_TRUE(stream.Seek(0, 0));
    const unsigned char* bytes = stream.GetBuffer();
    EXPECT_EQ(1, bytes[0]) << "the byte-order mark in the writer's order";
    // 256 is 0x100, so the low byte at offset 4 is 0 and the next one is 1: 0 | 1 << 8 = 256. This
    // and the mark's leading 1 hold on a little-endian host.
    EXPECT_EQ(256, bytes[4] | bytes[5] << 8);

    CQuorlCommonDocument read;
    ASSERT_TRUE(read.Load(stream));
    EXPECT_EQ(kExtent, read.GetExtent());
    EXPECT_EQ(256, read.GetFormatVersion());
}

TEST(CQuorlCommonDocumentTest, RefusesOtherVersionsAndShortFilesWithoutChange)
{
    CQuorlCommonDocument written;
    written.SetExtent(kExtent);
    Toolbox::CMemoryFile full;
    ASSERT_TRUE(written.Save(full));
    std::vector<unsigned char> bytes(full.GetBuffer(), full.GetBuffer() + 32);

    struct Case
    {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    // Only the version changes, to 1 | 1 << 8 = 257; mark, extent and length stay valid, so
    // nothing else can cause the refusal.
    std::vector<unsigned char> version257 = bytes;
    version257[4] = 1;
    version257[5] = 1;
    // The cuts fall at different stages of reading: 20 bytes hold mark, version and three of the
    // six floats, 4 bytes hold the mark alone. The first shows that an extent read halfway must
    // not reach the document.
    const Case cases[] = {
        {"Version257", version257},
        {"TruncatedExtent", std::vector<unsigned char>(bytes.begin(), bytes.begin() + 20)},
        {"OnlyTheMark", std::vector<unsigned char>(bytes.begin(), bytes.begin() + 4)},
        {"Empty", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Toolbox::CMemoryFile stream;
        // The empty case leaves the stream as constructed, because data() of an empty vector may
        // be null.
        if (!c.bytes.empty())
        {
            ASSERT_TRUE(stream.Assign(c.bytes.data(), c.bytes.size()));
        }
        CQuorlCommonDocument document;
        const CQuorlCommonDocument::CExtent before = document.GetExtent();
        EXPECT_FALSE(document.Load(stream));
        EXPECT_EQ(before, document.GetExtent());
    }
}

TEST(CQuorlCommonDocumentTest, ReadsAFileOfTheOtherByteOrder)
{
    // Version 256 and the extent (0, 1, 2, 3, 4, 5) written big-endian.
    std::vector<unsigned char> bytes = {4, 3, 2, 1, 0, 0, 1, 0};
    for (float value : {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f})
    {
        unsigned char little[4];
        // Copies the float's bytes in host order; the insert below reverses them. On a
        // little-endian host 1.0f is 00 00 80 3F and goes out as 3F 80 00 00.
        std::memcpy(little, &value, 4);
        bytes.insert(bytes.end(), {little[3], little[2], little[1], little[0]});
    }
    Toolbox::CMemoryFile stream;
    ASSERT_TRUE(stream.Assign(bytes.data(), bytes.size()));
    CQuorlCommonDocument document;
    ASSERT_TRUE(document.Load(stream));
    EXPECT_EQ((CQuorlCommonDocument::CExtent{0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f}), document.GetExtent());
}

// A space, '#', ';' and '/' each end the name here. A special character in first place leaves just
// the ending, and an empty ending adds no dot.
TEST(CQuorlCommonDocumentTest, ProposedNameStopsAtTheFirstSpecialCharacter)
{
    EXPECT_EQ("Skull.ply", CQuorlCommonDocument::ProposeFileName("Skull scan 2", "ply"));
    EXPECT_EQ("a.tess", CQuorlCommonDocument::ProposeFileName("a#b", "tess"));
    EXPECT_EQ("x.obj", CQuorlCommonDocument::ProposeFileName("x;y%z", "obj"));
    EXPECT_EQ(".ply", CQuorlCommonDocument::ProposeFileName("/root", "ply"));
    EXPECT_EQ("plain", CQuorlCommonDocument::ProposeFileName("plain", ""));
}

TEST_F(CQuorlCommonDocumentFileTest, SavesThroughTheFileAndOpensIt)
{
    const std::filesystem::path path = m_folder / "extent.doc";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // save. Its text is longer than 32 bytes, so an overwrite that kept the old tail would show in
    // the size check.
    std::ofstream(path) << "an older version of the file, longer than thirty-two bytes";
    CQuorlCommonDocument written;
    written.SetExtent(kExtent);
    ASSERT_TRUE(written.DoSaveDocument(path.string()));
    EXPECT_EQ(32u, ReadBytes(path).size());

    CQuorlCommonDocument read;
    ASSERT_TRUE(read.DoOpenDocument(path.string()));
    EXPECT_EQ(kExtent, read.GetExtent());
    EXPECT_FALSE(read.DoOpenDocument((m_folder / "missing.doc").string()));
    // One entry means that extent.doc stands alone: the save cleaned up, and the failed open did
    // not create missing.doc.
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(m_folder),
                               std::filesystem::directory_iterator()))
        << "no temporary file is left behind";
}

TEST_F(CQuorlCommonDocumentFileTest, FailedSaveKeepsTheFileItWasToReplace)
{
    const std::filesystem::path path = m_folder / "precious.doc";
    std::ofstream(path) << "the user's data";
    const std::vector<unsigned char> before = ReadBytes(path);

    // This document fails only after its base block was written, so the old file survives only if
    // it is left alone until Save has reported success.
    CFailingDocument document;
    EXPECT_FALSE(document.DoSaveDocument(path.string()));
    EXPECT_EQ(before, ReadBytes(path));
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(m_folder),
                               std::filesystem::directory_iterator()))
        << "the temporary file is removed";

    EXPECT_FALSE(document.DoSaveDocument((m_folder / "no such folder" / "x.doc").string()));
}
