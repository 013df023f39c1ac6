#pragma once

#include <functional>

// Runs task on a worker thread and returns when it has finished. Meanwhile the calling UI thread keeps
// handling paint, timer and posted events, so windows repaint and progress strips move; user input (mouse,
// keyboard) waits until the task is done. Without an active wx event loop, or off the UI thread, the task
// runs on the calling thread. An exception thrown by the task is rethrown here.
void RunKeepingUiLive(const std::function<void()>& task);
