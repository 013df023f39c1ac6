// Main of the model test programs: GSL must not abort the process on an error, as in the program, and the
// process keeps its scratch files in a temporary folder of its own.
#include "common/PrivateTempFolder.h"

#include <gsl/gsl_errno.h>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    gsl_set_error_handler_off();
    const CPrivateTempFolder tempFolder;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
