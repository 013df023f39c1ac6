// Main of the model test programs: GSL must not abort the process on an error, as in the program.
#include <gsl/gsl_errno.h>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    gsl_set_error_handler_off();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
