#include "toolbox/MathMatrixBase.h"

#include <gtest/gtest.h>

TEST(MathMatrixBaseTest, ConstructorsFillZerosOrRowMajorValues)
{
    const MathMatrixBase<float> empty;
    EXPECT_EQ(0, empty.GetRows());
    EXPECT_EQ(0, empty.GetCols());

    const MathMatrixBase<float> zeros(2, 3);
    const float values[] = {1, 2, 3, 4, 5, 6};
    const MathMatrixBase<float> filled(2, 3, values);
    ASSERT_EQ(2, filled.GetRows());
    ASSERT_EQ(3, filled.GetCols());
    for (int r = 0; r < 2; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_EQ(0.0f, zeros.GetValue(r, c));
            EXPECT_EQ(values[r * 3 + c], filled.GetValue(r, c)) << "element (" << r << ", " << c << ")";
        }
    }
}

TEST(MathMatrixBaseTest, CopiesAreDeep)
{
    const double values[] = {1, 2, 3, 4};
    MathMatrixBase<double> original(2, 2, values);
    MathMatrixBase<double> copy(original);
    MathMatrixBase<double> assigned(5, 1);
    assigned = original;
    copy.At(0, 1) = -1;
    assigned.SetValue(1, 0, -2);
    EXPECT_EQ(2.0, original.GetValue(0, 1));
    EXPECT_EQ(3.0, original.GetValue(1, 0));
    EXPECT_EQ(2, assigned.GetRows());
    EXPECT_EQ(2, assigned.GetCols());
    EXPECT_EQ(4.0, assigned.GetValue(1, 1));

    assigned = assigned;
    EXPECT_EQ(-2.0, assigned.GetValue(1, 0));
}

TEST(MathMatrixBaseTest, CopyOfAMatrixWithoutElementsIsZeroByZero)
{
    struct Case
    {
        const char* name;
        int rows, cols;
    };
    const Case cases[] = {{"ZeroByZero", 0, 0}, {"RowsWithoutColumns", 3, 0}, {"ColumnsWithoutRows", 0, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const MathMatrixBase<float> source(c.rows, c.cols);
        MathMatrixBase<float> target(2, 2);
        target = source;
        EXPECT_EQ(0, target.GetRows());
        EXPECT_EQ(0, target.GetCols());
        const MathMatrixBase<float> copy(source);
        EXPECT_EQ(0, copy.GetRows());
        EXPECT_EQ(0, copy.GetCols());
    }
}
