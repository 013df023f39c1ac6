/*
 * Words the texts around a delete of project items: the question before it, and the report after a
 * stop or a failed write. The question collects the item names and, for a group, a description of
 * its visible content; that content decides whether the listing of groups and the closing warning
 * are added. Both reports share one sentence made from the deleted and the selected count. The
 * database is just read here.
 */
#include "project/DeleteItemsQuestion.h"

#include "project/CModelDatabase.h"
#include "project/ListNames.h"

namespace
{
// The first names are given in full; the rest only by their count.
constexpr std::size_t kNamed = 3;

std::string Count(int n, const std::string& one, const std::string& many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// What a group takes along, as the tree shows it: "the 2 specimens and 1 group in it, with their
// landmarks"; empty for an empty group.
std::string DescribeContent(const CModelDatabase& database, int group)
{
    std::vector<int> inside;
    database.GetDescendants(group, inside);
    int specimens = 0, groups = 0, others = 0;
    for (const int id : inside)
    {
        // Hidden items are left uncounted, so that the numbers agree with the tree the user sees.
        if (database.IsHiddenItem(id))
            continue;
        // Holes fall through all three branches and are not counted either.
        const int type = database.GetItem(id).GetType();
        if (type == CModelDatabase::kTypeModel || type == CModelDatabase::kTypePoints)
            ++specimens;
        else if (type == CModelDatabase::kTypeGroup)
            ++groups;
        else if (type != CModelDatabase::kTypeHole)
            ++others;
    }
    std::vector<std::string> parts;
    if (specimens > 0)
        parts.push_back(Count(specimens, "specimen", "specimens"));
    if (groups > 0)
        parts.push_back(Count(groups, "group", "groups"));
    if (others > 0)
        parts.push_back(Count(others, "other item", "other items"));
    // A group with nothing but hidden items and holes counts as empty too.
    if (parts.empty())
        return {};
    // One item alone is "the specimen in it", not "the 1 specimen".
    if (parts.size() == 1 && specimens + groups + others == 1)
        parts.front() = parts.front().substr(2);
    std::string text = "the ";
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    text += " in it";
    // The singular needs the specimen to be the one counted item: 1 specimen beside 1 group still
    // gives "with their landmarks".
    if (specimens > 0)
        text += specimens == 1 && groups + others == 0 ? ", with its landmarks" : ", with their landmarks";
    return text;
}
} // namespace

std::string DeleteItemsQuestion(const CModelDatabase& database, const std::vector<int>& ids)
{
    std::vector<std::string> names;
    std::vector<std::string> contents; // "\"Group 1\" and the 2 specimens in it, ..."
    for (const int id : ids)
    {
        const std::string& name = database.GetItem(id).GetName();
        names.push_back(name);
        if (database.GetItem(id).GetType() != CModelDatabase::kTypeGroup)
            continue;
        // An empty group adds nothing, so contents can be shorter than names and its places do not
        // match those of ids.
        if (const std::string content = DescribeContent(database, id); !content.empty())
            contents.push_back("\"" + name + "\" and " + content);
    }
    std::string text = "Are you sure you want to delete ";
    // With one id, contents holds either that group's description or nothing, so front() is the
    // right entry.
    if (ids.size() == 1)
        text += contents.empty() ? "\"" + names.front() + "\"" : contents.front();
    else
        text += "these " + std::to_string(ids.size()) + " items: " + ListNames(names, kNamed);
    text += "?";
    if (contents.empty())
        return text;
    // For a single group the first sentence already told its content.
    if (ids.size() > 1)
    {
        text += "\r\n\r\nA group is deleted with everything in it:";
        // The cap counts the filled groups, not the selected items: 5 filled groups list three and
        // end with "... and 2 more groups."
        for (std::size_t i = 0; i < contents.size() && i < kNamed; ++i)
            text += "\r\n" + contents[i];
        if (contents.size() > kNamed)
            text += "\r\n... and " + std::to_string(contents.size() - kNamed) + " more groups.";
    }
    return text + "\r\n\r\nThe delete is written into the project at once and cannot be undone.";
}

namespace
{
// "n of the t selected items were deleted; the other k stay in the project."
std::string DeletedOfSelected(int done, int total)
{
    // done must not exceed total: 2 of 5 gives "2 of the 5 selected items were deleted; the other
    // 3 stay in the project."
    const int kept = total - done;
    return std::to_string(done) + " of the " + std::to_string(total) + " selected items " +
           (done == 1 ? "was" : "were") + " deleted; the other " + std::to_string(kept) +
           (kept == 1 ? " stays" : " stay") + " in the project.";
}
} // namespace

std::string DescribeStoppedDelete(int done, int total)
{
    return "The delete was stopped: " + DeletedOfSelected(done, total);
}

std::string DescribeFailedDelete(const std::string& failure, int done, int total)
{
    return failure + "\r\n\r\nThe delete stopped there: " + DeletedOfSelected(done, total);
}
