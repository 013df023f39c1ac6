#include "editor/RetrodeformationWords.h"

#include "morphometrics/CMatrix3x3.h"
#include "morphometrics/CRetrodeformationOutcome.h"
#include "morphometrics/CRetrodeformationRequest.h"
#include "morphometrics/UniaxialStretch.h"
#include "project/KeptApartName.h"
#include "project/WhyNameCannotBeStored.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// The volume-keeping stretch by s along d, as the single-axis method gives its answers.
MathMatrixBase<float> Stretch(const CVector3d& d, double s)
{
    CMatrix3x3 stretch;
    UniaxialStretch(stretch, d, s);
    MathMatrixBase<float> m(3, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.SetValue(r, c, static_cast<float>(stretch.At(r, c)));
    return m;
}

} // namespace

// A stored retrodeformed specimen is named after its source and method, and a single-axis result after the
// answer it is (the stretch or the shrink, with its factor), so that the two answers of one specimen get
// names a user tells apart (the same answer stored twice is kept apart by a number). A long source name
// gives way, cut at a character boundary, so that the name and that number fit the project's name field
// with the method and answer whole.
TEST(RetrodeformationWordsTest, AStoredResultIsNamedAfterItsSourceMethodAndAnswer)
{
    const MathMatrixBase<float> identity = CRetrodeformationOutcome::Identity();
    const CVector3d axis(0.6, 0.48, 0.64); // unit length
    EXPECT_EQ("crushed_swap retrodeformed (closed form)",
              FormatRetrodeformedName("crushed_swap", kRetroClosedForm, Stretch(axis, 1.6)));
    EXPECT_EQ("crushed_swap retrodeformed (Motani method)",
              FormatRetrodeformedName("crushed_swap", kRetroSimplexSearch, identity));
    const std::string stretch = FormatRetrodeformedName("crushed", kRetroSingleAxis, Stretch(axis, 1.6));
    const std::string shrink = FormatRetrodeformedName("crushed", kRetroSingleAxis, Stretch(axis, 0.7));
    EXPECT_EQ("crushed retrodeformed (single axis, stretch by 1.60)", stretch);
    EXPECT_EQ("crushed retrodeformed (single axis, shrink to 0.70)", shrink);
    // A specimen that needed no correction is stored as the copy it is, not under a default name.
    EXPECT_EQ("crushed as found (single axis, no correction)",
              FormatUncorrectedName("crushed", kRetroSingleAxis));

    // 45 two-byte letters (90 bytes): the cut falls inside one unless it moves back.
    std::string longName;
    for (int i = 0; i < 45; ++i)
        longName += "\xC3\xA9";
    for (const int method : {kRetroSimplexSearch, kRetroClosedForm, kRetroSingleAxis})
    {
        const std::string suffix = " retrodeformed (" + RetrodeformationMethodName(method) +
                                   (method == kRetroSingleAxis ? ", shrink to 0.70)" : ")");
        const std::string name = FormatRetrodeformedName(longName, method, Stretch(axis, 0.7));
        SCOPED_TRACE(name);
        const std::string uncorrected = FormatUncorrectedName(longName, method);
        EXPECT_EQ("", WhyNameCannotBeStored(uncorrected));
        EXPECT_TRUE(
            uncorrected.ends_with(" as found (" + RetrodeformationMethodName(method) + ", no correction)"));
        EXPECT_EQ("", WhyNameCannotBeStored(name));
        ASSERT_GT(name.size(), suffix.size());
        EXPECT_EQ(suffix, name.substr(name.size() - suffix.size()));
        EXPECT_EQ(0, (name.size() - suffix.size()) % 2) << "cut inside a character";
        const std::string apart = KeptApartName(name, kMaxNameBytes, 10,
                                                [](const std::string& n) { return n.find("(2)") != n.npos; });
        EXPECT_EQ(name + " (2)", apart);
    }
}
