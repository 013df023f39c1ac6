#include "LandmarkTestSupport.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

using namespace LandmarkTest;
using Point = Toolbox::CPoint<float>;

namespace
{
constexpr int kGrid = 15;

// A set with one flexible patch through nine points of z = height(x, y) over the unit square (control
// point k at x = (k / 3) / 2, y = (k % 3) / 2, as cell row (0, 7, 14)[k % 3], column (0, 7, 14)[k / 3]).
// The square is scaled by size and moved by offset.
template <typename Height>
CLandmarkData FlexibleSet(Height height, float size = 1.0f, const Point& offset = Point())
{
    CLandmarkData set;
    CPatch::CIndexGrid indices;
    for (int k = 0; k < 9; ++k)
    {
        const float x = (k / 3) * 0.5f, y = (k % 3) * 0.5f;
        const Point p(offset.x + size * x, offset.y + size * y, offset.z + size * height(x, y));
        indices[static_cast<std::size_t>(k)] = set.FindOrAddPoint(MakePoint(p.x, p.y, p.z), -1.0f);
    }
    EXPECT_EQ(0, set.AddFlexiblePatch(indices));
    return set;
}

CLandmarkData FlatSet()
{
    return FlexibleSet([](float, float) { return 0.0f; });
}

int CellPoint(const CLandmarkData& set, int row, int column)
{
    return set.GetFlexiblePatch(0).GetPointIndex(row, column);
}

// Positions of the points of set cells, which relaxation must never move.
std::vector<std::pair<int, Point>> SetCellPositions(const CLandmarkData& set)
{
    std::vector<std::pair<int, Point>> positions;
    const CFlexiblePatch& patch = set.GetFlexiblePatch(0);
    for (int r = 0; r < patch.GetRows(); ++r)
    {
        for (int c = 0; c < patch.GetColumns(); ++c)
        {
            if (patch.IsCellSet(r, c))
                positions.emplace_back(patch.GetPointIndex(r, c),
                                       set.GetPoint(patch.GetPointIndex(r, c)).position);
        }
    }
    return positions;
}

bool AllFinite(const CLandmarkData& set)
{
    for (const CLandmarkPoint& p : set.GetPoints())
    {
        if (!std::isfinite(p.position.x) || !std::isfinite(p.position.y) || !std::isfinite(p.position.z))
            return false;
    }
    return true;
}
} // namespace

TEST(CLandmarkDataFlexibleTest, NothingToDoWithoutFlexiblePatches)
{
    CLandmarkData set = SetWithPoints(4);
    const std::vector<float> before = PointXs(set);
    EXPECT_FALSE(set.UpdateFlexiblePatches());
    EXPECT_EQ(before, PointXs(set));
}

TEST(CLandmarkDataFlexibleTest, RegularFlatPatchIsAlreadySettled)
{
    CLandmarkData set = FlatSet();
    const int revision = set.GetRevision();
    EXPECT_FALSE(set.UpdateFlexiblePatches());
    EXPECT_FALSE(set.IsFlexibleStateStale());
    EXPECT_EQ(revision, set.GetRevision()) << "relaxation is no edit";
}

TEST(CLandmarkDataFlexibleTest, FlatPatchFarFromTheOriginSettles)
{
    // Far from the origin float rounding leaves sums that move nothing; the patch must still settle.
    CLandmarkData set = FlexibleSet([](float, float) { return 0.0f; }, 50.0f, Point(100, 30, 7));
    int steps = 0;
    while (set.UpdateFlexiblePatches() && steps < 5)
        ++steps;
    EXPECT_LT(steps, 5);
    EXPECT_FALSE(set.IsFlexibleStateStale());
}

