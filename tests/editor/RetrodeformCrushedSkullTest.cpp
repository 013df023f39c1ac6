// Retrodeformation of a real, once symmetric specimen as a palaeontologist brings it: the bunny atlas
// joined to its mirror image, crushed by a general strain (R diag(1.4, 0.8, 1) R^T), two of its
// mirror-side landmark points swapped (a mislabelling), and landmark noise of 0.45% of its width. Every
// method is run as the program runs it (the dimensions chosen in a pane, the request made, the method run,
// pane C's result built) and measured against the intact skull and the pairs as found.
#include "common/SymmetricSkull.h"

#include "editor/BuildRetrodeformedResult.h"
#include "editor/RetrodeformationWords.h"
#include "platform/ShortenMessage.h"
#include "morphometrics/RunRetrodeformation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <cmath>
#include <string>
#include <vector>

using namespace SymmetricSkull;

namespace
{

constexpr std::array<std::int32_t, 10> kDefaultLimits = {0, 180, -90, 90, 0, 0, 121, 121, 100, 100};
constexpr std::array<std::int32_t, 10> kWideLimits = {-180, 180, -180, 180, -180, 180, 100, 300, 100, 300};
// The two dimensions (by their place in the skull's list) whose mirror-side points are swapped.
constexpr int kFirstSlipped = 3;
constexpr int kSecondSlipped = 20;

CRetrodeformationRequest Request(const CSkull& skull, int method, const std::array<std::int32_t, 10>& limits,
                                 int count = -1)
{
    CRetrodeformationRequest request;
    std::string error;
    EXPECT_TRUE(MakeRetrodeformationRequest(PaneOf(skull, count), CRetrodeformationPane(), method, limits,
                                            request, error))
        << error;
    return request;
}

class RetrodeformCrushedSkullTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_skull = new CSkull(MakeSkull());
        s_slipped =
            new CSkull(WithSwappedEnds(Deformed(*s_skull, GeneralCrush()), kFirstSlipped, kSecondSlipped));
        s_noisy = new CSkull(WithNoise(*s_slipped, 0.0045f, Width(*s_skull), 7));
    }
    static void TearDownTestSuite()
    {
        delete s_noisy;
        delete s_slipped;
        delete s_skull;
    }

    static const CSkull& Skull() { return *s_skull; }
    static CSimplePointSet Truth() { return VerticesOf(Skull().mesh); }
    // The vertices of the result as pane C builds it.
    static CSimplePointSet Shown(const CSkull& input, const CRetrodeformationOutcome& outcome)
    {
        CMesh red;
        CMesh blue;
        CMesh combined;
        CLandmarkData moved;
        BuildRetrodeformedResult(outcome.matrix, input.mesh, input.landmarks, red, blue, combined, moved);
        return VerticesOf(blue);
    }

    static inline CSkull* s_skull = nullptr;
    static inline CSkull* s_slipped = nullptr;
    static inline CSkull* s_noisy = nullptr;
};

} // namespace

// Every "Dim N" the words name.
std::set<int> NamedDimensions(const std::string& words)
{
    std::set<int> named;
    for (std::size_t at = words.find("Dim "); at != std::string::npos; at = words.find("Dim ", at + 4))
        named.insert(std::atoi(words.c_str() + at + 4));
    return named;
}

