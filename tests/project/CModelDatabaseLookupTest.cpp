// The lookups of the project database (children, descendants, items by name and by specimen title,
// landmark children, list slots) answer what a walk of the whole item list answers, after every kind of
// change - imports, renames, moves, deletes that leave and merge holes, stores that reuse them, a merge,
// an import taken back - and after the file is opened again.

#include "ImportTestFixture.h"

#include "project/CModelDatabaseItems.h"

#include "landmarks/SameFileTitle.h"

#include "toolbox/EqualNoCase.h"

#include <map>
#include <set>

namespace ProjectTest
{
namespace
{

using Item = CModelDatabase::CDataItem;

// ---- The lookups as walks of GetItems(), from their definitions ----

std::vector<int> WalkChildren(const CModelDatabase& database, int id)
{
    std::vector<int> children;
    for (const auto& item : database.GetItems())
        if (item->GetParent() == id && item->GetType() != CModelDatabase::kTypeHole)
            children.push_back(item->GetId());
    return children;
}

// The children of id, then each child's descendants (an item that is its own parent is nobody's child).
void WalkDescendants(const CModelDatabase& database, int id, std::vector<int>& out)
{
    std::vector<int> children;
    for (const int child : WalkChildren(database, id))
        if (child != database.GetItem(child).GetParent())
            children.push_back(child);
    out.insert(out.end(), children.begin(), children.end());
    for (const int child : children)
        WalkDescendants(database, child, out);
}

int WalkFind(const CModelDatabase& database, const std::string& name, int parent, bool onlyUnderParent)
{
    const std::string stored = Item::FitName(name);
    if (parent != 0)
    {
        std::vector<int> below;
        WalkDescendants(database, parent, below);
        for (const int id : below)
            if (EqualNoCase(database.GetItem(id).GetName(), stored))
                return id;
        if (onlyUnderParent)
            return 0;
    }
    for (const auto& item : database.GetItems())
        if (EqualNoCase(item->GetName(), stored))
            return item->GetId();
    return 0;
}

int WalkTitle(const CModelDatabase& database, const std::string& name)
{
    for (const auto& item : database.GetItems())
        if ((item->GetType() == CModelDatabase::kTypeModel || item->GetType() == CModelDatabase::kTypePoints) &&
            SameFileTitle(item->GetName(), name))
            return item->GetId();
    return 0;
}

int WalkLandmarkChild(const CModelDatabase& database, int id)
{
    int found = 0;
    for (const int child : WalkChildren(database, id))
    {
        const Item& item = database.GetItem(child);
        const std::string& file = item.GetFileName();
        if (item.GetType() == CModelDatabase::kTypeDocument && (found == 0 || child < found) &&
            file.size() >= 5 && EqualNoCase(file.substr(file.size() - 5), ".corr"))
            found = child;
    }
    return found;
}

// Every answer of the lookups, keyed by what was asked: compared with the walks, and before and after the
// file is opened again.
std::map<std::string, std::vector<int>> Answers(const CModelDatabase& database)
{
    std::map<std::string, std::vector<int>> answers;
    std::vector<int> places = {0};
    std::set<std::string> names = {"nothing of this name"};
    for (const auto& item : database.GetItems())
    {
        places.push_back(item->GetId());
        names.insert(item->GetName());
        names.insert(ToLowerCase(item->GetName()) + ".PLY");
    }
    for (const int place : places)
    {
        const std::string at = std::to_string(place);
        answers["children " + at] = database.GetChildren(place);
        database.GetDescendants(place, answers["descendants " + at]);
        answers["landmarks " + at] = {database.FindChildByExtension(place, ".corr")};
        for (const std::string& name : names)
            answers["find " + name + " " + at] = {database.FindItem(name, place, false),
                                                  database.FindItem(name, place, true)};
    }
    for (const std::string& name : names)
        answers["title " + name] = {database.FindSpecimenByTitle(name)};
    for (const auto& item : database.GetItems())
        answers["slot " + std::to_string(item->GetId())] = {static_cast<int>(database.FindItemSlot(item->GetId()))};
    return answers;
}

// The same questions answered by walking the list.
std::map<std::string, std::vector<int>> WalkedAnswers(const CModelDatabase& database)
{
    std::map<std::string, std::vector<int>> answers = Answers(database);
    for (auto& [question, answer] : answers)
    {
        const std::size_t space = question.find(' ');
        const std::string kind = question.substr(0, space);
        const std::size_t last = question.rfind(' ');
        const int place = kind == "title" ? 0 : std::stoi(question.substr(last + 1));
        const std::string name = kind == "slot" ? question.substr(last + 1) : question.substr(space + 1, last - space - 1);
        if (kind == "children")
            answer = WalkChildren(database, place);
        else if (kind == "descendants")
            answer.clear(), WalkDescendants(database, place, answer);
        else if (kind == "landmarks")
            answer = {WalkLandmarkChild(database, place)};
        else if (kind == "find")
            answer = {WalkFind(database, name, place, false), WalkFind(database, name, place, true)};
        else if (kind == "title")
            answer = {WalkTitle(database, question.substr(space + 1))};
        else if (kind == "slot")
            answer = {static_cast<int>(std::find_if(database.GetItems().begin(), database.GetItems().end(),
                                                    [&](const auto& item)
                                                    { return item->GetId() == std::stoi(name); }) -
                                       database.GetItems().begin())};
    }
    return answers;
}

// The holes tile the file with the items, and no two of them touch (a delete merges them).
void ExpectHolesMerged(const CModelDatabase& database)
{
    std::map<long, const Item*> byOffset;
    for (const auto& item : database.GetItems())
        byOffset.emplace(item->GetPayloadOffset(), item.get());
    const Item* previous = nullptr;
    for (const auto& [offset, item] : byOffset)
    {
        if (previous != nullptr)
        {
            EXPECT_EQ(previous->GetPayloadOffset() + static_cast<long>(previous->GetReservedSize()),
                      item->GetHeaderOffset())
                << "item " << item->GetId() << " does not follow item " << previous->GetId();
            EXPECT_FALSE(previous->GetType() == CModelDatabase::kTypeHole &&
                         item->GetType() == CModelDatabase::kTypeHole)
                << "holes " << previous->GetId() << " and " << item->GetId() << " touch";
        }
        previous = item;
    }
}

class CModelDatabaseLookupTest : public CModelDatabaseImportTest
{
protected:
    // The lookups agree with the walks; returns their answers.
    std::map<std::string, std::vector<int>> ExpectLookupsRight(const std::string& when)
    {
        SCOPED_TRACE(when);
        const auto answers = Answers(database);
        const auto walked = WalkedAnswers(database);
        for (const auto& [question, answer] : walked)
            EXPECT_EQ(answer, answers.at(question)) << question;
        return answers;
    }

