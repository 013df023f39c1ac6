// libFuzzer target for the binary streams: the input is loaded into a memory file and
// interpreted as a sequence of operations - each first byte chooses one - that read through the stream:
// the byte-order mark, single and array reads, strings, the text readers, seeks, and compressed records
// with ReadFrom and Uncompress. Invariants of the stream are checked after every operation; a broken one
// aborts. The input is also compressed and restored as a whole.

#include "toolbox/CCompressedBuffer.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/TextStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using Toolbox::CCompressedBuffer;
using Toolbox::CGenericFile;
using Toolbox::CMemoryFile;

// Aborts rather than using assert, so the check also holds in builds with NDEBUG, and libFuzzer
// keeps the input as a crash. The do/while form makes it one statement, which lets it stand under
// an unbraced if.
#define FUZZ_CHECK(condition)                                                                                \
    do                                                                                                       \
    {                                                                                                        \
        if (!(condition))                                                                                    \
            std::abort();                                                                                    \
    } while (0)

// A failed read must leave the cursor; a successful one must move it by exactly the bytes read.
template <typename Read> void CheckedRead(CMemoryFile& file, std::size_t bytes, Read read)
{
    const long before = file.Tell();
    // The sum is taken in 64 bits so that a large byte count cannot wrap and seem to fit. With 10
    // bytes and the cursor at 8, a 2-byte read must succeed and end at 10; a 4-byte read must fail
    // and stay at 8.
    const bool fits = static_cast<std::uint64_t>(before) + bytes <= file.GetSize();
    const bool ok = read();
    // Equality tests both directions: a read past the end must fail, and refusing a read that
    // would fit is an error too.
    FUZZ_CHECK(ok == fits);
    FUZZ_CHECK(file.Tell() == (ok ? before + static_cast<long>(bytes) : before));
}

// Takes the element count from the stream itself, then runs the given member function under
// CheckedRead, so hostile counts reach the array readers.
template <typename T, typename ReadArray> void ArrayRead(CMemoryFile& file, ReadArray readArray)
{
    unsigned short count = 0;
    if (!file.ReadUShort(&count))
        return;
    // Room for what can fit (and one more element): a read that claimed more would overrun under ASan.
    const std::size_t fit = (file.GetSize() - static_cast<std::size_t>(file.Tell())) / sizeof(T) + 1;
    // With 20 bytes left and T double, fit is 3: a count of 65535 allocates three elements, while
    // readArray is still asked for 65535 and has to refuse.
    std::vector<T> values(count < fit ? count : fit);
    CheckedRead(file, std::size_t(count) * sizeof(T),
                [&] { return (file.*readArray)(values.data(), count); });
}

// Reads one record at the cursor, which may be anywhere in the file; a refusal by ReadFrom or
// Uncompress is a normal outcome for arbitrary bytes.
void CompressedRecord(CMemoryFile& file)
{
    const long before = file.Tell();
    CCompressedBuffer buffer;
    if (!buffer.ReadFrom(file))
    {
        // Even a refused record must not leave a buffer larger than the file plus the eight bytes
        // that precede the payload, whatever sizes the record claims.
        FUZZ_CHECK(buffer.GetSize() <= file.GetSize() + 8u);
        return;
    }
    // Both sizes are signed, and the raw size is cast to unsigned below, where a negative one
    // would turn into a huge value.
    FUZZ_CHECK(buffer.GetCompressedSize() >= 0 && buffer.GetRawSize() >= 0);
    FUZZ_CHECK(file.Tell() == before + 8 + buffer.GetCompressedSize());
    CMemoryFile target;
    if (buffer.Uncompress(target))
    {
        FUZZ_CHECK(target.GetSize() == static_cast<unsigned>(buffer.GetRawSize()));
        // The restored data starts rewound, so the cursor has to be moved to the end before target
        // is handed to Compress, as is done for the whole input further down.
        FUZZ_CHECK(target.Tell() == 0);
        // Recompress what came out and restore it again: the bytes must survive.
        if (!target.Seek(0, CGenericFile::kSeekEnd))
            std::abort();
        CCompressedBuffer again;
        FUZZ_CHECK(again.Compress(target, 1));
        CMemoryFile restored;
        FUZZ_CHECK(again.Uncompress(restored));
        FUZZ_CHECK(restored.GetSize() == target.GetSize());
        // The size test keeps memcmp from being called with a buffer pointer that may be null when
        // nothing was restored.
        FUZZ_CHECK(target.GetSize() == 0 ||
                   std::memcmp(restored.GetBuffer(), target.GetBuffer(), target.GetSize()) == 0);
    }
}

