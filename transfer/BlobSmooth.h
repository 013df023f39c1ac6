#pragma once

#include "transfer/BlobFront.h"

// A link of the blob surface chain that adds nothing this program reads.
class BlobSmooth : public BlobFront
{
public:
    BlobSmooth() = default;
    ~BlobSmooth() override = default;
};
