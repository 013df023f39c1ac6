#pragma once

#include <exception>
#include <string>

// What a worker thread does with an exception that nothing below it caught: it never lets it reach the end
// of the thread (which would end the program), but tells the user.
namespace Platform
{

// The reason of a caught exception for a message: "there is not enough memory" for std::bad_alloc, the
// what() text of another standard exception, "an unknown error" otherwise (also for a null pointer).
std::string DescribeException(const std::exception_ptr& error);

// Tells the user that a background task ended with an exception: the error message
// "<task> failed: <reason>." goes through the reporter on the UI thread. It is posted, not sent, so the
// worker never waits for a UI thread that may be joining it; without a UI thread it is shown at once.
// When even the message cannot be made, a fixed line goes to standard error. Any thread; never throws.
void ReportWorkerFailure(const std::string& task, const std::exception_ptr& error) noexcept;

} // namespace Platform
