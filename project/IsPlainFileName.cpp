/*
 * Tells by exclusion whether a name is a bare file name.
 */
#include "project/IsPlainFileName.h"

bool IsPlainFileName(const std::string& name)
{
    // The length 4 keeps the NUL in the searched set; without it the string would end there.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\:\0", 4)) == std::string::npos;
}
