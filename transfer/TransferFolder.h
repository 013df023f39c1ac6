#pragma once

#include <string>

// The plug-in's own folder for the files it writes: $TESSOREL_TRANSFER_DIR when set and not empty,
// else $XDG_DATA_HOME (default ~/.local/share) + "/Osvo/TessorelTransfer/". Never the current folder.
// Out: error - one sentence naming the folder when it cannot be made.
// Returns the folder with a trailing '/', made (with its parents) when missing; "" on failure.
std::string GetTransferFolder(std::string& error);

// Reduces a name to one file-name component: everything up to the last '/' or '\\' is dropped, and
// "", "." and ".." become "unnamed". The result cannot leave the folder it is joined to.
std::string ReduceToFileName(const std::string& name);

// The name of a file written into the plug-in's folder, for the closing words: the written file's name,
// followed, where it is not the name asked for, by why ("TPS_skull (2).ply (TPS_skull.ply, there before,
// was kept)").
std::string DescribeWrittenFile(const std::string& asked, const std::string& written);
