#pragma once

#include "pluginapi/String.h"

#include <cstdint>

// The description of one plug-in operation, filled by the plug-in's GetOperationInformation. The host
// owns the record; the name's storage that the plug-in assigns is released by the host.
struct CPluginOperation
{
    // Menu text of the operation.
    TessorelPlugin::String name;
    // Fewest selected project items; negative: no lower limit.
    std::int32_t minItems = 0;
    // Most selected project items; negative (-1): no upper limit.
    std::int32_t maxItems = 0;
    // Operation type 0 to 3 (InvokeOperationType1 to InvokeOperationType4); anything else is invalid.
    std::int32_t type = 0;
    // Nonzero: only model items count and are passed; selected point-set items are ignored.
    std::uint8_t meshesOnly = 0;
    // Handed to the atlas point-set extraction as its allow-duplicates switch.
    std::uint8_t allowDuplicates = 0;
};
