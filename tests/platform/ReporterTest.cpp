/*
 * Checks how ShowMessage gets its answer from the installed reporter, and how calls meant for the
 * UI thread run when no dispatcher is set. The reporter and the dispatcher are process-wide state,
 * so a test first installs what it relies on; CScopedReporter puts the earlier reporter back when
 * it ends.
 */
#include "platform/Reporter.h"
#include "platform/UiThread.h"

#include <gtest/gtest.h>

using Platform::MessageAnswer;
using Platform::MessageButtons;

TEST(CRecordingReporterTest, LogsTextsAndGivesScriptedThenDefaultAnswers)
{
    Platform::CRecordingReporter recorder;
    // Declared after the recorder so that it is destroyed first; in the other order a destroyed
    // recorder would stay installed for a moment.
    Platform::CScopedReporter scope(&recorder);
    recorder.ScriptAnswer(MessageAnswer::No);

    EXPECT_EQ(MessageAnswer::No, Platform::ShowMessage("Delete?", "Deleting...", MessageButtons::YesNo));
    // The one scripted answer was used up by the call before, so the recorder falls back to its
    // default, Yes here and Ok below.
    EXPECT_EQ(MessageAnswer::Yes, Platform::ShowMessage("Again?", "", MessageButtons::YesNoCancel));
    EXPECT_EQ(MessageAnswer::Ok, Platform::ShowMessage("Done."));

    auto messages = recorder.Messages();
    ASSERT_EQ(3u, messages.size());
    EXPECT_EQ("Delete?", messages[0].text);
    EXPECT_EQ("Deleting...", messages[0].caption);
    EXPECT_EQ(Platform::GetApplicationTitle(), messages[1].caption) << "an empty caption becomes the title";
    EXPECT_EQ((std::vector<std::string>{"Delete?", "Again?", "Done."}), recorder.Texts());
}

TEST(CRecordingReporterTest, ScopeRestoresThePreviousReporter)
{
    Platform::CReporterInterface* before = Platform::GetReporter();
    {
        Platform::CRecordingReporter recorder;
        Platform::CScopedReporter scope(&recorder);
        EXPECT_EQ(&recorder, Platform::GetReporter());
    }
    EXPECT_EQ(before, Platform::GetReporter());
}

TEST(ReporterTest, DefaultReporterDeclinesQuestions)
{
    // With a null reporter the default one answers, and it picks the refusing button: No for
    // YesNo, Cancel for OkCancel.
    Platform::CScopedReporter scope(nullptr);
    EXPECT_EQ(MessageAnswer::No, Platform::ShowMessage("Overwrite?", "File Exists", MessageButtons::YesNo));
    EXPECT_EQ(MessageAnswer::Cancel, Platform::ShowMessage("Go on?", "", MessageButtons::OkCancel));
    EXPECT_EQ(MessageAnswer::Ok, Platform::ShowMessage("Note"));
}

TEST(UiThreadTest, WithoutDispatcherCallsRunAtOnce)
{
    Platform::SetUiDispatcher(nullptr);
    EXPECT_TRUE(Platform::IsUiThread());
    int sent = 0, posted = 0;
    Platform::SendToUiThread([&]() { ++sent; });
    Platform::PostToUiThread([&]() { ++posted; });
    EXPECT_EQ(1, sent);
    EXPECT_EQ(1, posted);
}
