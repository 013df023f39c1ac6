#pragma once

#include <functional>

// Dispatches pending wx events and calls queued for the UI thread, with idle processing after them as the
// program's main loop does, until done() answers true or the timeout has passed. GUI tests run on the UI
// thread and call this where the program's event loop would run.
void PumpUiEvents(const std::function<bool()>& done, int timeoutMs = 5000);
// As PumpUiEvents, but asks done() after every dispatched event: for a state that lasts only briefly (a view
// marked moving until its rest timer fires), which a slow event later in the same queue could end unseen.
void PumpUiEventsUntilSeen(const std::function<bool()>& done, int timeoutMs = 5000);
