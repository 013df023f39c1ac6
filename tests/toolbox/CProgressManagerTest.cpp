/*
 * Checks how the progress manager forwards calls to C-style callbacks, using a log passed through
 * the user data pointer. The callbacks record what arrives and return the log's answer, which the
 * manager must hand back to its caller.
 */
#include "toolbox/CProgressManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

struct CallLog
{
    std::vector<int> steps;
    std::vector<std::string> texts;
    bool answer = true;
};

bool RecordProgress(int step, int total, void* userData)
{
    auto* log = static_cast<CallLog*>(userData);
    // Packs both arguments into one number, so step 2 of 6 becomes 2006; this stays unambiguous
    // while total is below 1000.
    log->steps.push_back(step * 1000 + total);
    return log->answer;
}

bool RecordText(const char* text, void* userData)
{
    auto* log = static_cast<CallLog*>(userData);
    log->texts.emplace_back(text);
    return log->answer;
}

} // namespace

TEST(CProgressManagerTest, EmptyManagerAnswersGoOn)
{
    CProgressManager manager;
    EXPECT_TRUE(manager.SetProgress(3, 6));
    EXPECT_TRUE(manager.SetText("Reading"));
}

TEST(CProgressManagerTest, CopiesCallTheSameCallbacksAndPassStopOn)
{
    CallLog log;
    CProgressManager manager;
    manager.SetProgressCallback(RecordProgress, &log);
    manager.SetMessageCallback(RecordText, &log);
    CProgressManager copy = manager;

    EXPECT_TRUE(copy.SetProgress(2, 6));
    EXPECT_TRUE(copy.SetText("Computing normals"));
    // The copy holds the same log pointer, so changing the answer here affects its next call.
    log.answer = false;
    EXPECT_FALSE(copy.SetProgress(6, 6));

    // The refused step is logged too, because the callback records before it answers.
    EXPECT_EQ((std::vector<int>{2006, 6006}), log.steps);
    EXPECT_EQ((std::vector<std::string>{"Computing normals"}), log.texts);
}
