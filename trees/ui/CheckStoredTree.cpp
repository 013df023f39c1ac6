/*
 * Reads a stored tree into a local object that is dropped on return, so the caller gets just the
 * verdict and the user gets the message.
 */
#include "trees/ui/CheckStoredTree.h"

#include "trees/CEvolutionaryTree.h"
#include "trees/ReadStoredTree.h"

#include "platform/Reporter.h"

bool CheckStoredTree(CMeshBlend::CTreeInterface& storage, const std::string& what)
{
    CEvolutionaryTree tree;
    std::string error;
    std::string note;
    const bool read = ReadStoredTree(storage, tree, error, note);
    // The icon follows the read result, as text can be present after a successful read too.
    if (const std::string text = DescribeTreeRead(what, read, error, note); !text.empty())
        Platform::ShowMessage(text, {}, Platform::MessageButtons::Ok,
                              read ? Platform::MessageIcon::Warning : Platform::MessageIcon::Error);
    return read;
}
