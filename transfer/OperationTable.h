#pragma once

#include <cstdint>

struct CPluginOperation;

// The operations the transfer plug-in offers, in menu order.
inline constexpr std::int32_t kTransferOperationCount = 11;

// Fills the host's description of operation `index`. The record is first reset (empty name, at least 1
// and at most -1 items, type 0, both flags 0); a valid index then sets its name, type code and
// meshes-only flag.
// In:  index - compared unsigned, so a negative number passed through is out of range.
// Returns false, touching nothing, for a null record; false with the name "Error. No operation." for an
// index outside 0..10; true otherwise.
bool FillOperationInformation(std::uint32_t index, CPluginOperation* info);

// The type code (0..3, the invoke export 1..4 that runs it) of a valid operation; -1 for any other number.
std::int32_t OperationTypeCode(std::int32_t operation);
