// The candidate atlases of many landmark sets, found from each set's own pairing records, against the
// pairing of every set with every other (CheckCommonAtlas): the same names for every selection and order
// of sets of a few pairing histories as users make them, and in the same order unless a specimen paired
// with two atlases lets the pairing of every set with every other compose through pairings it made itself.
#include "LandmarkTestSupport.h"

#include "landmarks/CheckCommonAtlas.h"
#include "landmarks/PairLandmarkSets.h"
#include "landmarks/RankCommonAtlases.h"

#include <algorithm>
#include <map>

using namespace LandmarkTest;

namespace
{
using History = std::map<std::string, CLandmarkData>;

// A specimen named name with three single points.
CLandmarkData Specimen(const std::string& name)
{
    CLandmarkData set;
    set.SetModelName(name);
    for (int i = 0; i < 3; ++i)
        set.AddSinglePoint(set.FindOrAddPoint(MakePoint(float(i), 0, 0), -1));
    return set;
}

// a in pane A beside b in pane B (the panes pair the two), then ">>" pairs the listed single points of
// each with the same of the other.
void PairInPanes(CLandmarkData& a, CLandmarkData& b, std::initializer_list<int> points = {0, 1, 2})
{
    PairLandmarkSets(a, b, nullptr, nullptr);
    for (const int i : points)
    {
        a.GetActiveCorrespondence()->SetSinglePointPair(i, i);
        b.GetActiveCorrespondence()->SetSinglePointPair(i, i);
    }
}

History Make(std::initializer_list<const char*> names)
{
    History h;
    for (const char* name : names)
        h.emplace(name, Specimen(name));
    return h;
}

// The histories: each a project's landmark sets after the pairings users made in it.
std::map<std::string, History> Histories()
{
    std::map<std::string, History> all;
    {
        // The atlas in pane A, each specimen in turn in pane B; then s1 once in pane A beside the atlas.
        History h = Make({"atlas", "s1", "s2", "s3"});
        for (const char* s : {"s1", "s2", "s3"})
        {
            PairInPanes(h["atlas"], h[s]);
            h[s].SetAtlasFromCorrespondence(h["atlas"], 1);
        }
        PairLandmarkSets(h["s1"], h["atlas"], nullptr, nullptr);
        all["atlas paired with each"] = h;
    }
    {
        // Two atlases; s2 paired with both; s4 and s5 only shown beside each other.
        History h = Make({"A.ply", "B.ply", "s1", "s2", "s3", "s4", "s5"});
        PairInPanes(h["A.ply"], h["s1"]);
        PairInPanes(h["A.ply"], h["s2"]);
        PairInPanes(h["B.ply"], h["s2"], {0, 1});
        PairInPanes(h["B.ply"], h["s3"]);
        PairInPanes(h["B.ply"], h["s4"], {2});
        PairLandmarkSets(h["s4"], h["s5"], nullptr, nullptr);
        all["two atlases, one specimen paired with both"] = h;
    }
    {
        // Landmarks only, never paired; one specimen imported twice under names of one file title.
        all["never paired"] = Make({"F1", "F2", "f1.ply", "F3"});
    }
    {
        // Records written on one side only (as a landmark file brings them), pairs that share no atlas
        // landmark, and an atlas outside the sets.
        History h = Make({"atlas", "k1", "k2", "k3"});
        h["k1"].SelectCorrespondence("atlas");
        h["k1"].GetActiveCorrespondence()->SetSinglePointPair(0, 0);
        h["k2"].SelectCorrespondence("ATLAS.ply");
        h["k2"].GetActiveCorrespondence()->SetSinglePointPair(1, 1);
        h["k3"].SelectCorrespondence("outside");
        h["k3"].GetActiveCorrespondence()->SetSinglePointPair(0, 0);
        h["k2"].SelectCorrespondence("outside");
        h["k2"].GetActiveCorrespondence()->SetSinglePointPair(2, 0);
        all["one-sided records"] = h;
    }
    return all;
}
} // namespace

TEST(RankCommonAtlasesTest, SameNamesInTheSameOrderAsPairingEverySetWithEveryOther)
{
    for (const auto& [title, history] : Histories())
    {
        std::vector<const CLandmarkData*> sets;
        for (const auto& [name, set] : history)
            sets.push_back(&set);
        const std::size_t n = sets.size();
        for (unsigned mask = 1; mask < (1u << n); ++mask)
        {
            std::vector<const CLandmarkData*> chosen;
            for (std::size_t i = 0; i < n; ++i)
                if (mask & (1u << i))
                    chosen.push_back(sets[i]);
            for (const bool reversed : {false, true})
            {
                if (reversed)
                    std::reverse(chosen.begin(), chosen.end());
                std::vector<CLandmarkData> copies;
                for (const CLandmarkData* set : chosen)
                    copies.push_back(*set);
                std::vector<CLandmarkData*> pointers;
                for (CLandmarkData& copy : copies)
                    pointers.push_back(&copy);
                std::vector<std::string> expected, found;
                CheckCommonAtlas(pointers, expected);
                RankCommonAtlases(chosen, found);
                std::vector<std::string> order;
                for (const CLandmarkData* set : chosen)
                    order.push_back(set->GetModelName());
                if (title.rfind("two atlases", 0) != 0)
                {
                    EXPECT_EQ(expected, found) << title << ": " << testing::PrintToString(order);
                }
                std::sort(expected.begin(), expected.end());
                std::sort(found.begin(), found.end());
                EXPECT_EQ(expected, found) << title << ": " << testing::PrintToString(order);
            }
        }
    }
}
