/*
 * Checks the detection of the machine's byte order, the in-place byte swaps for 16, 32 and 64
 * bits, and the four-byte mark that records which order data was written in. The swap results are
 * the same on either kind of machine, while the mark tests compare with IsBigEndianMachine, so the
 * expectations hold on both.
 */
#include "toolbox/ByteOrder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

TEST(ByteOrderTest, MachineOrderIsOneOfTheTwo)
{
    EXPECT_NE(Toolbox::IsBigEndianMachine(), Toolbox::IsLittleEndianMachine());
    // Each byte of the probe is different, so the one at the lowest address tells the order: 04,
    // the low byte, comes first on a little-endian machine.
    const std::uint32_t probe = 0x01020304u;
    unsigned char first;
    std::memcpy(&first, &probe, 1);
    EXPECT_EQ(first == 4, Toolbox::IsLittleEndianMachine());
}

TEST(ByteOrderTest, SwapsReverseBytes)
{
    unsigned char two[2] = {1, 2};
    Toolbox::SwapBytes16(two);
    EXPECT_EQ(2, two[0]);
    EXPECT_EQ(1, two[1]);

    unsigned char four[4] = {1, 2, 3, 4};
    Toolbox::SwapBytes32(four);
    EXPECT_EQ(4, four[0]);
    EXPECT_EQ(1, four[3]);

    unsigned char eight[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    Toolbox::SwapBytes64(eight);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(7 - i, eight[i]);
}

TEST(ByteOrderTest, ArrayFormsSwapEveryElement)
{
    std::uint16_t shorts[3] = {0x0102, 0x0304, 0x0506};
    Toolbox::SwapBytes16(shorts, 3);
    EXPECT_EQ(0x0201, shorts[0]);
    EXPECT_EQ(0x0605, shorts[2]);
    std::uint32_t ints[2] = {0x01020304u, 0xA0B0C0D0u};
    Toolbox::SwapBytes32(ints, 2);
    EXPECT_EQ(0x04030201u, ints[0]);
    EXPECT_EQ(0xD0C0B0A0u, ints[1]);
    std::uint64_t longs[2] = {0x0102030405060708ull, 1};
    Toolbox::SwapBytes64(longs, 2);
    EXPECT_EQ(0x0807060504030201ull, longs[0]);
    // The 1 moves from the lowest byte to the highest.
    EXPECT_EQ(0x0100000000000000ull, longs[1]);
    // Swapping twice restores; a double survives.
    double d = 1.25;
    Toolbox::SwapBytes64(&d);
    Toolbox::SwapBytes64(&d);
    EXPECT_EQ(1.25, d);
    unsigned char bytes[2] = {1, 2};
    // The 1 is the element size and the 2 the count: single bytes have nothing to reverse. As one
    // element of two bytes, bytes[0] would become 2.
    Toolbox::SwapBytes(bytes, 1, 2);
    EXPECT_EQ(1, bytes[0]);
}

TEST(ByteOrderTest, MarkInMemory)
{
    unsigned char bytes[4] = {};
    EXPECT_TRUE(Toolbox::WriteByteOrderMark(static_cast<void*>(bytes)));
    std::uint32_t mark;
    std::memcpy(&mark, bytes, 4);
    EXPECT_EQ(Toolbox::kByteOrderMark, mark);
    // Starts as true so that on a little-endian machine the reader has to write the flag to pass.
    bool big = true;
    EXPECT_TRUE(Toolbox::ReadByteOrderMark(static_cast<const void*>(bytes), &big));
    EXPECT_EQ(Toolbox::IsBigEndianMachine(), big);
    // A first byte of 4 means big-endian, whichever machine reads the mark.
    const unsigned char other[4] = {4, 3, 2, 1};
    EXPECT_TRUE(Toolbox::ReadByteOrderMark(static_cast<const void*>(other), &big));
    EXPECT_TRUE(big);
}

TEST(ByteOrderTest, MarkInRunTimeFile)
{
    std::FILE* file = std::tmpfile();
    ASSERT_NE(nullptr, file);
    EXPECT_TRUE(Toolbox::WriteByteOrderMark(file));
    // The file gets this machine's mark, a big-endian mark and one stray byte, nine bytes in all,
    // so the third read below finds too little.
    const unsigned char big[4] = {4, 3, 2, 1};
    std::fwrite(big, 1, 4, file);
    std::fputc(9, file);
    // C requires repositioning between writing and reading on the same stream; it also brings the
    // reads back to the first mark.
    std::rewind(file);
    bool firstIsFour = true;
    EXPECT_TRUE(Toolbox::ReadByteOrderMark(file, &firstIsFour));
    EXPECT_EQ(Toolbox::IsBigEndianMachine(), firstIsFour);
    EXPECT_TRUE(Toolbox::ReadByteOrderMark(file, &firstIsFour));
    EXPECT_TRUE(firstIsFour);
    // Only one byte is left.
    EXPECT_FALSE(Toolbox::ReadByteOrderMark(file));
    std::fclose(file);
}

TEST(ByteOrderTest, NativeOrderReturnsItsArgument)
{
    EXPECT_EQ(0x12345678, Toolbox::NativeOrder(0x12345678));
    EXPECT_EQ(-5, Toolbox::NativeOrder(-5));
}
