#pragma once

// The least opacity at which dark text is drawn over the views' white background: black at this opacity
// shows as grey 102, a contrast of 4.9 to 1 with white, which keeps small text legible.
constexpr float kLegibleTextAlpha = 0.6f;
