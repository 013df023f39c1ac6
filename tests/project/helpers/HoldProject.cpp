// A second copy of the program's hold on a project, for the tests of the project file's lock. Opens the
// project named by its argument as the program does (for update; read-only when that cannot be), says on
// its first output line "update" or "read-only" followed by the database's message, then follows commands
// from its standard input, one a line, answering each with one line:
//   store <model> <x>  - stores landmark data of one point at (x, 0, 0) for the model: "stored", or
//                        "failed" and the database's reason;
// and closes the project and ends when its input ends.
#include "StoreOnePoint.h"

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
        std::string verb, model;
        float x = 0;
        command >> verb >> model >> x;
        if (verb != "store")
        {
            std::cout << "unknown" << std::endl;
            continue;
        }
        if (StoreOnePoint(database, model, x))
            std::cout << "stored" << std::endl;
        else
            std::cout << "failed " << database.GetLastError() << std::endl;
    }
    database.Close();
    return 0;
}
