#pragma once

#include <string>

struct CMirrorFit;

// The words that refuse a scan whose landmarks fit the reference's far better mirrored (a left element
// among right ones), with the figures of the fit (and the size it was brought to) and every step of the
// program's way to mirror it back; empty when fit.IsMirrorImage() is false. name and referenceName are
// shown in double quotes; reference says what the other scan is ("atlas", "template"); again names the
// command to run once mended (e.g. "blend"); paired: the command pairs landmarks through the project's
// correspondences, and the words say the stored copy is paired with the reference as the scan is.
std::string MirrorImageRefusal(const CMirrorFit& fit, const std::string& name, const std::string& reference,
                               const std::string& referenceName, const std::string& again, bool paired);
