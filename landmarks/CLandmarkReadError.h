#pragma once

#include <string>

// The texts shown when reading landmark data fails; the user interface shows them in a message box.
class CLandmarkReadError
{
public:
    // The message for a failed read: the newer-version text when newerVersion is set, else the read-error
    // text, followed by the question whether to delete the data when askToDelete is set and the failure
    // was a read error (never after the newer-version text).
    static std::string GetText(bool newerVersion, bool askToDelete);

    // True when deleting the stored data may be offered: only after a read error, never when the data
    // came from a newer version.
    static bool CanOfferDeletion(bool newerVersion) { return !newerVersion; }
};
