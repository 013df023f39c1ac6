#pragma once

#include "project/ui/CDelayedProgressBox.h"

#include <chrono>

// Progress boxes show at once while it lives: whether work outlasts the box's quiet moment depends on the
// machine, the box's wiring does not.
class CBoxAtOnce
{
public:
    CBoxAtOnce() { CDelayedProgressBox::SetQuietTime(std::chrono::milliseconds(0)); }
    ~CBoxAtOnce() { CDelayedProgressBox::SetQuietTime(CDelayedProgressBox::kDefaultQuietTime); }
    CBoxAtOnce(const CBoxAtOnce&) = delete;
    CBoxAtOnce& operator=(const CBoxAtOnce&) = delete;
};
