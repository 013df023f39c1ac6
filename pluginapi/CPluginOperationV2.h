#pragma once

#include <cstdint>
#include <string>

// The operation description of interface versions 256 and 257, filled by such a plug-in's
// GetOperationInformation. It has no allow-duplicates switch.
struct CPluginOperationV2
{
    // Menu text of the operation.
    std::string name;
    // Fewest selected project items; negative: no lower limit.
    std::int32_t minItems = 0;
    // Most selected project items; negative: no upper limit.
    std::int32_t maxItems = 0;
    // Operation type 0 to 3.
    std::int32_t type = 0;
    // Nonzero: only model items count and are passed.
    std::uint8_t meshesOnly = 0;
};
