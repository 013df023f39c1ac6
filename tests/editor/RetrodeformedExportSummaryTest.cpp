#include "project/FormatExportSummary.h"

#include "editor/RetrodeformationWords.h"
#include "morphometrics/CRetrodeformationRequest.h"
#include "platform/ShortenMessage.h"
#include "project/CExportParameters.h"
#include "toolbox/MathMatrixBase.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// The export of a retrodeformed specimen of a long name, its point formats not written: the closing words
// name the file whole, also where a message box shortens them, and say again which formats were not
// written and why.
TEST(RetrodeformedExportSummaryTest, ALongNameIsShownWholeAndTheFormatsNotWrittenAreSaid)
{
    MathMatrixBase<float> stretch(3, 3);
    stretch.At(0, 0) = 1.6f;
    stretch.At(1, 1) = stretch.At(2, 2) = 1;
    const std::string name =
        FormatRetrodeformedName(std::string(300, 'x'), kRetroSingleAxis, stretch) + ".ply";
    CExportParameters p;
    p.folder = "/data/out/";
    p.written = {{CExportParameters::kPly, p.folder + name}};
    const std::string reason = "no specimen chosen has a correspondence with the atlas";
    p.notWritten = {{CExportParameters::kPoints, reason}, {CExportParameters::kNtsys, reason}};
    const std::string summary = FormatExportSummary(p);
    EXPECT_NE(std::string::npos, summary.find("\r\n\r\nNot written:\r\nNTsys landmark points (.dta): " +
                                              reason + ".\r\nRaw landmark points (.pts): " + reason + "."))
        << summary;
    for (const int rows : {8, 12})
    {
        const Platform::CShortenedMessage box =
            Platform::ShortenMessage(summary + "\r\n\r\n" + summary, 70, rows);
        EXPECT_TRUE(box.shortened);
        EXPECT_NE(std::string::npos, box.shown.find("PLY models: " + name + "\n")) << box.shown;
    }
}

} // namespace
