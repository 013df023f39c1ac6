#pragma once

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

// The cursor stored as resource CURSOR `id` (an XPM image whose values line may carry the hot spot after
// the four numbers; the image's centre otherwise). An invalid cursor when the resource is missing or
// cannot be read.
wxCursor LoadResourceCursor(int id);
