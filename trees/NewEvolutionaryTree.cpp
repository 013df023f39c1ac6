#include "trees/NewEvolutionaryTree.h"

#include "trees/CEvolutionaryTree.h"

#include "project/CModelDatabase.h"
#include "toolbox/CMemoryFile.h"

std::string MakeNewTreeName(const CModelDatabase& database)
{
    const auto name = [](int n) { return "Evolutionary Tree " + std::to_string(n); };
    for (int n = 1; n < 1000; ++n)
    {
        if (database.FindItem(name(n), 0, false) == 0)
            return name(n);
    }
    return name(1000);
}

bool AddNewEvolutionaryTree(CModelDatabase& database, int& id)
{
    const std::string name = MakeNewTreeName(database);
    if (!database.AddTree(name, 0, 1024, id) || id == 0)
    {
        id = 0;
        return false;
    }
    CEvolutionaryTree tree;
    for (int child = tree.GetChildCount(0); child > 0; --child)
        tree.DeleteSubtree(tree.GetChild(0, child - 1));
    // The root stands at the present until the user gives it an age: the tree is stored in the plain form.
    tree.SetTime(0, 0);
    Toolbox::CMemoryFile text;
    // Stored whatever the write gave: the item never stays without a payload.
    const bool written = tree.WriteFile(text);
    return database.SetFileData(id, text) && written;
}
