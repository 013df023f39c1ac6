#pragma once

#include <string>

// A named group of primitives; primitives carry the group's id.
class CLandmarkGroup
{
public:
    // Greater than 0 for groups made by the program.
    int id = 0;
    std::string name;
};
