/*
 * Hands the caller sole ownership of a haptic device, never null even when Init fails.
 */
#include "views/CreateHapticsDevice.h"

#include "views/CHapticsNone.h"

std::unique_ptr<CHaptics> CreateHapticsDevice(int /*kind*/)
{
    std::unique_ptr<CHaptics> device = std::make_unique<CHapticsNone>();
    if (device->Init())
        return device;
    return std::make_unique<CHapticsNone>();
}
