/*
 * Checks how calls get from a worker thread to the UI thread: sent, where the worker waits for the
 * outcome, or posted, where it goes on at once. The test body itself is the UI thread, so after a
 * send it must pump events until the worker sets its atomic flag, and only then join; joining
 * first would leave both threads waiting for each other. Plain variables written on the way are
 * read after the join, which orders the accesses.
 */
#include "common/GuiTest.h"
#include "platform/Reporter.h"
#include "platform/UiThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

TEST(UiThreadGuiTest, SentCallRunsOnTheUiThreadWhileTheWorkerWaits)
{
    const std::thread::id uiThread = std::this_thread::get_id();
    std::atomic<bool> workerDone{false};
    std::thread::id ranOn;
    bool workerSawResult = false;

    std::thread worker([&]() {
        int onWorkerStack = 0;
        Platform::SendToUiThread([&]() {
            ranOn = std::this_thread::get_id();
            onWorkerStack = 42; // the worker's stack is still valid: it waits for us
        });
        workerSawResult = (onWorkerStack == 42);
        workerDone = true;
    });
    PumpUiEvents([&]() { return workerDone.load(); });
    worker.join();

    EXPECT_TRUE(workerDone);
    EXPECT_EQ(uiThread, ranOn);
    EXPECT_TRUE(workerSawResult);
}

TEST(UiThreadGuiTest, PostedCallIsNotWaitedFor)
{
    std::atomic<bool> ran{false};
    // The posted call can run after the worker has ended, so it refers only to ran, which lives in
    // the test body.
    std::thread worker([&]() { Platform::PostToUiThread([&]() { ran = true; }); });
    worker.join(); // returns although the UI thread has not run the call yet
    // The call needs this thread to pump events, which has not happened yet.
    EXPECT_FALSE(ran);
    PumpUiEvents([&]() { return ran.load(); });
    EXPECT_TRUE(ran);
}

TEST(UiThreadGuiTest, SendFromTheUiThreadRunsDirectlyAndPassesExceptionsOn)
{
    int calls = 0;
    // No events are pumped here, so a call that was merely queued would leave calls at 0.
    Platform::SendToUiThread([&]() { ++calls; });
    EXPECT_EQ(1, calls);

    std::atomic<bool> caught{false}, finished{false};
    std::thread worker([&]() {
        try
        {
            Platform::SendToUiThread([]() { throw std::runtime_error("failed on the UI thread"); });
        }
        catch (const std::runtime_error&)
        {
            caught = true;
        }
        finished = true;
    });
    PumpUiEvents([&]() { return finished.load(); });
    worker.join();
    EXPECT_TRUE(caught);
}

TEST(UiThreadGuiTest, QuestionFromAWorkerIsAskedOnTheUiThread)
{
    Platform::CRecordingReporter recorder(/*needsUiThread=*/true);
    Platform::CScopedReporter scope(&recorder);
    recorder.ScriptAnswer(Platform::MessageAnswer::No);

    std::atomic<bool> finished{false};
    // Starts as the opposite of the scripted answer, so No at the end can only have come back
    // through ShowMessage.
    Platform::MessageAnswer answer = Platform::MessageAnswer::Yes;
    std::thread worker([&]() {
        answer = Platform::ShowMessage("Replace the existing item?", "File Exists",
                                       Platform::MessageButtons::YesNo, Platform::MessageIcon::Question);
        finished = true;
    });
    PumpUiEvents([&]() { return finished.load(); });
    worker.join();

    EXPECT_EQ(Platform::MessageAnswer::No, answer);
    ASSERT_EQ(1u, recorder.Threads().size());
    EXPECT_EQ(std::this_thread::get_id(), recorder.Threads()[0]);
    EXPECT_EQ("Replace the existing item?", recorder.Texts()[0]);
}
