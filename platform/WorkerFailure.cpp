/*
 * Turns an exception held by pointer into a sentence and queues it as an error message for the UI
 * thread. Whatever throws on the way ends in one fixed line on standard error.
 */
#include "platform/WorkerFailure.h"

#include "platform/Reporter.h"
#include "platform/UiThread.h"

#include <cstdio>
#include <new>

namespace Platform
{

std::string DescribeException(const std::exception_ptr& error)
{
    // rethrow_exception must not be given a null pointer.
    if (!error)
        return "an unknown error";
    try
    {
        // bad_alloc is itself a std::exception, so its handler has to stand first.
        std::rethrow_exception(error);
    }
    catch (const std::bad_alloc&)
    {
        return "there is not enough memory";
    }
    catch (const std::exception& exception)
    {
        return exception.what();
    }
    catch (...)
    {
        return "an unknown error";
    }
}

void ReportWorkerFailure(const std::string& task, const std::exception_ptr& error) noexcept
{
    try
    {
        std::string text = task + " failed: " + DescribeException(error) + ".";
        // The lambda holds its own copy of text because it may run after this function has
        // returned.
        PostToUiThread([text]()
                       { ShowMessage(text, std::string(), MessageButtons::Ok, MessageIcon::Error); });
    }
    catch (...)
    {
        // Not even the message could be made or queued (memory is exhausted): standard error is left.
        std::fputs("A background task failed, and its message could not be shown.\n", stderr);
    }
}

} // namespace Platform
