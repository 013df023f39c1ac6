#include "transfer/MeasureLandmarkMisfit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{

using Point = Toolbox::CPoint<float>;

// Ten points spread over a body (no four in one plane by construction of the irregular offsets).
std::vector<Point> Configuration()
{
    std::vector<Point> points;
    for (int i = 0; i < 10; ++i)
        points.emplace_back(std::cos(1.7f * i) * (1 + 0.1f * i), std::sin(2.3f * i) * 0.8f, 0.3f * i - 1.2f);
    return points;
}

// A stretch by 1.3 along x, a shear of y into z, a turn about z by 0.6 rad and a move: an affine map.
Point Affine(const Point& p)
{
    const float x = 1.3f * p.x, y = p.y, z = p.z + 0.4f * p.y;
    const float c = std::cos(0.6f), s = std::sin(0.6f);
    return Point(c * x - s * y + 5, s * x + c * y - 2, z + 0.5f);
}

TEST(MeasureLandmarkMisfitTest, AnAffineImageFitsAndOneSlidLandmarkStandsOut)
{
    const std::vector<Point> points = Configuration();
    std::vector<Point> placed;
    for (const Point& p : points)
        placed.push_back(Affine(p));
    const CLandmarkMisfit fits = MeasureLandmarkMisfit(points, placed);
    ASSERT_EQ(fits.residuals.size(), points.size());
    EXPECT_LT(fits.rms, 1e-4f * fits.size);

    placed[3] = placed[3] + Toolbox::CVector<float>(0.5f, 0, 0); // slid on the target
    const CLandmarkMisfit slid = MeasureLandmarkMisfit(points, placed);
    ASSERT_EQ(slid.residuals.size(), points.size());
    EXPECT_EQ(std::max_element(slid.residuals.begin(), slid.residuals.end()) - slid.residuals.begin(), 3);
    EXPECT_GT(slid.residuals[3], 0.3f);
    EXPECT_GT(slid.rms, 0.1f);
}

TEST(MeasureLandmarkMisfitTest, SetsAnAffineMapFitsAnywayAreNotMeasured)
{
    const std::vector<Point> points = Configuration();
    const std::vector<Point> five(points.begin(), points.begin() + 5);
    std::vector<Point> flat = points;
    for (Point& p : flat)
        p.z = 0;
    const struct
    {
        const char* what;
        std::vector<Point> source, placed;
    } cases[] = {{"five landmarks", five, five},
                 {"template landmarks in one plane", flat, points},
                 {"other counts", points, five}};
    for (const auto& c : cases)
        EXPECT_TRUE(MeasureLandmarkMisfit(c.source, c.placed).residuals.empty()) << c.what;
    // Six, the fewest measured.
    const std::vector<Point> six(points.begin(), points.begin() + 6);
    EXPECT_EQ(MeasureLandmarkMisfit(six, six).residuals.size(), 6u);
}

} // namespace

#include "transfer/LandmarkTransfer.h"

#include "TransferTestBunny.h"
#include "toolbox/StreamTestSupport.h"

namespace
{

// The scan as its own target, tessellated again: moved, or turned half-way over, and landmark-free, the
// transfer finds the pose and says nothing of a misfit; turned over with three control landmarks paired the
// wrong way round (each name placed where the next landmark belongs), the pose they give is wrong, and the
// notes say that it fits poorly and name the landmarks that lie far from where the template's shape puts
// them.
TEST(TransferMisfitTest, APoorFitIsSaidAndItsFarLandmarksNamedAGoodOneIsNot)
{
    const CMesh scan = TransferTestBunny::Load();
    ASSERT_GT(scan.GetVertexCount(), 0);
    std::vector<TransferLandmark> landmarks;
    for (int v = 0; v < scan.GetVertexCount(); v += 90)
        landmarks.push_back({std::to_string(landmarks.size() + 1), 0, 0, scan.GetVertex(v), {0, 0, 0}});
    StreamTest::TempFolder folder;
    const auto moved = [](const Point& p) { return Point(p.x + 30, p.y - 20, p.z + 10); };
    const auto turnedOver = [](const Point& p) { return Point(p.x + 30, -p.y, -p.z); };
    const struct
    {
        const char* name;
        Point (*shape)(const Point&);
        bool mislabelled;
        bool poor;
    } cases[] = {{"moved", moved, false, false},
                 {"turned over", turnedOver, false, false},
                 {"turned over, control landmarks paired wrongly", turnedOver, true, true}};
    for (const auto& c : cases)
    {
        CMesh shaped = scan;
        for (int v = 0; v < shaped.GetVertexCount(); ++v)
            shaped.GetVertex(v) = c.shape(scan.GetVertex(v));
        // Other triangles, so that no vertex pairs with the template's by its number.
        CMesh target = TransferTestBunny::Resplit(shaped);
        std::vector<TransferLandmark> control;
        for (std::size_t k = 0; k < 3 && c.mislabelled; ++k)
            control.push_back(
                {landmarks[k * 6].name, 0, 0, c.shape(landmarks[(k + 1) % 3 * 6].position), {0, 0, 0}});
        const TransferOutcome outcome =
            TransferLandmarks(9, scan, landmarks, target, control, {"bunny", "copy"}, folder.File(""));
        ASSERT_EQ(outcome.status, TransferOutcome::Status::Done) << c.name << ": " << outcome.why;
        EXPECT_EQ(c.poor, outcome.poorFit) << c.name << ": " << outcome.notes;
        EXPECT_EQ(c.poor, outcome.notes.find("poor fit: the transferred landmarks lie ") != std::string::npos)
            << c.name << ": " << outcome.notes;
        EXPECT_EQ(c.poor, outcome.notes.find("from where the template's shape puts") != std::string::npos)
            << c.name << ": " << outcome.notes;
    }
}

} // namespace
