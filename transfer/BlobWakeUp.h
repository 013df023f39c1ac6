#pragma once

#include "transfer/BlobEvolve.h"

// A link of the blob surface chain that adds nothing this program reads.
class BlobWakeUp : public BlobEvolve
{
public:
    BlobWakeUp() = default;
    ~BlobWakeUp() override = default;
};
