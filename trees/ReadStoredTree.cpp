/*
 * Loads a tree from its storage and words the outcome for the user.
 */
#include "trees/ReadStoredTree.h"

#include "trees/CEvolutionaryTree.h"

#include "project/CTreeInterface.h"
#include "toolbox/CMemoryFile.h"

#include <cctype>

bool ReadStoredTree(CMeshBlend::CTreeInterface& storage, CEvolutionaryTree& tree, std::string& error,
                    std::string& note)
{
    error.clear();
    note.clear();
    tree.Clear();
    Toolbox::CMemoryFile text;
    // Rewinds first, so that parsing starts at the beginning of the text.
    const bool read = storage.ReadStructure(text) && text.Seek(0, Toolbox::CGenericFile::kSeekSet) &&
                      tree.ReadFile(text, error, &note);
    // Covers a failed ReadStructure or Seek, which leave error empty.
    if (!read && error.empty())
        error = "The tree cannot be read.";
    // Set after a failure too, so the emptied tree still has its storage.
    tree.SetStorage(&storage);
    return read;
}

std::string DescribeTreeRead(const std::string& what, bool read, const std::string& error,
                             const std::string& note)
{
    if (!read)
        return "Could not open " + what + ": " + error;
    if (note.empty())
        return {};
    std::string sentence = what + " was opened, but not all of it: " + note;
    // Names such as "the tree file" start in lower case; the cast keeps toupper defined for bytes
    // above 127.
    sentence[0] = char(std::toupper(static_cast<unsigned char>(sentence[0])));
    return sentence;
}
