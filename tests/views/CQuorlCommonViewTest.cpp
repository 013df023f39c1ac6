/*
 * Checks how the view names and writes captured pictures, through two static functions that need
 * no window. One test writes small images to a temporary folder and recognises the format by the
 * first two bytes of each file; the other checks which ending a typed path receives from the
 * chosen filter.
 */
#include "views/CQuorlCommonView.h"

#include "toolbox/CRGBImage.h"
#include "toolbox/CSGIImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{

namespace fs = std::filesystem;

// Returns fewer bytes when the file is shorter, and an empty string when it cannot be opened,
// because gcount() then is 0.
std::string FirstBytes(const fs::path& path, std::size_t count)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes(count, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    return bytes.substr(0, static_cast<std::size_t>(in.gcount()));
}

TEST(CQuorlCommonViewTest, CaptureFilesAreWrittenByTheirEnding)
{
    CRGBImage rgb;
    ASSERT_TRUE(rgb.Create(4, 2, "test"));
    CSGIImage sgi;
    ASSERT_TRUE(sgi.Create(4, 2));
    const fs::path folder = fs::temp_directory_path() / "tessorel_capture_test";
    fs::create_directories(folder);
    struct CCase
    {
        const char* name;
        bool ok;
        const char* magic;
    };
    // Case does not matter, and a bare "pbm" without a dot counts as the ending too. An unknown
    // ending must leave no file behind, and its message names the endings that work.
    const CCase cases[] = {{"a.pbm", true, "P6"},       {"b.PBM", true, "P6"}, {"c.bmp", true, "BM"},
                           {"d.rgb", true, "\x01\xda"}, {"e.jpg", false, ""},  {"pbm", true, "P6"}};
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path path = folder / c.name;
        std::string error;
        EXPECT_EQ(c.ok, CQuorlCommonView::WriteCaptureFile(path.string(), rgb, sgi, error));
        EXPECT_EQ(c.ok, fs::exists(path));
        if (!c.ok)
            EXPECT_NE(std::string::npos, error.find("PBM (.pbm), BMP (.bmp) or SGI (.rgb)")) << error;
        if (c.ok)
        {
            EXPECT_EQ(c.magic, FirstBytes(path, 2));
        }
    }
    fs::remove_all(folder);
}

TEST(CQuorlCommonViewTest, NameWithoutEndingTakesTheChosenFiltersEnding)
{
    struct CCase
    {
        const char* path;
        int filter;
        const char* written;
    };
    // Any existing ending is kept, even one that does not fit the filter. The dot in
    // "/data.v2/skull" belongs to the folder and is no ending, and filter 3 matches no format, so
    // the path stays as it is.
    const CCase cases[] = {{"/data/skull", 0, "/data/skull.pbm"},   {"/data/skull", 1, "/data/skull.bmp"},
                           {"/data/skull", 2, "/data/skull.rgb"},   {"/data/skull", 3, "/data/skull"},
                           {"/data/x.png", 0, "/data/x.png"},       {"/data.v2/skull", 2, "/data.v2/skull.rgb"},
                           {"/data/skull.BMP", 0, "/data/skull.BMP"}};
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.written, CQuorlCommonView::WithCaptureEnding(c.path, c.filter));
    }
}

} // namespace
