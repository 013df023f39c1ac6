/*
 * Picks the message for a failed landmark read from fixed texts, adding the question about
 * deletion only to the read-error text.
 */
#include "landmarks/CLandmarkReadError.h"

namespace
{
constexpr const char* kNewerText = "The landmark data being loaded was created with a newer version of Tessorel. "
                                   "This version of Tessorel is unable to read the landmark data.";
constexpr const char* kErrorText = "An error occurred while reading the landmark data.";
constexpr const char* kDeleteQuestion =
    "\r\n\r\nDo you want to permanently delete the corrupt landmark data so you can re-create it?";
} // namespace

std::string CLandmarkReadError::GetText(bool newerVersion, bool askToDelete)
{
    // Returning here keeps the delete question away from data that a newer program can still read.
    if (newerVersion)
        return kNewerText;
    std::string text = kErrorText;
    if (askToDelete)
        text += kDeleteQuestion;
    return text;
}
