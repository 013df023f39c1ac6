#include "platform/wx/ChosenFilePaths.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/string.h>

// A path of any bytes goes into a wx string and comes back byte for byte, also after the wx file-name
// calls that documents and the recent-file list put it through; a name the window system handed over with
// replacement marks is told apart with its reason.
TEST(ChosenFilePathsGuiTest, PathsKeepTheirBytesThroughWxStrings)
{
    const struct
    {
        const char* name;
        std::string path;
        bool lost;
    } cases[] = {
        {"ASCII", "/data/skull.ply", false},
        {"UTF-8", "/data/n\xC3\xA9_name.dta", false},
        {"Windows-1252", "/data/n\xE9_name.dta", false},
        {"Windows-1252 folder",
         "/donn\xE9"
         "es/scan.ply",
         false},
        {"cut sequence", "/data/cut \xC3.ply", false},
        {"replacement marks", "/data/n\xEF\xBF\xBD_name.dta", true},
        {"empty", "", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const wxString text = Platform::PathToWx(c.path);
        EXPECT_EQ(c.path.empty(), text.empty());
        EXPECT_EQ(c.path, Platform::PathFromWx(text));
        if (!c.path.empty())
        {
            EXPECT_EQ(c.path, Platform::PathFromWx(wxFileName(text).GetFullPath()));
        }
        const std::string why = Platform::DescribeLostFileName(c.path);
        EXPECT_EQ(c.lost, !why.empty()) << why;
        if (c.lost)
        {
            EXPECT_NE(std::string::npos, why.find("not UTF-8 text")) << why;
        }
    }
}
