#include <windows.h>

#include <gtest/gtest.h>

#include "glint_process.h"

int main(int argc, char** argv) {
    // Measure in physical pixels, as the program itself does.
    ::SetProcessDPIAware();
    ::testing::InitGoogleTest(&argc, argv);
    // Keys not pressed fail the test that asked for them, saying why.
    e2e::ReportKeyProblemsWith([](const std::string& problem) { ADD_FAILURE() << problem; });
    return RUN_ALL_TESTS();
}
