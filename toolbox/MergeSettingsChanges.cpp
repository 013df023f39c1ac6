/*
 * Merges three ways: disk is the start, current's differences from baseline overwrite it, then
 * removals follow.
 */
#include "toolbox/MergeSettingsChanges.h"

SettingsEntries MergeSettingsChanges(const SettingsEntries& baseline, const SettingsEntries& current,
                                     const SettingsEntries& disk)
{
    SettingsEntries merged = disk;
    for (const auto& [key, value] : current)
    {
        const auto before = baseline.find(key);
        // A value equal to its baseline is skipped, so a key deleted on disk stays deleted.
        if (before == baseline.end() || before->second != value)
            merged[key] = value;
    }
    for (const auto& [key, value] : baseline)
    {
        if (current.find(key) == current.end())
            merged.erase(key);
    }
    return merged;
}
