#pragma once

#include "views/CHaptics.h"

// The null haptic device: initialises, is available, and does nothing when polled.
class CHapticsNone : public CHaptics
{
public:
    CHapticsNone() : CHaptics(0) {}

    // Does nothing.
    void Update() override;
};
