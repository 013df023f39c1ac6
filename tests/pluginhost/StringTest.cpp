/*
 * Checks how the plug-in text type counts and owns its characters. The count includes the closing
 * NUL and GetLength leaves it out; a text without storage has null data and count 0, yet GetText
 * still gives an empty C string. Copies must own separate storage, which the tests show by writing
 * into one and reading the others.
 */
#include "pluginapi/String.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using TessorelPlugin::String;

TEST(StringTest, ConstructionFromCText)
{
    struct SCase
    {
        const char* name;
        const char* text;
        std::int32_t count;
        std::int32_t length;
    };
    // An empty text still stores its NUL, so its count is 1; only a null source leaves no storage.
    const SCase kCases[] = {{"Null", nullptr, 0, 0}, {"Empty", "", 1, 0}, {"Word", "abc", 4, 3}};
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        String text(c.text);
        EXPECT_EQ(c.count, text.count);
        EXPECT_EQ(c.length, text.GetLength());
        EXPECT_EQ(c.count == 0, text.data == nullptr);
        if (text.data != nullptr)
        {
            EXPECT_EQ('\0', text.data[text.count - 1]);
        }
        EXPECT_STREQ(c.text != nullptr ? c.text : "", text.GetText());
    }
}

TEST(StringTest, AssigningAStringWithoutStorageEmptiesTheTarget)
{
    String target("abc");
    target = String();
    EXPECT_EQ(nullptr, target.data);
    EXPECT_EQ(0, target.count);
    EXPECT_STREQ("", target.GetText());
}

TEST(StringTest, CopiesAreIndependentAndSelfAssignmentKeepsTheText)
{
    String original("landmark");
    String copy(original);
    String assigned("old text");
    assigned = original;
    copy.data[0] = 'L';
    assigned.data[0] = 'X';
    EXPECT_STREQ("landmark", original.GetText());
    EXPECT_STREQ("Landmark", copy.GetText());
    EXPECT_STREQ("Xandmark", assigned.GetText());

    // Source and target are one object here, so releasing the old storage before copying would
    // lose the text.
    String& self = original;
    original = self;
    EXPECT_STREQ("landmark", original.GetText());
    EXPECT_EQ(9, original.count);
}

TEST(StringTest, CopyingATextWithoutItsNulStopsAtTheCount)
{
    // Filled element by element, as a plug-in might, without the terminating NUL.
    String source;
    const char letters[] = {'x', 'y', 'z'};
    source.Assign(letters, 3);
    String copy(source);
    // Three letters plus the NUL the copy adds.
    EXPECT_EQ(4, copy.count);
    EXPECT_STREQ("xyz", copy.GetText());
}

} // namespace
