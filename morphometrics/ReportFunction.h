#pragma once

#include <functional>
#include <string>

// Receives the messages of a morphometric computation (one sentence or report each); the user interface
// shows them with an OK button, tests record them. An empty function drops them.
using ReportFunction = std::function<void(const std::string& text)>;

// Calls report with text when report is set.
inline void ReportMessage(const ReportFunction& report, const std::string& text)
{
    if (report)
        report(text);
}