TEST(CLandmarkDataFlexibleTest, LiftedUnsetPointIsPulledBackAndSetPointsStay)
{
    CLandmarkData set = FlatSet();
    set.UpdateFlexiblePatches();
    const auto setCells = SetCellPositions(set);
    ASSERT_EQ(9u, setCells.size());
    // Lift an interior unset point without setting its cell.
    const int lifted = CellPoint(set, 3, 4);
    CLandmarkPoint record = set.GetPoint(lifted);
    record.position.z = 0.1f;
    set.SetPointRecord(lifted, record);

    float previous = 0.1f;
    for (int step = 0; step < 50; ++step)
    {
        ASSERT_TRUE(set.UpdateFlexiblePatches()) << "step " << step;
        const float height = set.GetPoint(lifted).position.z;
        ASSERT_LT(height, previous) << "step " << step;
        previous = height;
    }
    EXPECT_LT(previous, 0.05f);
    EXPECT_GT(set.GetPoint(CellPoint(set, 3, 5)).position.z, 0.0f) << "the neighbours follow";
    for (const auto& [point, position] : setCells)
        EXPECT_EQ(position, set.GetPoint(point).position) << "set point " << point;
    EXPECT_TRUE(AllFinite(set));
}

TEST(CLandmarkDataFlexibleTest, LineCurvesPullUnsetPointsOnTheControlLines)
{
    // Column 7 holds three set cells (rows 0, 7, 14): its unset points are pulled onto their curve.
    CLandmarkData set = FlatSet();
    const int moved = CellPoint(set, 3, 7);
    CLandmarkPoint record = set.GetPoint(moved);
    record.position.z = 0.2f;
    set.SetPointRecord(moved, record);
    ASSERT_TRUE(set.UpdateFlexiblePatches());
    // The row and column curves give back -0.2 each, the window adds its share: the point overshoots to
    // below the plane.
    EXPECT_LT(set.GetPoint(moved).position.z, 0.0f);
    EXPECT_TRUE(AllFinite(set));
}

TEST(CLandmarkDataFlexibleTest, CurvedPatchRelaxesToFinitePositions)
{
    CLandmarkData set = FlexibleSet([](float x, float y) { return x * x - y * y + 0.5f * x * y; });
    const auto setCells = SetCellPositions(set);
    for (int step = 0; step < 20; ++step)
        set.UpdateFlexiblePatches();
    EXPECT_TRUE(AllFinite(set));
    for (const auto& [point, position] : setCells)
        EXPECT_EQ(position, set.GetPoint(point).position);
}

TEST(CLandmarkDataFlexibleTest, SetPointMakesItsCellsSet)
{
    CLandmarkData set = FlatSet();
    set.UpdateFlexiblePatches();
    const int point = CellPoint(set, 2, 3);
    EXPECT_TRUE(set.GetUnsetFlexiblePoints().count(point));
    CLandmarkPoint record = set.GetPoint(point);
    record.position.z = 0.3f;
    set.SetPoint(point, record, false);
    EXPECT_TRUE(set.GetFlexiblePatch(0).IsCellSet(2, 3));
    set.UpdateFlexiblePatches();
    EXPECT_FALSE(set.GetUnsetFlexiblePoints().count(point));
    EXPECT_FLOAT_EQ(0.3f, set.GetPoint(point).position.z) << "a set point is not moved";
    EXPECT_GT(set.GetPoint(CellPoint(set, 2, 4)).position.z, 0.0f) << "its unset neighbour follows";
}

TEST(CLandmarkDataFlexibleTest, PatchWithEveryCellSetSettlesAtOnce)
{
    CLandmarkData set = FlatSet();
    for (int r = 0; r < kGrid; ++r)
    {
        for (int c = 0; c < kGrid; ++c)
        {
            CLandmarkPoint record = set.GetPoint(CellPoint(set, r, c));
            record.position.z = 0.01f * float((r * 7 + c * 3) % 5);
            set.SetPoint(CellPoint(set, r, c), record, false);
        }
    }
    const std::vector<float> before = PointXs(set);
    EXPECT_FALSE(set.UpdateFlexiblePatches());
    EXPECT_TRUE(set.GetUnsetFlexiblePoints().empty());
    EXPECT_EQ(before, PointXs(set));
}

