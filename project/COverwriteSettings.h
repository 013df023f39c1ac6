#pragma once

#include <string>

// What the overwrite dialog ("Overwrite File?") shows, and what its buttons mean. A caller replaces the
// texts before showing it; the dialog ends with the id of the pressed button.
class COverwriteSettings
{
public:
    static constexpr int kYes = 6;
    static constexpr int kYesToAll = 1052;
    static constexpr int kNo = 7;
    static constexpr int kNoToAll = 1054;
    static constexpr int kCancel = 2;

    std::string firstText = "The file";
    std::string middleText;
    std::string lastText = "already exists. Do you want to overwrite the file?";

    // The answer of a dialog that ended with result: true for Yes and "Yes to &All"; the flags are set for
    // "Yes to &All", "No &to All" and Cancel (also the window's close box, result 2).
    static bool Interpret(int result, bool& yesToAll, bool& noToAll, bool& cancel);
};
