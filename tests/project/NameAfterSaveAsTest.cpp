// The name a project carries after Save As: the new file's title where it was named after its file, the
// user's own name otherwise.

#include "project/NameAfterSaveAs.h"

#include <gtest/gtest.h>

TEST(NameAfterSaveAsTest, ANameAfterTheFileFollowsItAndTheUsersOwnStays)
{
    const struct
    {
        const char* name;
        const char* oldPath;
        const char* newPath;
        const char* after;
    } cases[] = {
        {"w5", "/study/w5.tess", "/copies/cS.tess", "cS"},
        {"Skulls", "/study/skulls.tess", "/study/cS.tess", "cS"},
        {"Macaques 2026", "/study/w5.tess", "/copies/cS.tess", "Macaques 2026"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.after, NameAfterSaveAs(c.name, c.oldPath, c.newPath)) << c.name << " " << c.newPath;
}