// Joined points: one unset point held by several cells gets the pull of each of them. Summed, the pulls
// overshoot by more than they correct and the point flies off further at every step; it must instead
// stay on the patch and settle like any other.
TEST(CLandmarkDataFlexibleTest, PointHeldBySeveralCellsStaysOnThePatchAndSettles)
{
    const std::vector<std::vector<std::pair<int, int>>> joins = {
        {{3, 7}, {4, 7}}, // neighbours on a control column
        {{3, 7}, {7, 3}}, // one on a control column, one on a control row
        {{1, 7}, {2, 7}, {3, 7}, {4, 7}, {5, 7}, {6, 7}, {8, 7}, {7, 1}, {7, 2}, {7, 3}}};
    for (const auto& cells : joins)
    {
        CLandmarkData set = FlexibleSet([](float x, float y) { return x * x - y * y + 0.5f * x * y; });
        std::vector<int> points;
        for (const auto& [row, column] : cells)
            points.push_back(CellPoint(set, row, column));
        set.MergePoints(points);
        int steps = 0;
        while (set.UpdateFlexiblePatches() && steps < 1000)
            ++steps;
        EXPECT_LT(steps, 1000) << cells.size() << " cells joined";
        for (const CLandmarkPoint& point : set.GetPoints())
        {
            const Point& p = point.position;
            // The patch spans [0, 1] in x and y and about [-1, 1.1] in z.
            ASSERT_LT(std::max({std::abs(p.x), std::abs(p.y), std::abs(p.z)}), 2.0f)
                << cells.size() << " cells joined";
        }
    }
}

// A specimen's landmarks as a random session left them: a flexible patch whose cells share a handful of
// points, carried far out of range by relaxation steps that summed their cells' pulls. Relaxing it never
// makes a coordinate non-finite, so the landmarks stay storable and readable.
TEST(CLandmarkDataFlexibleTest, PatchWithSharedCellPointsStaysFinite)
{
    std::ifstream in(TESSOREL_TEST_DATA_DIR "/flexible-patch-shared-points.corr", std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    CLandmarkData set;
    bool newer = false;
    ASSERT_TRUE(ReadBytes(bytes, set, newer));
    // Read points count as settled: an edit of one sets the relaxation going, as the session's edits did.
    const int edited = set.GetFlexiblePatch(0).GetPointIndex(0, 0);
    set.SetPointRecord(edited, set.GetPoint(edited));
    bool relaxed = false;
    for (int step = 0; step < 20; ++step)
        relaxed = set.UpdateFlexiblePatches() || relaxed;
    EXPECT_TRUE(relaxed);
    EXPECT_TRUE(AllFinite(set));
    EXPECT_LANDMARKS_VALID(set);
    CLandmarkData back;
    EXPECT_TRUE(ReadBytes(StreamOf(set), back, newer));
}

// A settled patch written and read back, as Save and a pane's load do, and stepped as the pane draws it:
// no point moves, so what a save would write is the stream read, byte for byte. The patch far from the
// origin is where float rounding left sub-threshold steps.
TEST(CLandmarkDataFlexibleTest, SettledPatchReadBackStaysAsStored)
{
    const std::vector<std::pair<const char*, CLandmarkData>> cases = {
        {"curved", FlexibleSet([](float x, float y) { return x * x - y * y + 0.5f * x * y; })},
        {"far out",
         FlexibleSet([](float x, float y) { return 0.2f * x - 0.1f * y; }, 50.0f, Point(100, 30, 7))}};
    for (const auto& [name, start] : cases)
    {
        SCOPED_TRACE(name);
        CLandmarkData set = start;
        int steps = 0;
        while (set.UpdateFlexiblePatches() && steps < 2000)
            ++steps;
        ASSERT_FALSE(set.IsFlexibleStateStale()) << "not settled after " << steps << " steps";
        Toolbox::CMemoryFile stored;
        ASSERT_TRUE(set.Write(stored));
        const std::vector<unsigned char> bytes(stored.GetBuffer(), stored.GetBuffer() + stored.Tell());

        CLandmarkData loaded;
        stored.Seek(0, Toolbox::CGenericFile::kSeekSet);
        bool newer = false;
        ASSERT_TRUE(loaded.Read(stored, newer));
        for (int draw = 0; draw < 3; ++draw)
            EXPECT_FALSE(loaded.UpdateFlexiblePatches()) << "draw " << draw;
        Toolbox::CMemoryFile saved;
        ASSERT_TRUE(loaded.Write(saved));
        EXPECT_TRUE(bytes == std::vector<unsigned char>(saved.GetBuffer(), saved.GetBuffer() + saved.Tell()))
            << "the points moved after the load";
    }
}