// A swap is named, and only a swap: after a correction that removed the distortion the two swapped pairs
// stand out and are named first, before the result is said done; the closed form, refused on the exact
// swapped pairs, names at most the pairs whose leaving out lets it succeed. Pairs are never named after a
// correction that left the distortion (limits that hold the Motani variables, or only A free), nor on
// correct noisy pairs.
TEST_F(RetrodeformCrushedSkullTest, OnlyASlippedPairIsNamedAsLikelyMislabelled)
{
    const std::set<int> swapped = {Skull().dimensions[kFirstSlipped] + 1,
                                   Skull().dimensions[kSecondSlipped] + 1};
    const CSkull noisy = WithNoise(Deformed(Skull(), GeneralCrush()), 0.0045f, Width(Skull()), 7);
    const CSkull otherNoise = WithNoise(Deformed(Skull(), GeneralCrush()), 0.0045f, Width(Skull()), 11);
    constexpr std::array<std::int32_t, 10> onlyA = {0, 0, 0, 0, 0, 0, 100, 300, 100, 100};
    const struct
    {
        const char* name;
        const CSkull* input;
        int method;
        std::array<std::int32_t, 10> limits;
        bool named;
    } cases[] = {
        {"swap, single axis", s_slipped, kRetroSingleAxis, kDefaultLimits, true},
        {"swap and noise, single axis refused", s_noisy, kRetroSingleAxis, kDefaultLimits, false},
        {"swap and noise, closed form", s_noisy, kRetroClosedForm, kDefaultLimits, true},
        {"swap, closed form refused", s_slipped, kRetroClosedForm, kDefaultLimits, false},
        {"swap, Motani held limits", s_slipped, kRetroSimplexSearch, kDefaultLimits, false},
        {"noise, single axis", &noisy, kRetroSingleAxis, kDefaultLimits, false},
        {"noise, closed form", &noisy, kRetroClosedForm, kDefaultLimits, false},
        {"noise, Motani held limits", &noisy, kRetroSimplexSearch, kDefaultLimits, false},
        {"noise, Motani only A free", &noisy, kRetroSimplexSearch, onlyA, false},
        {"other noise, Motani only A free", &otherNoise, kRetroSimplexSearch, onlyA, false},
        {"swap and noise, Motani only A free", s_noisy, kRetroSimplexSearch, onlyA, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CRetrodeformationOutcome outcome = RunRetrodeformation(Request(*c.input, c.method, c.limits));
        const std::string& words = outcome.failed ? outcome.message : outcome.warning;
        const std::set<int> named = NamedDimensions(words);
        if (c.named)
        {
            EXPECT_EQ(swapped, named) << words;
            EXPECT_NE(std::string::npos, words.find("likely mislabelled")) << words;
            if (!outcome.failed)
                EXPECT_EQ(0u, words.find("Dim ")) << "named first";
        }
        else if (c.input == s_slipped && c.method == kRetroClosedForm)
        {
            ASSERT_TRUE(outcome.failed);
            EXPECT_TRUE(std::includes(swapped.begin(), swapped.end(), named.begin(), named.end())) << words;
        }
        else
            EXPECT_TRUE(named.empty()) << words;
    }
}

// On exact landmarks the closed form names the pairs whose landmarks were swapped, and never a correct pair
// that the swap led its fit astray on. Refused after a swap of two far-apart landmarks, it names the two
// swapped pairs alone, not the correct pairs that reach farthest off the flat set of the others, which a
// fit still holding one swapped pair leaves asymmetric too. Done after a swap of two landmarks lying
// nearly at one place, which no pair shows (its pairs stay nearly symmetric), it names none, although that
// swap tilts the fit enough to leave those far-reaching pairs asymmetric.
TEST_F(RetrodeformCrushedSkullTest, OnExactLandmarksOnlyTheSwappedPairsAreNamed)
{
    const CSkull crushed = Deformed(Skull(), GeneralCrush());
    const struct
    {
        const char* name;
        int first; // the swapped dimensions, by their place in the skull's list
        int second;
        bool far; // the swapped landmarks lie far apart (else nearly at one place)
    } cases[] = {
        {"far apart", 12, 138, true},
        {"nearly at one place", 238, 152, false},
        {"nearly at one place, other pairs", 107, 41, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CSkull input = WithSwappedEnds(crushed, c.first, c.second, true);
        const auto scanEnd = [&input](int place)
        {
            const int point = input.landmarks.GetDimension(input.dimensions[place]).GetPointA();
            return input.landmarks.GetPoint(point).position;
        };
        const Point a = scanEnd(c.first);
        const Point b = scanEnd(c.second);
        const float apart = (a - b).Length() / Width(input);
        if (c.far)
            EXPECT_GT(apart, 0.05f);
        else
            EXPECT_LT(apart, 0.01f);
        const CRetrodeformationOutcome outcome =
            RunRetrodeformation(Request(input, kRetroClosedForm, kDefaultLimits));
        EXPECT_EQ(c.far, outcome.failed) << outcome.message;
        const std::string& words = outcome.failed ? outcome.message : outcome.warning;
        const std::set<int> swapped = {input.dimensions[c.first] + 1, input.dimensions[c.second] + 1};
        EXPECT_EQ(c.far ? swapped : std::set<int>(), NamedDimensions(words)) << words;
    }
}

// Every method's result says the pairs' asymmetry as found and after, by one measure; none is shown that
// leaves the pairs no more symmetric. Single axis, which leaves most of the general strain's distortion on
// the noisy pairs, refuses (SingleAxisOnNoisyPairsTest); on the exact pairs it says its answer is one of
// many and which one it shows. Motani with every variable free finds a flat error surface on the noisy
// pairs and says so.
TEST_F(RetrodeformCrushedSkullTest, EveryResultSaysHowSymmetricItIsAndAFlatSurfaceIsSaid)
{
    const double uncorrected = ShapeDistance(VerticesOf(s_noisy->mesh), Truth());
    EXPECT_GT(uncorrected, 0.1);
    for (const int method : {kRetroSingleAxis, kRetroClosedForm})
    {
        SCOPED_TRACE(RetrodeformationMethodName(method));
        const CRetrodeformationOutcome outcome =
            RunRetrodeformation(Request(method == kRetroSingleAxis ? *s_slipped : *s_noisy, method, kDefaultLimits));
        ASSERT_FALSE(outcome.failed) << outcome.message;
        EXPECT_GT(outcome.asymmetryBefore, 0.03);
        EXPECT_LT(outcome.asymmetryAfter, outcome.asymmetryBefore);
        if (method == kRetroSingleAxis)
        {
            EXPECT_TRUE(outcome.oneOfMany);
            EXPECT_EQ(0u, outcome.answers.find("Many single-axis corrections make the chosen pairs equally "
                                               "symmetric"))
                << outcome.answers;
            EXPECT_NE(std::string::npos,
                      outcome.answers.find("Pane C shows one of many, " + outcome.shownAnswer +
                                           ": the mildest stretch among them"))
                << outcome.answers;
        }
    }

    const CRetrodeformationOutcome open =
        RunRetrodeformation(Request(*s_noisy, kRetroSimplexSearch, kWideLimits, 24));
    ASSERT_TRUE(open.failed) << "Error " << open.motani[5] << " said as an answer";
    EXPECT_EQ(0u, open.message.find("The error surface is flat: ")) << open.message;
    EXPECT_NE(std::string::npos, open.message.find("by less than the pairs' noise explains")) << open.message;
}

// The result stays where the specimen is: it keeps the specimen's centroid, at its scale of coordinates,
// whatever the midline surface makes of a slipped pair; the moved vertices are as exact as single
// precision carries the specimen's own.
TEST_F(RetrodeformCrushedSkullTest, TheResultKeepsTheSpecimensCentroidAndPrecision)
{
    for (const int method : {kRetroSingleAxis, kRetroClosedForm})
    {
        SCOPED_TRACE(RetrodeformationMethodName(method));
        // The single axis refuses the noisy pairs (SingleAxisOnNoisyPairsTest): it runs on the exact ones.
        const CSkull& moved = method == kRetroSingleAxis ? *s_slipped : *s_noisy;
        Point found;
        VerticesOf(moved.mesh).GetCentroid(found);
        const float size = Width(moved);
        const CRetrodeformationOutcome outcome = RunRetrodeformation(Request(moved, method, kDefaultLimits));
        ASSERT_FALSE(outcome.failed) << outcome.message;
        const CSimplePointSet shown = Shown(moved, outcome);
        Point kept;
        shown.GetCentroid(kept);
        EXPECT_LT((kept - found).Length(), 1e-5f * size);
        // Each vertex against the same correction in double precision about the same centroid.
        double worst = 0;
        for (int v = 0; v < shown.GetCount(); ++v)
        {
            const Point& p = moved.mesh.GetVertex(v);
            for (int r = 0; r < 3; ++r)
            {
                double exact = found[r];
                for (int c = 0; c < 3; ++c)
                    exact += double(outcome.matrix.GetValue(r, c)) * (double(p[c]) - found[c]);
                worst = std::max(worst, std::abs(exact - (*shown.GetPoint(v))[r]));
            }
        }
        EXPECT_LT(worst, 1e-6 * size);
    }
}

// The closing message of each method on the noisy crushed skull, as a message box shortens it to the rows
// a screen gives: the asymmetry figures stay, every line shown ends a sentence (or says how much was
// left out), and no sentence kept refers back to one that was cut ("Pane C shows one of them").
TEST_F(RetrodeformCrushedSkullTest, TheShortenedMessageKeepsTheFiguresAndWholeSentences)
{
    for (const int method : {kRetroClosedForm, kRetroSingleAxis, kRetroSimplexSearch})
    {
        SCOPED_TRACE(RetrodeformationMethodName(method));
        const CRetrodeformationOutcome outcome =
            RunRetrodeformation(Request(*s_noisy, method, kDefaultLimits));
        const std::string message = FormatRetrodeformationMessage(outcome, method, "crushed skull");
        if (outcome.failed)
            continue; // a refusal shows no result and no figures
        const std::string figures = FormatAsymmetrySentence(outcome.asymmetryBefore, outcome.asymmetryAfter);
        ASSERT_TRUE(message.ends_with("\n\n" + figures)) << message;
        for (const int rows : {8, 14, 24})
        {
            SCOPED_TRACE(rows);
            const Platform::CShortenedMessage box = Platform::ShortenMessage(message, 70, rows);
            EXPECT_NE(std::string::npos, box.shown.find(figures)) << box.shown;
            std::size_t start = 0;
            for (std::size_t end = 0; start <= box.shown.size(); start = end + 1)
            {
                end = std::min(box.shown.find('\n', start), box.shown.size());
                const std::string line = box.shown.substr(start, end - start);
                const bool whole = line.empty() || line.ends_with(".") || line.ends_with(":") ||
                                   line.ends_with("?") || line.ends_with(". ...") ||
                                   line.find(" more") != std::string::npos || line.find('\t') == 0;
                EXPECT_TRUE(whole) << "a line cut inside a sentence: " << line;
            }
            const bool antecedent = box.shown.find("these shapes") != std::string::npos;
            EXPECT_TRUE(antecedent || box.shown.find("one of them") == std::string::npos) << box.shown;
        }
    }
}

// Eight pairs spread over the skull, as a user picks them, under a general strain with other axes
// (R = Rx(20 degrees) Rz(30 degrees)): exact, with two mirror-side landmarks swapped (which spoils two
// pairs at once), and with landmark noise of 0.45% of the width. The words say that answers restore the
// symmetry only where the result leaves the pairs symmetric (within their noise), and offer two Motani
// answers as equal only where the noise blurs them, not where held limits leave the error high. The
// swapped pairs are named by every method that shows or refuses a result on them, the closed form's
// refusal and the held Motani limits included, and no pair is named on correct pairs; left out, the closed
// form brings the skull nearer the truth than it was found.
TEST_F(RetrodeformCrushedSkullTest, EightPairsWordsSayWhatTheResultIsAndNameOnlyTheSwap)
{
    const double degree = std::acos(-1.0) / 180;
    const CSkull eight = WithFarthestPairs(Skull(), 8);
    const CSkull crushed =
        Deformed(eight, CrushTurnedBy(Multiply(Turn(0, 20 * degree), Turn(2, 30 * degree))));
    const CSkull swapped = WithSwappedEnds(crushed, 2, 5);
    const CSkull noisy = WithNoise(crushed, 0.0045f, Width(Skull()), 7);
    const std::set<int> swap = {eight.dimensions[2] + 1, eight.dimensions[5] + 1};
    constexpr std::array<std::int32_t, 10> freeIJA = {0, 180, -90, 90, 0, 0, 100, 300, 100, 100};
    const struct
    {
        const char* name;
        const CSkull* input;
        int method;
        std::array<std::int32_t, 10> limits;
        bool named; // the swapped pairs (else none)
        bool failed;
        bool symmetric; // of a result shown
    } cases[] = {
        {"exact, single axis", &crushed, kRetroSingleAxis, kDefaultLimits, false, false, true},
        {"exact, closed form", &crushed, kRetroClosedForm, kDefaultLimits, false, false, true},
        {"exact, Motani held limits", &crushed, kRetroSimplexSearch, kDefaultLimits, false, false, false},
        {"swap, single axis", &swapped, kRetroSingleAxis, kDefaultLimits, true, false, false},
        {"swap, closed form refused", &swapped, kRetroClosedForm, kDefaultLimits, true, true, false},
        {"swap, Motani held limits", &swapped, kRetroSimplexSearch, kDefaultLimits, true, false, false},
        {"swap, Motani wide limits", &swapped, kRetroSimplexSearch, kWideLimits, true, true, false},
        {"noise, single axis", &noisy, kRetroSingleAxis, kDefaultLimits, false, false, true},
        {"noise, closed form", &noisy, kRetroClosedForm, kDefaultLimits, false, false, true},
        {"noise, Motani held limits", &noisy, kRetroSimplexSearch, kDefaultLimits, false, false, false},
        {"noise, Motani with K and B held", &noisy, kRetroSimplexSearch, freeIJA, false, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CRetrodeformationOutcome outcome = RunRetrodeformation(Request(*c.input, c.method, c.limits));
        ASSERT_EQ(c.failed, outcome.failed) << outcome.message;
        const std::string& words = outcome.failed ? outcome.message : outcome.warning;
        EXPECT_EQ(c.named ? swap : std::set<int>(), NamedDimensions(words)) << words;
        if (c.named && !outcome.failed)
            EXPECT_EQ(0u, words.find("Dim ")) << "named first";
        if (c.named && outcome.failed)
            EXPECT_EQ(std::string::npos, words.find("Try single axis")) << "the pairs named say what to do";
        if (c.method == kRetroSimplexSearch && c.limits == freeIJA)
        {
            // The advice names only a variable left free.
            EXPECT_NE(std::string::npos, words.find("(hold A where it is known)")) << words;
        }
        if (outcome.failed)
            continue;
        EXPECT_EQ(c.symmetric, outcome.symmetric) << outcome.asymmetryAfter;
        if (c.method == kRetroSimplexSearch)
            EXPECT_FALSE(outcome.otherAnswer.has_value()) << "limits, not noise, left the error\n"
                                                          << outcome.answers;
        if (outcome.otherAnswer)
        {
            const std::string shown =
                FormatAnswerShown(outcome.shownAnswer, outcome.oneOfMany, outcome.symmetric);
            EXPECT_EQ(c.symmetric, shown.find("restore the symmetry") != std::string::npos) << shown;
        }
    }

    // The named pairs left out, the closed form undoes the strain.
    CSkull kept = swapped;
    std::erase_if(kept.dimensions, [&swap](int d) { return swap.count(d + 1) > 0; });
    ASSERT_EQ(6u, kept.dimensions.size());
    const CRetrodeformationOutcome without =
        RunRetrodeformation(Request(kept, kRetroClosedForm, kDefaultLimits));
    ASSERT_FALSE(without.failed) << without.message;
    const double found = ShapeDistance(VerticesOf(swapped.mesh), Truth());
    const double corrected = ShapeDistance(Shown(kept, without), Truth());
    EXPECT_LT(corrected, 0.6 * found);
}
