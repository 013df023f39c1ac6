#pragma once

#include <string>
#include <vector>

class wxConfigBase;

// The movies being written are listed in the configuration (group "/Unfinished Movies", an entry per
// recording naming the process and its ".partial" file), so that a program that ended in the middle of a
// recording (kill -9, a crash, a full disk) can say at its next start which files it left.

// Adds the file being written by this process to the list and writes the configuration. Answers the
// entry's name, for ForgetUnfinishedMovie.
std::string RememberUnfinishedMovie(wxConfigBase& config, const std::string& partialPath);
// Takes the entry off the list (the movie was finished or given up) and writes the configuration.
void ForgetUnfinishedMovie(wxConfigBase& config, const std::string& entry);

// Takes off the list the entries of processes that no longer run and answers their files that still
// exist; entries of running processes (another copy recording now) stay.
std::vector<std::string> CollectUnfinishedMovies(wxConfigBase& config);

// At start-up: names the files CollectUnfinishedMovies found, with their sizes, and asks whether to remove
// them (Yes removes; No keeps them, and they are not named again). Nothing is said when there are none.
void ReportUnfinishedMovies(wxConfigBase& config);
