#include "toolbox/PopulatePages.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// Populating never changes what a buffer holds: a vector filled with data keeps it, for spans that start
// and end inside pages and huge pages, and for sizes on either side of the smallest one populated, over the
// cores and on the calling thread alone.
TEST(PopulatePagesTest, KeepsTheContents)
{
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    struct Case
    {
        std::size_t offset;
        std::size_t bytes;
    };
    const Case cases[] = {{0, 1 * kMiB}, {0, 40 * kMiB}, {3, 40 * kMiB - 7}, {4096 + 5, 34 * kMiB + 123}};
    for (const bool here : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE("offset " + std::to_string(c.offset) + ", bytes " + std::to_string(c.bytes) +
                         (here ? ", calling thread" : ", over the cores"));
            std::vector<std::uint8_t> buffer(c.offset + c.bytes + 16);
            for (std::size_t i = 0; i < buffer.size(); ++i)
                buffer[i] = static_cast<std::uint8_t>(i * 131 + 7);
            const std::vector<std::uint8_t> expected = buffer;
            if (here)
                Toolbox::PopulatePagesHere(buffer.data() + c.offset, c.bytes);
            else
                Toolbox::PopulatePages(buffer.data() + c.offset, c.bytes);
            EXPECT_TRUE(buffer == expected);
        }
}
