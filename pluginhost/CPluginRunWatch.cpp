/*
 * Builds the user interface's sentences about a running operation from its description, which
 * already carries its own quotation marks, so none are added here.
 */
#include "pluginhost/CPluginRunWatch.h"

std::string CPluginRunWatch::DescribeRunning(const std::string& operation)
{
    return "Running " + operation + "...";
}

std::string CPluginRunWatch::DescribeStopNotAnswered() const
{
    // What matters comes first: the strip cuts a long text at its end.
    return "The plug-in has not answered the stop yet: " + m_operation + ".";
}

std::string CPluginRunWatch::DescribeCloseQuestion() const
{
    std::string text = "The plug-in operation " + m_operation + " is still running";
    // The flag is read once here; a stop asked later does not change the question already built.
    text += IsStopAsked() ? "; the plug-in has not answered the stop.\r\n\r\n" : ".\r\n\r\n";
    return text + "Yes waits for it to end; the project stays open.\r\n"
                  "No leaves the program now without saving the operation's result; the project's own "
                  "edits are stored first.\r\n\r\nWait for the plug-in?";
}
