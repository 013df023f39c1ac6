#pragma once

#include <string>
#include <vector>

class CModelDatabase;

// The question asked before project items are deleted, naming them: one item by its name, up to three
// by their names, more by their count and the first three names ("... and 9 more"). A group is named
// with what goes with it ("\"Group 1\" and the 2 specimens in it, with their landmarks"), since the delete
// is written into the project at once and cannot be undone.
// In:  database; ids - the items in display order (not empty, none 0).
// Returns the question's text.
std::string DeleteItemsQuestion(const CModelDatabase& database, const std::vector<int>& ids);

// The words after a delete stopped by Cancel: how many of the selected items were deleted (with what
// goes with them) and that the others stay in the project.
// In:  done - the items deleted; total - the items selected.
std::string DescribeStoppedDelete(int done, int total);

// The words after a delete stopped by a failed write: the failure, then how many of the selected items
// were deleted before it and that the others stay in the project.
// In:  failure - the database's message; done - the items deleted; total - the items selected.
std::string DescribeFailedDelete(const std::string& failure, int done, int total);
