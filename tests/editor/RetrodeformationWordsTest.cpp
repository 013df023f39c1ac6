#include "editor/RetrodeformationWords.h"

#include "morphometrics/CRetrodeformationRequest.h"
#include "project/KeptApartName.h"
#include "project/WhyNameCannotBeStored.h"

#include <gtest/gtest.h>

#include <string>

// A stored retrodeformed specimen is named after its source and method; a long source name gives way, cut
// at a character boundary, so that the name and a number that keeps it apart fit the project's name field
// with the method whole.
TEST(RetrodeformationWordsTest, AStoredResultIsNamedAfterItsSourceAndMethod)
{
    EXPECT_EQ("crushed_swap retrodeformed (closed form)",
              FormatRetrodeformedName("crushed_swap", kRetroClosedForm));
    // 45 two-byte letters (90 bytes): the cut falls inside one unless it moves back.
    std::string longName;
    for (int i = 0; i < 45; ++i)
        longName += "\xC3\xA9";
    for (const int method : {kRetroSimplexSearch, kRetroClosedForm, kRetroSingleAxis})
    {
        const std::string suffix = " retrodeformed (" + RetrodeformationMethodName(method) + ")";
        const std::string name = FormatRetrodeformedName(longName, method);
        SCOPED_TRACE(name);
        EXPECT_EQ("", WhyNameCannotBeStored(name));
        ASSERT_GT(name.size(), suffix.size());
        EXPECT_EQ(suffix, name.substr(name.size() - suffix.size()));
        EXPECT_EQ(0, (name.size() - suffix.size()) % 2) << "cut inside a character";
        const std::string apart = KeptApartName(name, kMaxNameBytes, 10,
                                                [](const std::string& n) { return n.find("(2)") != n.npos; });
        EXPECT_EQ(name + " (2)", apart);
    }
}
