#pragma once

#include <functional>

// Runs work(k) for k = 0 .. count-1 on up to threadCount worker threads while the calling thread waits, and
// reports progress(done) on the calling thread after each finished item, in increasing order of done.
// A false answer of progress stops handing out items; items already running finish.
// Returns false when progress answered false. With threadCount <= 1 the items run in order on the
// calling thread. work must be safe to run for different k at once.
// An exception thrown by work (std::bad_alloc on a large mesh, say) or by progress stops handing out items
// and, once the items already running have finished, is rethrown on the calling thread (the first one when
// several items throw).
bool RunPerSpecimen(int count, int threadCount, const std::function<void(int k)>& work,
                    const std::function<bool(int done)>& progress);
