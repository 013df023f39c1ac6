// The file a project's Save As writes: the project's extension added to a bare name, and a mesh's or
// point file's name refused, so that no scan is replaced by a project's bytes under its own name.

#include "project/ProjectSaveAsPath.h"

#include <gtest/gtest.h>

TEST(ProjectSaveAsPathTest, ABareNameGetsTheProjectExtensionAndAMeshNameIsRefused)
{
    const struct
    {
        const char* chosen;
        const char* target; // empty: refused
    } cases[] = {
        {"/copies/skulls.tess", "/copies/skulls.tess"},
        {"/copies/skulls.TESS", "/copies/skulls.TESS"},
        {"/copies/skulls", "/copies/skulls.tess"},
        {"/copies.v2/skulls", "/copies.v2/skulls.tess"},
        {"/copies/skulls.v2", "/copies/skulls.v2"},
        {"/copies/a.ply.tess", "/copies/a.ply.tess"},
        {"/copies/.ply", "/copies/.ply.tess"},
        {"/copies/fz_saved.ply", ""},
        {"/copies/fz_saved.PLY", ""},
        {"/copies/fz_saved.stl", ""},
        {"/copies/fz_saved.obj", ""},
        {"/copies/landmarks.pts", ""},
        {"/copies/landmarks.Dta", ""},
        {"/copies/landmarks.nts", ""},
        {"/copies/a.tess.ply", ""},
    };
    for (const auto& c : cases)
    {
        std::string why = "left over";
        EXPECT_EQ(c.target, ProjectSaveAsPath(c.chosen, why)) << c.chosen;
        if (*c.target != '\0')
            EXPECT_EQ("", why) << c.chosen;
        else
            EXPECT_NE(std::string::npos, why.find("writes the project, not a mesh"))
                << c.chosen << ": " << why;
    }
}

TEST(ProjectSaveAsPathTest, TheRefusalNamesTheExtensionAsTyped)
{
    std::string why;
    EXPECT_EQ("", ProjectSaveAsPath("/scans/scan.PLY", why));
    EXPECT_EQ("Nothing was saved: the name ends in .PLY, the extension of a mesh or point file, and Save As "
              "writes the project, not a mesh: the file would hold a project under a mesh's name. Choose a "
              "name ending in .tess.",
              why);
}
