// libFuzzer target for the point-set text files: the input is read as a named point list (".pts") and as
// an NTSys matrix (".dta"). Whatever reads must write and read back to the same counts, names (the
// matrix's labels), missing flags and (within float precision of the written text) coordinates.

#include "project/CNamedPointSet.h"
#include "project/CSpecimenSet.h"

#include "toolbox/CMemoryFile.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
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

void ExpectSamePoints(const CSimplePointSet& a, const CSimplePointSet& b)
{
    FUZZ_CHECK(a.GetCount() == b.GetCount());
    for (int i = 0; i < a.GetCount(); ++i)
    {
        FUZZ_CHECK(a.IsMissing(i) == b.IsMissing(i));
        if (a.IsMissing(i))
            continue;
        const float* p = &a.GetPoint(i)->x;
        const float* q = &b.GetPoint(i)->x;
        for (int k = 0; k < 3; ++k)
            FUZZ_CHECK(std::fabs(p[k] - q[k]) <= 1e-6f * std::fabs(p[k]) + 1e-30f);
    }
}

void RoundTripNamed(const std::uint8_t* data, std::size_t size)
{
    Toolbox::CMemoryFile input;
    input.Assign(data, size);
    CNamedPointSet set;
    std::string error;
    if (!set.Read(input, "NaN9", error))
    {
        FUZZ_CHECK(!error.empty());
        return;
    }
    // Names with blanks cannot be written as one word; they are not round-tripped.
    for (const std::string& name : set.names)
        if (name.empty() || name.find_first_of(" \t\r\n") != std::string::npos)
            return;
    Toolbox::CMemoryFile text;
    FUZZ_CHECK(set.Write(text, "NaN9"));
    text.Seek(0, Toolbox::CGenericFile::kSeekSet);
    CNamedPointSet back;
    FUZZ_CHECK(back.Read(text, "NaN9", error));
    FUZZ_CHECK(back.names == set.names);
    ExpectSamePoints(set.points, back.points);
}

void RoundTripNtsys(const std::uint8_t* data, std::size_t size)
{
    Toolbox::CMemoryFile input;
    input.Assign(data, size);
    CSpecimenSet set;
    std::string error;
    if (!set.ReadNtsys(input, error))
    {
        FUZZ_CHECK(!error.empty());
        return;
    }
    Toolbox::CMemoryFile text;
    if (!set.WriteNtsys(text, "-77"))
    {
        FUZZ_CHECK(set.GetSpecimenCount() == 0 || !set.HaveEqualCounts());
        return;
    }
    text.Seek(0, Toolbox::CGenericFile::kSeekSet);
    CSpecimenSet back;
    FUZZ_CHECK(back.ReadNtsys(text, error));
    FUZZ_CHECK(back.GetSpecimenCount() == set.GetSpecimenCount());
    for (int i = 0; i < set.GetSpecimenCount(); ++i)
    {
        FUZZ_CHECK(back.GetSpecimen(i).name == set.GetSpecimen(i).name);
        ExpectSamePoints(set.GetSpecimen(i).points, back.GetSpecimen(i).points);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    RoundTripNamed(data, size);
    RoundTripNtsys(data, size);
    return 0;
}
