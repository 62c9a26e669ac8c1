#pragma once
// The set-up every game test starts from: program state reset with the fakes
// of the three seams, the door's two windows open, a price of 3 and the gun
// values 10, 8, 6, 4, 2, and a fresh current directory of its own (the log
// and the temporary screen file land there).

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/game/caller_terminal.hpp"
#include "tests/support/door_test.hpp"

namespace test {

class GameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    CallerTerminal caller() const { return CallerTerminal(caller_bytes()); }
    std::string log_text() const;

    DoorFakes* fakes_ = nullptr;
    std::filesystem::path home_;
    std::filesystem::path work_dir_;
};

}  // namespace test
