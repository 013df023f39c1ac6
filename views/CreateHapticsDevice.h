#pragma once

#include <memory>

class CHaptics;

// Makes the haptic device: a CHapticsNone, initialised; when Init fails a fresh CHapticsNone is returned
// without Init. `kind` is not used.
std::unique_ptr<CHaptics> CreateHapticsDevice(int kind);
