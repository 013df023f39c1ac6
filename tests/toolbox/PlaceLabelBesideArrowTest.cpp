#include "toolbox/PlaceLabelBesideArrow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// The text box placed for an arrow, as left, bottom, right and top relative to the arrow's free end.
struct CPlaced
{
    float left, bottom, right, top;
};

CPlaced Place(float arrowX, float arrowY, const CScreenTextBox& box, float gap)
{
    const auto [x, y] = PlaceLabelBesideArrow(arrowX, arrowY, box, gap);
    return {x, y - box.descent, x + box.width, y + box.ascent};
}

// The box lies on the side of the arrow's free end away from the arrow, gap pixels off.
TEST(PlaceLabelBesideArrowTest, TheTextLiesOnTheSideAwayFromTheArrow)
{
    const CScreenTextBox box{40, 10, 4};
    // End-on, the box's centre goes up the diagonal until its bottom edge is 2 px from the end.
    const float kEndOn = 7 + 2 * std::sqrt(0.5f);
    struct CCase
    {
        float arrowX, arrowY;
        float left, bottom, right, top;
    };
    const CCase cases[] = {
        // Arrow to the right: the text ends 2 px left of the end, centred on it in height.
        {30, 0, -42, -7, -2, 7},
        // Arrow to the left: the text starts 2 px right of the end.
        {-30, 0, 2, -7, 42, 7},
        // Arrow downwards: the text stands 2 px above the end, centred across it.
        {0, -30, -20, 2, 20, 16},
        // Arrow upwards: the text hangs 2 px below the end.
        {0, 30, -20, -16, 20, -2},
        // Seen end-on (under a pixel long) or of no length: above and to the right of the end.
        {0.3f, -0.2f, kEndOn - 20, kEndOn - 7, kEndOn + 20, kEndOn + 7},
        {0, 0, kEndOn - 20, kEndOn - 7, kEndOn + 20, kEndOn + 7},
    };
    for (const CCase& c : cases)
    {
        const CPlaced placed = Place(c.arrowX, c.arrowY, box, 2);
        SCOPED_TRACE(testing::Message() << "arrow " << c.arrowX << ", " << c.arrowY);
        EXPECT_NEAR(c.left, placed.left, 1e-3f);
        EXPECT_NEAR(c.bottom, placed.bottom, 1e-3f);
        EXPECT_NEAR(c.right, placed.right, 1e-3f);
        EXPECT_NEAR(c.top, placed.top, 1e-3f);
    }
}

TEST(PlaceLabelBesideArrowTest, ASlantedArrowKeepsItsHeadClearOfTheText)
{
    // Arrows in every direction: no point of the arrow (from the end to 50 px along it) lies in the box.
    const CScreenTextBox box{60, 12, 3};
    for (int degrees = 0; degrees < 360; degrees += 15)
    {
        const float a = static_cast<float>(degrees) * 3.14159265f / 180.0f;
        const float dx = std::cos(a), dy = std::sin(a);
        const CPlaced placed = Place(50 * dx, 50 * dy, box, 1);
        for (float t = 0; t <= 50; t += 0.5f)
        {
            const float x = t * dx, y = t * dy;
            EXPECT_FALSE(x > placed.left && x < placed.right && y > placed.bottom && y < placed.top)
                << degrees << " degrees, " << t << " px along the arrow";
        }
    }
}

} // namespace
