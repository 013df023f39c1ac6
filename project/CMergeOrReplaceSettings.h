#pragma once

#include <string>

// What the "Merge or Replace" dialog shows and what its buttons mean.
class CMergeOrReplaceSettings
{
public:
    static constexpr int kMerge = 1035;
    static constexpr int kReplace = 1060;
    static constexpr int kCancel = 2;

    // The question shown.
    std::string text;

    // The import's merge answer for the dialog's result: 1 merge, 2 replace, 3 cancel (Cancel, the close
    // box and anything else).
    static int ToMergeAnswer(int result);
};
