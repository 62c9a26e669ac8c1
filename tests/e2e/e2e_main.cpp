// The end-to-end tests need pseudo-terminals; on a machine without them
// every test is skipped (exit code 77) rather than failed.

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/e2e/pty.hpp"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (!GTEST_FLAG_GET(list_tests) && !e2e::pty_available()) {
        std::fputs("no pseudo-terminal can be had here; skipping\n", stderr);
        return 77;
    }
    return RUN_ALL_TESTS();
}
