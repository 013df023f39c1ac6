// A project-tree worker whose task throws: the user is told, and the starter's failure call ends what the
// task began (the project view's busy state, a pane's load), so the window never stays blocked.
#include "project/ui/CWorkerThreads.h"

#include "platform/Reporter.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

TEST(CWorkerThreadsGuiTest, ATaskThatThrowsIsReportedAndEndsThroughItsFailureCall)
{
    Platform::CRecordingReporter reporter;
    Platform::CScopedReporter scoped(&reporter);
    CWorkerThreads workers;
    int ended = 0;
    int finished = 0;
    workers.Start([]() { throw std::bad_alloc(); }, [&]() { ++ended; });
    workers.WaitForAll();
    workers.Start([&]() { ++finished; }, [&]() { ++ended; });
    workers.WaitForAll();
    EXPECT_EQ(1, ended) << "the failure call runs for the task that threw only";
    EXPECT_EQ(1, finished);
    EXPECT_EQ((std::vector<std::string>{"A background task failed: there is not enough memory."}),
              reporter.Texts());
    EXPECT_FALSE(workers.IsRunning());
}
