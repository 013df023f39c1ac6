// A second copy of the program's hold on a project, for the tests of the project file's lock. Opens the
// project named by its argument as the program does (for update; read-only when that cannot be), says on
// its first output line "update" or "read-only" followed by the database's message, then follows commands
// from its standard input, one a line, answering each with one line:
//   store <model> <x>  - stores landmark data of one point at (x, 0, 0) for the model: "stored", or
//                        "failed" and the database's reason;
//   import <file>      - imports the file into the top level, answering Yes to every overwrite question;
//   delete <name>      - deletes the item of that name;
//   rename <old> <new> - renames the item;
// (each answers "done", or "failed" and the database's reason)
// and closes the project and ends when its input ends.
#include "StoreOnePoint.h"

#include "project/CImportQuestions.h"
#include "project/CModelDatabase.h"

#include <iostream>
#include <memory>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: HoldProject <project file>\n";
        return 2;
    }
    CModelDatabase database;
    std::string message;
    if (!database.Open(argv[1], Toolbox::CGenericFile::kAccessReadWrite, message))
    {
        std::cout << "failed " << message << std::endl;
        return 1;
    }
    std::cout << (database.IsReadOnly() ? "read-only " : "update ") << message << std::endl;
    std::string line;
    while (std::getline(std::cin, line))
    {
        std::istringstream command(line);
        std::string verb, name;
        command >> verb >> name;
        bool done = false;
        if (verb == "store")
        {
            float x = 0;
            command >> x;
            if (StoreOnePoint(database, name, x))
            {
                std::cout << "stored" << std::endl;
                continue;
            }
        }
        else if (verb == "import")
        {
            CImportQuestions questions;
            questions.overwriteQuestion = [](const std::string&, const std::string&, const std::string&,
                                             bool*, bool*, bool*) { return true; };
            int id = 0;
            done = database.ImportFile(name, 0, questions, id);
        }
        else if (verb == "delete")
        {
            const int id = database.FindItem(name, 0, false);
            done = id != 0 && database.DeleteItem(id);
        }
        else if (verb == "rename")
        {
            std::string newName;
            command >> newName;
            const int id = database.FindItem(name, 0, false);
            done = id != 0 && database.RenameItem(id, newName);
        }
        else
        {
            std::cout << "unknown" << std::endl;
            continue;
        }
        if (done)
            std::cout << "done" << std::endl;
        else
            std::cout << "failed " << database.GetLastError() << std::endl;
    }
    database.Close();
    return 0;
}
