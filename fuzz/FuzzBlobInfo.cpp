// libFuzzer target for the payloads of blobs kept in the project: the input is read as a step record
// (".info") and as the blob's counts ("b.info"). A failed read must leave the outputs as they were; a
// record that was read must write, read and write again to identical bytes.

#include "project/BlobStepRecord.h"

#include "toolbox/CMemoryFile.h"
#include "toolbox/CSimplePointSet.h"

#include <cstdlib>
#include <string>

namespace
{

#define FUZZ_CHECK(condition)                                                                                \
    do                                                                                                       \
    {                                                                                                        \
        if (!(condition))                                                                                    \
            std::abort();                                                                                    \
    } while (0)

// The bytes written so far (the file's size can exceed them: it grows in steps).
std::string Bytes(const Toolbox::CMemoryFile& file, long length)
{
    return std::string(reinterpret_cast<const char*>(file.GetBuffer()), std::size_t(length));
}

std::string Bytes(const Toolbox::CMemoryFile& file)
{
    return Bytes(file, file.Tell());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    for (const bool little : {true, false})
    {
        Toolbox::CMemoryFile input;
        if (!input.Assign(data, size))
            return 0;
        input.SetLittleEndian(little);
        CSimplePointSet points;
        points.AddPoint(Toolbox::CPoint<float>(1, 2, 3), true, 4);
        std::array<float, 3> vector{5, 5, 5};
        float value = 5;
        std::array<int, 4> integers{6, 6, 6, 6};
        if (!ReadBlobStepRecord(input, points, vector, value, integers))
        {
            FUZZ_CHECK(points.GetCount() == 1 && points.GetFlag(0) == 4 && vector[1] == 5 && value == 5 &&
                       integers[3] == 6);
        }
        else
        {
            Toolbox::CMemoryFile first;
            FUZZ_CHECK(WriteBlobStepRecord(first, points, vector, value, integers));
            const long length = first.Tell();
            first.Seek(0, Toolbox::CGenericFile::kSeekSet);
            FUZZ_CHECK(ReadBlobStepRecord(first, points, vector, value, integers));
            Toolbox::CMemoryFile second;
            FUZZ_CHECK(WriteBlobStepRecord(second, points, vector, value, integers));
            FUZZ_CHECK(Bytes(first, length) == Bytes(second));
        }
        input.Seek(0, Toolbox::CGenericFile::kSeekSet);
        int steps = -7;
        int items = -7;
        if (!ReadBlobCounts(input, steps, items))
            FUZZ_CHECK(steps == -7 && items == -7);
        else
            FUZZ_CHECK(steps >= 0 && items >= 0);
    }
    return 0;
}
