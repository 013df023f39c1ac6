#pragma once

#include <string>

// Writes changes into the text of a settings file as a user may have edited it by hand: only the lines of
// the entries changed are touched, so comment lines ("#", ";"), blank lines, unknown keys and the order of
// everything stay as they are. The texts are in the file's own form: "[group]" header lines (the group's
// path, "a/b" for a group inside another) and "key=value" entry lines; entries before the first header lie
// in no group. Groups and keys are matched without regard to letter case, as the reader does.
// In:  text - the file's text now ("" for a file that does not exist yet); changes - a settings text
//      holding the entries to set, each as it is to be written; removals - a settings text naming the
//      entries to remove (their values are not read).
// Returns the new text: the entry line of a changed key replaced by its new line, each removed key's line
//      left out, and a new key added after the last entry of its group's last section (a new group at the
//      end, entries of no group before the first header). A key a hand edit repeated keeps only its last
//      line, the one the reader takes (the others it overrides, and the reader warns of them at each
//      start). A last line without a line end gets one where a line is added after it.
std::string EditSettingsText(const std::string& text, const std::string& changes,
                             const std::string& removals);
