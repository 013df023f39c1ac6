/*
 * Checks two helpers that read the same semicolon-separated extension list, one matching a path
 * against it, the other building a wildcard filter.
 */
#include "frame/DocTemplateExtensions.h"

#include <gtest/gtest.h>

TEST(DocTemplateExtensionsTest, MatchesEveryListedExtensionIgnoringCase)
{
    struct Case
    {
        const char* path;
        const char* list;
        bool matches;
    };
    // The file name's last extension must equal a whole entry: "skull.ply.bak" counts as .bak, and
    // the dot in "folder.ply/noextension" belongs to the folder.
    const Case cases[] = {
        {"skull.ply", ".ply;.stl;.obj", true},
        {"/data/Skull.STL", ".ply;.stl;.obj", true},
        {"a.b/skull.obj", ".ply;.stl;.obj", true},
        {"skull.ply.bak", ".ply;.stl;.obj", false},
        {"picture.PBM", ".bmp;.pbm", true},
        {"noextension", ".ply;.stl;.obj", false},
        {"folder.ply/noextension", ".ply;.stl;.obj", false},
        {"x.tree", ".tree", true},
        {"x.tre", ".tree", false},
        {"x.ply", "", false},
        {"x.", ".ply;.stl", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.matches, MatchesExtensionList(c.path, c.list));
    }
}

TEST(DocTemplateExtensionsTest, FilterStarsEveryEntry)
{
    EXPECT_EQ("*.ply;*.stl;*.obj", FilterFromExtensionList(".ply;.stl;.obj"));
    EXPECT_EQ("*.bmp;*.pbm", FilterFromExtensionList(".bmp;.pbm"));
    // A single entry gains its star but no separator.
    EXPECT_EQ("*.tess", FilterFromExtensionList(".tess"));
}