void RunOperations(CMemoryFile& file)
{
    // Shared by all steps on purpose: a failed ReadString is checked against whatever an earlier
    // operation left here.
    std::string text;
    // Seeks can move the cursor backwards, so an input could replay itself without end; the step
    // limit stops that.
    for (int step = 0; step < 2000; ++step)
    {
        unsigned char op = 0;
        if (!file.ReadUChar(&op))
            return;
        // The remainder picks the operation: byte 45 gives 13, a string read. Values 26 to 31 fall
        // to the default. Renumbering the cases changes what saved corpus inputs do.
        switch (op % 32)
        {
        case 0:
            // Under CheckedRead this must succeed whenever four bytes remain, whatever their
            // values.
            CheckedRead(file, 4, [&] { return file.ReadByteOrderMark(); });
            break;
        case 1:
        {
            double v;
            CheckedRead(file, 8, [&] { return file.ReadDouble(&v); });
            break;
        }
        case 2:
        {
            float v;
            CheckedRead(file, 4, [&] { return file.ReadFloat(&v); });
            break;
        }
        case 3:
        {
            int v;
            CheckedRead(file, 4, [&] { return file.ReadInt(&v); });
            break;
        }
        case 4:
        {
            unsigned v;
            CheckedRead(file, 4, [&] { return file.ReadUInt(&v); });
            break;
        }
        case 5:
        {
            short v;
            CheckedRead(file, 2, [&] { return file.ReadShort(&v); });
            break;
        }
        case 6:
        {
            unsigned short v;
            CheckedRead(file, 2, [&] { return file.ReadUShort(&v); });
            break;
        }
        case 7:
        {
            // Initialised because a failed read may leave it unset, and it is loaded below in
            // either case.
            bool v = false;
            CheckedRead(file, 1, [&] { return file.ReadBool(&v); });
            // Reading the value must be valid (UBSan checks bool loads).
            volatile bool copy = v;
            (void)copy;
            break;
        }
        case 8:
            ArrayRead<double>(file, &CMemoryFile::ReadDoubleArray);
            break;
        case 9:
            ArrayRead<float>(file, &CMemoryFile::ReadFloatArray);
            break;
        case 10:
            ArrayRead<int>(file, &CMemoryFile::ReadIntArray);
            break;
        case 11:
            ArrayRead<unsigned short>(file, &CMemoryFile::ReadUShortArray);
            break;
        case 12:
        {
            unsigned short count = 0;
            if (!file.ReadUShort(&count))
                break;
            const std::size_t fit = file.GetSize() - static_cast<std::size_t>(file.Tell()) + 1;
            // Bytes are used as storage because std::vector<bool> packs its elements and has no
            // bool array to pass.
            std::vector<unsigned char> storage(count < fit ? count : fit);
            bool* values = reinterpret_cast<bool*>(storage.data());
            CheckedRead(file, count, [&] { return file.ReadBoolArray(values, count); });
            break;
        }
        case 13:
        case 14:
        {
            const long before = file.Tell();
            std::string previous = text;
            if (file.ReadString(text))
            {
                FUZZ_CHECK(text.size() <= CGenericFile::kMaxStringLength);
                // A string is a four-byte length followed by its characters, so reading "abc"
                // moves the cursor by 7.
                FUZZ_CHECK(file.Tell() == before + 4 + static_cast<long>(text.size()));
            }
            else
            {
                FUZZ_CHECK(file.Tell() == before);
                FUZZ_CHECK(text == previous);
            }
            break;
        }
        case 15:
        {
            const bool ok = Toolbox::ReadTextLine(file, text);
            // An empty line in the middle of the file must still return true; false is accepted
            // only with empty text at the end of the file.
            FUZZ_CHECK(ok || (text.empty() && file.IsEOF()));
            FUZZ_CHECK(text.find('\n') == std::string::npos && text.find('\r') == std::string::npos);
            break;
        }
        case 16:
            Toolbox::ReadTextToken(file, text);
            FUZZ_CHECK(text.find(' ') == std::string::npos && text.find('\n') == std::string::npos);
            break;
        case 17:
            Toolbox::ReadTextWord(file, text);
            FUZZ_CHECK(text.find(' ') == std::string::npos && text.find('\r') == std::string::npos);
            break;
        case 18:
            Toolbox::SkipWhitespace(file);
            break;
        case 19:
            Toolbox::ReadLine(file, text);
            break;
        case 20:
        case 21:
            CompressedRecord(file);
            break;
        case 22:
        {
            // Declared signed so that the offset spans -128 to 127 even where plain char is
            // unsigned.
            signed char offset = 0;
            unsigned char origin = 0;
            if (!file.ReadChar(reinterpret_cast<char*>(&offset)) || !file.ReadUChar(&origin))
                break;
            const long before = file.Tell();
            // Origins 0 to 3 are tried. A refused seek must not move the cursor; an accepted one
            // is held only to the range check after the switch.
            if (!file.Seek(offset, origin % 4))
                FUZZ_CHECK(file.Tell() == before);
            break;
        }
        case 23:
        {
            const long remaining = file.GetRemaining();
            FUZZ_CHECK(remaining == static_cast<long>(file.GetSize()) - file.Tell());
            break;
        }
        case 24:
            CheckedRead(file, 4, [&] { return file.ReadVersion(); });
            break;
        case 25:
        {
            char v;
            CheckedRead(file, 1, [&] { return file.ReadChar(&v); });
            break;
        }
        default:
        {
            // Mixed: an unsigned char array of a length given by one byte.
            unsigned char count = 0;
            if (!file.ReadUChar(&count))
                break;
            // One byte limits the count to 255, so the full array can be allocated even when the
            // read will not fit.
            std::vector<unsigned char> values(count);
            CheckedRead(file, count, [&] { return file.ReadUCharArray(values.data(), count); });
            break;
        }
        }
        // The sign is tested first because a negative position would become a large number in the
        // unsigned comparison.
        FUZZ_CHECK(file.Tell() >= 0 && static_cast<unsigned long>(file.Tell()) <= file.GetSize());
    }
}

