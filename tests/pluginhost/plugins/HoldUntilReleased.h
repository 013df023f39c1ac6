// The wait of the test plug-ins whose operations hold until the test releases them.
#pragma once

#include "pluginapi/ITessorelApp.h"

#include <atomic>
#include <chrono>
#include <thread>

// Reports every 10 ms until released is set (at most 60 s), then clears it; false when the host said stop.
inline bool HoldUntilReleased(TessorelPlugin::ITessorelApp* app, std::atomic<bool>& released)
{
    for (int step = 0; step < 6000 && !released; ++step)
    {
        if (!app->SetProgress(step % 100, 100))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    released = false;
    return true;
}
