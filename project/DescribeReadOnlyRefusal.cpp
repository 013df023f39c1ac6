/*
 * Builds the refusal text for an edit to a read-only project, taking the reason from whether the
 * database reports itself open elsewhere; edit is placed first, before a colon, so it comes
 * without a full stop.
 */
#include "project/DescribeReadOnlyRefusal.h"

#include "project/CModelDatabase.h"

std::string DescribeReadOnlyRefusal(const CModelDatabase& database, const std::string& edit)
{
    const std::string why = database.IsOpenElsewhere()
                                ? " because it is open in another window of Tessorel"
                                : " because its file cannot be written or was found damaged";
    return edit + ": the project " + database.GetPath() + " is open read-only here" + why +
           ". Nothing is stored into it; File > Save As makes a copy that can be changed.";
}
