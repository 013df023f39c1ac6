// libFuzzer target for landmark record-set streams (".comp" files after their byte-order mark): a failed
// load must leave the record set as it was; a loaded set must save, load and save again to identical
// bytes.

#include "blobs/CLandmarkRecordSet.h"

#include "toolbox/CMemoryFile.h"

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

std::string Saved(const CLandmarkRecordSet& set)
{
    Toolbox::CMemoryFile file;
    FUZZ_CHECK(file.WriteByteOrderMark() && set.Save(file));
    return std::string(reinterpret_cast<const char*>(file.GetBuffer()), std::size_t(file.Tell()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Toolbox::CMemoryFile input;
    if (!input.Assign(data, size) || !input.ReadByteOrderMark())
        return 0;
    CLandmarkRecordSet set;
    set.AppendRecord(CPointRecord{});
    const std::string before = Saved(set);
    if (!set.Load(input))
    {
        FUZZ_CHECK(Saved(set) == before);
        return 0;
    }
    const std::string first = Saved(set);
    Toolbox::CMemoryFile again;
    FUZZ_CHECK(again.Assign(first.data(), first.size()) && again.ReadByteOrderMark());
    CLandmarkRecordSet back;
    FUZZ_CHECK(back.Load(again));
    FUZZ_CHECK(Saved(back) == first);
    return 0;
}
