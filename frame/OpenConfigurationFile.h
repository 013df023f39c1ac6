#pragma once

#include <memory>
#include <string>

class wxFileConfig;

// The program's configuration as opened at start-up, with the words for the user when the file on disk
// could not be read.
struct COpenedConfiguration
{
    std::unique_ptr<wxFileConfig> config;
    // Empty when the file was read (or did not exist); otherwise says that the settings could not be read,
    // that defaults are used and where the unreadable file was kept, or warns of a key given twice.
    std::string notice;
};

// Opens the configuration file at path ("Tessorel" of "Osvo", environment variables not expanded). A file
// that wx reports as unreadable (a line that is not "name=value" or a group, a line with an empty name,
// text that is not valid) is moved aside to "<path>.unreadable" (".unreadable-2", "-3", ... when taken)
// and a fresh, empty configuration is started on path, so the garbage is never written back. When the
// file cannot be moved, the configuration is held in memory only and the file left as it is. wx's own
// messages and assertions about the file are taken into the notice instead of being shown on their own.
// A key given twice is no reason to set the file aside: the file is read (the last value holds) and the
// notice warns of it. The configuration read from path is a CMergingFileConfig.
COpenedConfiguration OpenConfigurationFile(const std::string& path);
