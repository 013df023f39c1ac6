// The pacing of a movie's frames against the times its pictures were taken.

#include "platform/CMovieFramePacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using Platform::CMovieFramePacer;

TEST(CMovieFramePacerTest, FramesFollowThePicturesTimes)
{
    struct Case
    {
        const char* name;
        int rate;
        std::vector<double> times;
        std::vector<int> copies;
        bool rateKept;
    };
    const Case cases[] = {
        {"KeptRate",
         10,
         {0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.1},
         {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
         true},
        {"SlowView", 60, {0.0, 0.5, 1.0, 1.5}, {1, 30, 30, 30}, false},
        {"TooSoonIsLeftOut", 10, {0.0, 0.05, 0.1, 0.12, 0.2}, {1, 0, 1, 0, 1}, true},
        {"TimeGoingBackIsTakenAsNoTime", 10, {0.0, 0.3, 0.2}, {1, 3, 0}, true},
        // The clock starts with the recording: a first picture that comes late is held from the start.
        {"FirstPictureLate", 20, {0.5, 1.0, 1.05}, {11, 10, 1}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMovieFramePacer pacer(c.rate);
        std::vector<int> copies;
        for (double t : c.times)
            copies.push_back(pacer.CopiesAt(t));
        EXPECT_EQ(c.copies, copies);
        // The movie is as long as the recording: the last picture's time at the asked rate.
        const double last = *std::max_element(c.times.begin(), c.times.end());
        EXPECT_EQ(static_cast<int>(last * c.rate + 1e-9) + 1, pacer.GetFramesWritten());
        EXPECT_EQ(c.rateKept, !pacer.RateNotKept());
    }
}

// At Stop the last picture is held until then, and counted as frames, not as a picture of the view.
TEST(CMovieFramePacerTest, TheLastPictureIsHeldUntilStop)
{
    CMovieFramePacer pacer(20);
    EXPECT_EQ(0, pacer.HoldUntil(1.0)) << "no picture to hold";
    EXPECT_EQ(1, pacer.CopiesAt(0.0));
    EXPECT_EQ(20, pacer.CopiesAt(1.0));
    EXPECT_EQ(30, pacer.HoldUntil(2.5));
    EXPECT_EQ(51, pacer.GetFramesWritten()) << "2.5 s at 20 frames per second, and the first frame";
    EXPECT_EQ(2, pacer.GetPicturesTaken());
    EXPECT_EQ(0, pacer.HoldUntil(2.52)) << "the next frame is not due yet";
}