    int ImportStudy(const std::string& file, const std::string& text, int parent, CImportQuestions& questions)
    {
        int group = 0;
        EXPECT_TRUE(Import(Write(file, text), parent, questions, group)) << file;
        return group;
    }
};

constexpr const char* kApes = "'apes\n1 4L 3 0 Dim=3\nHomo\nPan\nGorilla\nPongo\n1 2 3\n4 5 6\n7 8 9\n1 1 1\n";
constexpr const char* kMonkeys = "'monkeys\n1 3L 3 0 Dim=3\nMacaca\nPAN\nColobus\n1 2 3\n4 5 6\n7 8 9\n";

TEST_F(CModelDatabaseLookupTest, AnswerAsTheListAfterEveryChange)
{
    CImportQuestions questions;
    const int apes = ImportStudy("apes.dta", kApes, 0, questions);
    const int monkeys = ImportStudy("monkeys.dta", kMonkeys, 0, questions);
    ASSERT_NE(0, apes);
    ASSERT_NE(0, monkeys);
    // "pan" twice: a group's own child comes before the descendants of its other children.
    int inner = 0, document = 0;
    ASSERT_TRUE(database.AddGroup("inner", apes, inner));
    ASSERT_TRUE(database.SetParent(database.FindItem("Pan", apes, true), inner));
    ASSERT_TRUE(database.AddDocument("pan", apes, 64, document));
    EXPECT_EQ(document, database.FindItem("PAN", apes, true));
    ExpectLookupsRight("imported");

    // Renamed through the database and as the tree renames; moved, grouped and ungrouped.
    ASSERT_TRUE(database.RenameItem(database.FindItem("Gorilla", apes, true), "Colobus"));
    database.GetItem(database.FindItem("Macaca", monkeys, true)).SetName("Homo.ply");
    ASSERT_TRUE(database.SetParent(database.FindItem("Pongo", apes, true), monkeys));
    int grouped = 0;
    ASSERT_TRUE(database.GroupItems({database.FindItem("Homo", 0, false), inner}, grouped));
    ExpectLookupsRight("renamed and moved");
    ASSERT_TRUE(database.Ungroup(grouped));
    ExpectLookupsRight("ungrouped");

    // Deletes leave holes that merge; the next stores take them.
    ASSERT_TRUE(database.DeleteItem(database.FindItem("Colobus", apes, true)));
    ASSERT_TRUE(database.DeleteItem(inner));
    ExpectHolesMerged(database);
    ExpectLookupsRight("deleted");
    ImportStudy("more.dta", "1 2L 3 0 Dim=3\nHylobates\nPan\n1 2 3\n4 5 6\n", apes, questions);
    ExpectLookupsRight("stored into holes");

    // A merge moves landmark data that outgrew its room; an import stopped midway is taken back whole.
    questions.mergeAnswer = CImportQuestions::kMerge;
    ImportStudy("apes2.dta", "'apes\n1 2L 3 0 Dim=3\nHomo\nHylobates\n9 9 9\n8 8 8\n", 0, questions);
    ExpectLookupsRight("merged");
    const auto before = Answers(database);
    CImportQuestions stopping;
    stopping.keepGoing = [](int done, int) { return done < 2; };
    int group = 0;
    EXPECT_FALSE(Import(Write("late.dta", "'late\n1 3L 3 0 Dim=3\nA\nB\nC\n1 2 3\n4 5 6\n7 8 9\n"), 0, stopping,
                        group));
    EXPECT_TRUE(stopping.stopped);
    EXPECT_EQ(before, ExpectLookupsRight("taken back"));

    // Opened again, the list follows the file.
    ASSERT_TRUE(database.Close());
    ASSERT_TRUE(database.Open(path));
    ExpectLookupsRight("opened again");
}

} // namespace
} // namespace ProjectTest
