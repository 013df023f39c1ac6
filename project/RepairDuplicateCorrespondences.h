#pragma once

#include <string>

class CModelDatabase;

// The outcome of RepairDuplicateCorrespondences.
struct CCorrespondenceRepair
{
    // Repeated correspondence records removed, over every specimen (nested atlas sets included).
    int removed = 0;
    // Specimens whose landmark data were rewritten.
    int specimens = 0;
    // Empty, or why a repaired specimen could not be written back.
    std::string error;
};

// Reads the landmark data of every model and points item of an open, writable project and writes back
// those that held repeated correspondences to one specimen, merged into one each (earlier programs
// appended a copy on every reload). Read-only projects and unreadable landmark data are left alone.
CCorrespondenceRepair RepairDuplicateCorrespondences(CModelDatabase& database);

// The one message that tells the user what the repair did; empty when nothing was removed.
std::string DescribeCorrespondenceRepair(const CCorrespondenceRepair& repair);
