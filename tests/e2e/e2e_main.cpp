#include <windows.h>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Measure in physical pixels, as the program itself does.
    ::SetProcessDPIAware();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
