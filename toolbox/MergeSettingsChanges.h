#pragma once

#include <map>
#include <string>

// Settings as full keys ("/Settings/Units") and their texts.
using SettingsEntries = std::map<std::string, std::string>;

// What one copy of the program writes to a settings file that others may have written meanwhile: the
// file's entries as they are on disk now, with the changes this copy made since it last wrote (current
// against baseline) put on top. A key this copy added or changed takes its value; a key it removed goes;
// every other key keeps the value on disk, so a change another copy wrote is not undone.
SettingsEntries MergeSettingsChanges(const SettingsEntries& baseline, const SettingsEntries& current,
                                     const SettingsEntries& disk);
