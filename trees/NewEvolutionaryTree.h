#pragma once

#include <string>

class CModelDatabase;

// The project's "Evolutionary Tree %d" name with the first number from 1 to 1000 that no item carries
// (ignoring case); the name with 1000 when all are taken.
std::string MakeNewTreeName(const CModelDatabase& database);

// Adds a tree item of that name at the project's top level (1024 bytes reserved) holding a tree of one
// root node "Root" with the model "none.ply" at age 0. Out: id - the new item, 0 when none was added. Returns
// false when the item could not be added or its tree could not be stored (a read-only or closed project).
bool AddNewEvolutionaryTree(CModelDatabase& database, int& id);