// Writes what was read back in the other byte order and reads it again: values must survive.
void SwappedRoundTrip(const std::uint8_t* data, std::size_t size)
{
    // Only whole doubles are used; up to seven trailing bytes are left out. Returning on zero also
    // guarantees that data[0] exists below.
    const std::size_t count = size / 8;
    if (count == 0)
        return;
    std::vector<double> doubles(count);
    std::memcpy(doubles.data(), data, count * 8);
    CMemoryFile file;
    // Choosing the order opposite to the machine's forces the swapping path on every multi-byte
    // value.
    file.SetLittleEndian(!Toolbox::IsLittleEndianMachine());
    FUZZ_CHECK(file.WriteDoubleArray(doubles.data(), static_cast<unsigned>(count)));
    // Writing must not leave the caller's array swapped. Bytes are compared, not doubles, since a
    // NaN never equals itself.
    FUZZ_CHECK(std::memcmp(doubles.data(), data, count * 8) == 0);
    // Repeats the byte in the three low bytes: 2 gives 0x00020202, whose reversed form differs, so
    // a missed swap shows. The largest product, 16777215, fits an int.
    const int first = static_cast<int>(data[0]) * 65793;
    FUZZ_CHECK(file.WriteInt(&first));
    // The length never exceeds size: 700 bytes of input give a string of 100.
    FUZZ_CHECK(file.WriteString(std::string(reinterpret_cast<const char*>(data), size % 300)));
    // From here the reads must follow the order of the writes: doubles, int, string.
    FUZZ_CHECK(file.Seek(0, CGenericFile::kSeekSet));
    std::vector<double> back(count);
    FUZZ_CHECK(file.ReadDoubleArray(back.data(), static_cast<unsigned>(count)));
    FUZZ_CHECK(std::memcmp(back.data(), data, count * 8) == 0);
    int firstBack = 0;
    FUZZ_CHECK(file.ReadInt(&firstBack) && firstBack == first);
    std::string text;
    FUZZ_CHECK(file.ReadString(text) && text.size() == size % 300);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CMemoryFile file;
    if (!file.Assign(data, size))
        return 0;
    RunOperations(file);

    // The same bytes as a stored compressed record at the start of a stream.
    CMemoryFile records;
    // A separate file is used because RunOperations has moved the cursor of the first one.
    records.Assign(data, size);
    CompressedRecord(records);

    SwappedRoundTrip(data, size);

    // Compress and restore the whole input.
    if (size <= 4096)
    {
        CMemoryFile source;
        source.Assign(data, size);
        source.Seek(0, CGenericFile::kSeekEnd);
        CCompressedBuffer compressed;
        // Levels run from -2 (size 13) to 10 (size 12), and Compress must succeed for each. The
        // cast comes before the subtraction, which would otherwise wrap in size_t.
        FUZZ_CHECK(compressed.Compress(source, static_cast<int>(size % 13) - 2));
        CMemoryFile restored;
        FUZZ_CHECK(compressed.Uncompress(restored));
        FUZZ_CHECK(restored.GetSize() == size &&
                   (size == 0 || std::memcmp(restored.GetBuffer(), data, size) == 0));
    }
    return 0;
}
