// The list of specimen back ends: it owns them, copies clone them, and null entries travel along.

#include "project/CMeshList.h"
#include "project/CMeshName.h"

#include <gtest/gtest.h>

using CMeshBlend::CMeshList;
using CMeshBlend::CMeshName;

TEST(CMeshListTest, CopiesCloneEveryBackEndAndKeepNullEntries)
{
    // The null sits between two real entries, so a copy that skipped it would shift "b.stl" from
    // index 2 to 1.
    CMeshList list;
    list.Add(CMeshName::Create("/data/", "a.ply"));
    list.Add(nullptr);
    list.Add(CMeshName::Create("/data/", "b.stl"));

    CMeshList copy(list);
    ASSERT_EQ(3, copy.GetCount());
    EXPECT_NE(list.Get(0), copy.Get(0));
    EXPECT_EQ("a.ply", copy.Get(0)->GetName());
    EXPECT_EQ(nullptr, copy.Get(1));
    EXPECT_EQ("b.stl", copy.Get(2)->GetName());

    // Starts with one entry: assignment must replace it, giving 3 entries and not 4.
    CMeshList assigned;
    assigned.Add(CMeshName::Create("/data/", "old.ply"));
    assigned = list;
    ASSERT_EQ(3, assigned.GetCount());
    EXPECT_EQ("a.ply", assigned.Get(0)->GetName());

    // Self-assignment must keep the same object, not a fresh clone, so pointers are compared.
    CMeshBlend::CMeshInterface* before = list.Get(0);
    CMeshList& same = list;
    list = same;
    EXPECT_EQ(before, list.Get(0));

    // Later entries move down, bringing the null to index 0.
    list.Remove(0);
    EXPECT_EQ(nullptr, list.Get(0));
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ("a.ply", copy.Get(0)->GetName());
}
