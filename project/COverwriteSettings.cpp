/*
 * Maps a dialog result to an overwrite answer; flags are only set, never cleared, so callers must
 * initialise them.
 */
#include "project/COverwriteSettings.h"

bool COverwriteSettings::Interpret(int result, bool& yesToAll, bool& noToAll, bool& cancel)
{
    switch (result)
    {
    case kCancel:
        cancel = true;
        return false;
    case kNo:
        return false;
    case kYesToAll:
        yesToAll = true;
        return true;
    case kNoToAll:
        noToAll = true;
        return false;
    // kYes (6) lands here, and so does any unlisted id.
    default:
        return true;
    }
}
