#pragma once

// The index of the sample that lies at the parameter k / 2 (k = 0, 1, 2: start, middle, end) when n
// samples are spread evenly from 0 to 1 (a single sample lies at 0.5); -1 when none lies there.
inline int SampleAt(int k, int n)
{
    if (n <= 0)
        return -1;
    if (n == 1)
        return k == 1 ? 0 : -1;
    return (k * (n - 1)) % 2 == 0 ? k * (n - 1) / 2 : -1;
}
