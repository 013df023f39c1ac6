// libFuzzer target for spin-image text files: the first input byte picks the expected image count
// (0..15) and the second the image width (1..4); the rest is the file's text. A parse must either fail
// with a reason and leave the contents alone, or give exactly count x width x width finite values.

#include "transfer/SpinImageFile.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                                \
    do                                                                                                       \
    {                                                                                                        \
        if (!(condition))                                                                                    \
            std::abort();                                                                                    \
    } while (0)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const unsigned expected = data[0] % 16;
    const unsigned width = data[1] % 4 + 1;
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    SpinImageFileContents contents;
    contents.count = 12345;
    std::string why;
    if (!ParseSpinImageText(text, expected, width, contents, why))
    {
        FUZZ_CHECK(!why.empty() && contents.count == 12345 && contents.values.empty());
        return 0;
    }
    FUZZ_CHECK(contents.count == expected && contents.rows == width && contents.columns == width);
    FUZZ_CHECK(contents.values.size() == std::size_t(expected) * width * width);
    for (const float v : contents.values)
        FUZZ_CHECK(std::isfinite(v));
    return 0;
}
