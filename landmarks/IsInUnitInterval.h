#pragma once

// True when x is 0 (IsNearZero), nearly 1 (IsNearlyEqual with a relative tolerance of 10^-7) or strictly
// between 0 and 1.
bool IsInUnitInterval(float x);
