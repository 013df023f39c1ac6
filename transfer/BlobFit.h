#pragma once

#include "transfer/BlobWakeUp.h"

// A link of the blob surface chain that adds nothing this program reads.
class BlobFit : public BlobWakeUp
{
public:
    BlobFit() = default;
    ~BlobFit() override = default;
};
