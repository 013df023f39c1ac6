#pragma once

#include "pluginapi/String.h"

// The landmark number a POINT stored by a plug-in names: the decimal number its text begins with, ended
// by the text's end or a blank (as in "12 FR", a base-plane corner); else 0. Number n stands for atlas
// point n - 1.
long LandmarkNumber(const TessorelPlugin::String& name);
