// Input that no one means to send: screen files whose escape sequences never
// end, and a sysop's Alt-C that lands while the chat itself is printing.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "console/chat.hpp"
#include "console/show_file.hpp"
#include "console/status_bar.hpp"
#include "tests/console/console_test.hpp"

namespace {

constexpr std::size_t kMegabyte = 1 << 20;
constexpr KeyCode kAltC = 0x2E00;

class EndlessSequenceTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        path_ = std::filesystem::temp_directory_path() / ("brakmor_endless_" + std::to_string(::getpid()) + "_" + name);
    }
    void TearDown() override { std::filesystem::remove(path_); }

    std::uint16_t show(const std::string& bytes) {
        std::ofstream(path_, std::ios::binary) << bytes;
        return door_show_file(path_.c_str(), main_window);
    }

    std::filesystem::path path_;
};

struct Endless {
    const char* name;
    std::string file;
};

void PrintTo(const Endless& c, std::ostream* out) {
    *out << c.name;
}

class EndlessFileTest : public EndlessSequenceTest, public testing::WithParamInterface<Endless> {};

// The file goes to the caller as it stands; locally an open sequence takes
// everything up to the end of the file, and the next display starts afresh.
TEST_P(EndlessFileTest, ReachesTheCallerWholeAndLeavesNothingOpen) {
    const std::string file = "before" + GetParam().file;
    EXPECT_EQ(show(file), 0);
    EXPECT_TRUE(sent() == file) << "the caller got " << sent().size() << " of " << file.size() << " bytes";
    EXPECT_EQ(row(0), "before");
    EXPECT_EQ(row(1), "");
    EXPECT_EQ(win_handle(), main_window);
    line().sent.clear();
    EXPECT_EQ(show("\x1b[1;32mnext"), 0);
    EXPECT_EQ(row(0), "beforenext");
    EXPECT_EQ(attr_at(0, 6), 10);
}

INSTANTIATE_TEST_SUITE_P(Files, EndlessFileTest,
                         testing::Values(Endless{"Parameters", "\x1b[" + std::string(kMegabyte, '7')},
                                         Endless{"Separators", "\x1b[" + std::string(kMegabyte, ';')},
                                         Endless{"Escapes", std::string(kMegabyte, '\x1b')},
                                         Endless{"TextAfterAnEscape", "\x1b" + std::string(kMegabyte, 'x')}),
                         kCaseName);

// However long the sequence, the caller's S still stops the display.
TEST_F(EndlessSequenceTest, StopKeyEndsItMidway) {
    line().type_at(test::at_s(0), "S");
    EXPECT_EQ(show("\x1b[" + std::string(kMegabyte, '7')), 0);
    EXPECT_LT(sent().size(), 16u);
}

// The chat's own output (a wrapped line) reads local keys as hot keys; the
// sysop's Alt-C there ends the chat, as anywhere else in it, and opens no
// chat inside the chat.
TEST_F(ConsoleTest, AltCDuringTheChatsOwnOutputEndsTheChat) {
    chat_set_repaint(nullptr);
    // After the greeting, the caller's bytes go first; at the 79th the word wraps.
    line().type_at(test::at_s(1), std::string(100, 'w'));
    keys().press_at(test::at_s(1), kAltC);
    ASSERT_NO_THROW(chat_mode()) << "the chat did not end at the Alt-C";
    const std::string all = sent();
    std::size_t greetings = 0;
    for (std::size_t at = 0; (at = all.find("Chat mode initiated...", at)) != std::string::npos; ++at)
        ++greetings;
    EXPECT_EQ(greetings, 1u) << all;
    EXPECT_NE(all.find("Chat mode ended..."), std::string::npos);
    EXPECT_LT(all.find(std::string(79, 'w')), all.find("Chat mode ended..."));
}

}  // namespace
