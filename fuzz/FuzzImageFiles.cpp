// Runs the PPM and BMP readers and the orientation reader over arbitrary bytes. Whatever they accept must
// be consistent: a picture holds width * height * 3 bytes, an orientation's extra state fits the input.
#include "toolbox/CMemoryFile.h"
#include "toolbox/CRGBImage.h"
#include "toolbox/CViewOrientation.h"
#include "toolbox/ReadBMPFile.h"
#include "toolbox/ReadOrientation.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace
{

void CheckPicture(const CRGBImage& image)
{
    std::size_t expected = static_cast<std::size_t>(image.GetWidth()) * image.GetHeight() * 3;
    if (image.GetWidth() < 0 || image.GetHeight() < 0 || image.GetPixels().size() != expected)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::span<const std::uint8_t> bytes(data, size);
    std::string error;

    CRGBImage ppm;
    if (ppm.ReadPPMData(bytes, "input", error))
        CheckPicture(ppm);

    CRGBImage bmp;
    if (ReadBMPData(bytes, "input", bmp, error))
        CheckPicture(bmp);

    Toolbox::CMemoryFile file;
    if (!file.Assign(data, size))
        return 0;
    CViewOrientation orientation;
    Toolbox::CMemoryFile extra;
    if (ReadOrientation(file, orientation, &extra, error) && size < CViewOrientation::kRecordSize)
        __builtin_trap();
    return 0;
}
