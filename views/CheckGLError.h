#pragma once

// In debug builds, drains the GL error queue of the current context and logs each error code once with the
// place it was found (at most 16 codes, in case the queue never empties). Nothing in release builds.
// In: where - names the place for the log, such as "after set-up".
void CheckGLError(const char* where);
