/*
 * Holds one fixed table of operation names, type codes and flags, and answers both lookups from
 * it. An operation's number is its row position, so moving a row changes what that number means to
 * callers.
 */
#include "transfer/OperationTable.h"

#include "pluginapi/CPluginOperation.h"

namespace
{

// The type codes must agree with the ranges tested in RouteOperation.cpp: rows 0 to 2 have code 0,
// rows 3 to 5 code 1, rows 6 to 8 code 2, rows 9 and 10 code 3. The names count types from 1, so
// "type 3" in a name goes with code 2.
struct OperationRow
{
    const char* name;
    std::int32_t type;
    std::uint8_t meshesOnly;
};

// The names are shown as they stand, including the missing blank before "(" in rows 6 and 10.
const OperationRow kOperations[kTransferOperationCount] = {
    {"Test message (type 1, landmark points)", 0, 0},
    {"Test load into C (type 1, landmark points)", 0, 0},
    {"Test load into database (type 1, landmark points)", 0, 0},
    {"Test message (type 2, mesh only)", 1, 1},
    {"Test load into C (type 2, mesh only)", 1, 1},
    {"Test load into database (type 2, mesh only)", 1, 1},
    {"Project Template to Target(type 3, landmark points and mesh)", 2, 0},
    {"TPS (type 3, landmark points and mesh)", 2, 0},
    {"Compare 2 bijective meshes (type 3, landmark points and mesh)", 2, 0},
    {"Landmark Transfer (type 4, landmark primitive control points and mesh)", 3, 0},
    {"Landmark Transfer for bijective meshes(type 4, landmark primitive control points and mesh)", 3, 0},
};

} // namespace

bool FillOperationInformation(std::uint32_t index, CPluginOperation* info)
{
    if (info == nullptr)
        return false;
    // The defaults are written before the range check, so that a bad index also leaves every field
    // assigned here with a known value.
    info->name = TessorelPlugin::String();
    info->minItems = 1;
    info->maxItems = -1;
    info->type = 0;
    info->meshesOnly = 0;
    info->allowDuplicates = 0;
    if (index >= static_cast<std::uint32_t>(kTransferOperationCount))
    {
        info->name = TessorelPlugin::String("Error. No operation.");
        return false;
    }
    const OperationRow& row = kOperations[index];
    info->name = TessorelPlugin::String(row.name);
    info->type = row.type;
    info->meshesOnly = row.meshesOnly;
    return true;
}

std::int32_t OperationTypeCode(std::int32_t operation)
{
    // The number is signed here, so both ends need a test before it indexes the table.
    if (operation < 0 || operation >= kTransferOperationCount)
        return -1;
    return kOperations[operation].type;
}
