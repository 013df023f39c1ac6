#pragma once

// Makes operator new fail on this thread while an instance lives: the first `successes` allocations go
// through, every later one throws std::bad_alloc. Keep the scope to the call under test, since test
// assertions allocate too.
class CScopedAllocationFailure
{
public:
    explicit CScopedAllocationFailure(int successes = 0);
    ~CScopedAllocationFailure();
    CScopedAllocationFailure(const CScopedAllocationFailure&) = delete;
    CScopedAllocationFailure& operator=(const CScopedAllocationFailure&) = delete;
};
