#pragma once
// A door with its two windows open on the fakes, as after the start-up.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "console/windows.hpp"
#include "door/files/caller_info.hpp"
#include "common/clock.hpp"
#include "screen/screen_model.hpp"
#include "tests/support/door_test.hpp"

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        fakes = &test::door_reset();
        test::open_door_windows();
    }

    test::FakeLine& line() { return *fakes->line; }
    test::FakeTerminal& keys() { return *fakes->terminal; }
    static std::string sent() { return test::caller_bytes(); }
    static std::string row(int r) { return test::screen_row(r); }
    static TextAttr attr_at(int r, int c) { return screen::cell_at(r, c).attr; }
    static screen::Cursor cursor() {
        screen::Cursor at;
        win_get_cursor(&at.row, &at.col);
        return at;
    }

    test::DoorFakes* fakes = nullptr;
};

// The colour sequences door_color sends, as the chat and the tests use them.
inline const std::string kMagentaBold = "\x1b[0;1;35;40m";
inline const std::string kGreenBold = "\x1b[0;1;32;40m";
inline const std::string kCyanBold = "\x1b[0;1;36;40m";

// Table cases carry a name, used for the test's name and when it is printed.
inline constexpr auto kCaseName = [](const auto& info) { return std::string(info.param.name); };
