// A caller who sends what no person types: a megabyte of random bytes at
// the menu, in a hunt or in a chat, and telnet garbage on a telnet line.
// Every byte is a key by the door's rules (or a telnet command, which is
// never one); the door neither crashes nor hangs, its memory stays within a
// bound, and the visit goes on.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "tests/e2e/door_run.hpp"
#include "tests/e2e/visit_checks.hpp"
#include "tests/reliability/door_process.hpp"
#include "tests/reliability/visit_end_checks.hpp"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kFlood = 1 << 20;
constexpr std::size_t kChunk = 2048;
// Less than the flood itself. A door built with AddressSanitizer keeps what it
// frees in quarantine beside its shadow memory, so its bound is looser.
#ifdef __SANITIZE_ADDRESS__
constexpr long kGrowthBoundKb = 16 * 1024;
#else
constexpr long kGrowthBoundKb = 1024;
#endif
constexpr auto kFloodTime = 60s;

// A caller with all the time there is, and shots that cost nothing: the
// flood never runs the visit out of minutes.
DoorSetup long_visit(CallerLine line) {
    DoorSetup setup;
    setup.line = line;
    if (line == CallerLine::socket)
        setup.com1 = "telnet+fd:3";  // the harness sends raw bytes, the door speaks telnet
    (*setup.drop_file)[11] = "32767";
    setup.config = std::vector<std::string>{"Brakmor settings", "", "", "0", "0", "0", "0", "0", "0"};
    return setup;
}

// Random bytes from a fixed seed, without the given keys.
std::string random_keys(std::size_t count, std::string_view left_out) {
    std::mt19937 random(7);
    std::string bytes;
    while (bytes.size() < count) {
        const char c = static_cast<char>(random());
        if (left_out.find(c) == std::string_view::npos)
            bytes += c;
    }
    return bytes;
}

struct Weighed {
    pid_t pid;
    long start_kb;
    long long start_read;
};

testing::AssertionResult weigh(DoorRun& run, Weighed* w) {
    const auto pid = door_pid(run.node().node());
    if (!pid)
        return testing::AssertionFailure() << "no door process";
    *w = {*pid, peak_memory_kb(*pid), bytes_read(*pid)};
    return testing::AssertionSuccess();
}

// Sends the bytes a piece at a time, each once the door has read the one
// before, so that the harness keeps reading the door's output meanwhile.
testing::AssertionResult flood(DoorRun& run, const Weighed& w, const std::string& bytes) {
    const auto give_up = std::chrono::steady_clock::now() + kFloodTime;
    for (std::size_t sent = 0; sent < bytes.size();) {
        const std::size_t piece = std::min(kChunk, bytes.size() - sent);
        run.caller_type(std::string_view(bytes).substr(sent, piece));
        sent += piece;
        while (bytes_read(w.pid) - w.start_read < static_cast<long long>(sent)) {
            if (std::chrono::steady_clock::now() > give_up || run.exit_code())
                return testing::AssertionFailure() << "the door took " << bytes_read(w.pid) - w.start_read
                                                   << " of " << sent << " bytes\n" << run.report();
            std::this_thread::sleep_for(200us);
        }
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult memory_bounded(const Weighed& w) {
    const long now_kb = peak_memory_kb(w.pid);
    if (now_kb >= 0 && now_kb - w.start_kb < kGrowthBoundKb)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "peak memory " << w.start_kb << " KiB at the prompt, " << now_kb
                                       << " KiB after the flood";
}

enum class From { menu, hunt };

struct Flood {
    const char* name;
    CallerLine line;
    From from;
};

void PrintTo(const Flood& c, std::ostream* out) {
    *out << c.name;
}

class FloodTest : public testing::TestWithParam<Flood> {};

// Q would end the visit before the flood is through, so the flood has none.
TEST_P(FloodTest, TheVisitGoesOnAndAHangUpStillEndsIt) {
    DoorRun run(long_visit(GetParam().line));
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.wait_caller_text(kPrompt));
    if (GetParam().from == From::hunt)
        run.caller_type("x");
    Weighed w{};
    ASSERT_TRUE(weigh(run, &w));
    ASSERT_TRUE(flood(run, w, random_keys(kFlood, "qQ")));
    EXPECT_TRUE(memory_bounded(w));
    run.hang_up();
    ASSERT_TRUE(run.exits_with(2, 1s));
    EXPECT_TRUE(dropped_line_seen(run));
}

INSTANTIATE_TEST_SUITE_P(Door, FloodTest,
                         testing::Values(Flood{"at_the_menu", CallerLine::pty, From::menu},
                                         Flood{"in_a_hunt", CallerLine::pty, From::hunt},
                                         Flood{"on_a_telnet_line", CallerLine::socket, From::menu}),
                         [](const auto& info) { return std::string(info.param.name); });

// In a chat every byte is the caller's text, escape and control bytes
// included; the sysop's Alt-C still ends the chat and the visit goes on.
TEST(HostileCaller, MegabyteInAChat) {
    DoorRun run(long_visit(CallerLine::pty));
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.wait_caller_text(kPrompt));
    run.sysop_press(SysopKey::alt_c);
    ASSERT_TRUE(run.wait_caller_text("Chat mode initiated..."));
    Weighed w{};
    ASSERT_TRUE(weigh(run, &w));
    ASSERT_TRUE(flood(run, w, random_keys(kFlood, "") + "\rEND-OF-FLOOD"));
    ASSERT_TRUE(run.wait_sysop_text("END-OF-FLOOD")) << "the chat has shown every byte";
    EXPECT_TRUE(memory_bounded(w));
    run.sysop_press(SysopKey::alt_c);
    ASSERT_TRUE(run.wait_until("the welcome screen again", [](const auto& caller, const auto& sysop) {
        return caller.shows("Your minutes remaining:") && sysop.shows("Your minutes remaining:") &&
               !caller.shows("Chat mode") && sysop.shows("TimeLeft");
    }));
    EXPECT_TRUE(run.main_window_matches());
    run.caller_type("q");
    ASSERT_TRUE(run.exits_with(0));
    EXPECT_TRUE(run.node().read("Corvale.Tym").has_value());
}

// A subnegotiation that does not end is a command all the same: none of its
// megabyte of Q becomes a key, and the caller's keys count again after its
// IAC SE.
TEST(HostileCaller, EndlessTelnetSubnegotiation) {
    DoorRun run(long_visit(CallerLine::socket));
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.wait_caller_text(kPrompt));
    Weighed w{};
    ASSERT_TRUE(weigh(run, &w));
    ASSERT_TRUE(flood(run, w, "\xff\xfa\x18" + std::string(kFlood, 'q')));
    EXPECT_TRUE(memory_bounded(w));
    run.pause(200ms);
    ASSERT_FALSE(run.exit_code().has_value()) << "a Q of the subnegotiation was taken\n" << run.report();
    run.caller_type("\xff\xf0q");
    ASSERT_TRUE(run.exits_with(0));
}

// An IAC always has its command byte after it: a lone IAC takes the next
// byte, the caller's Q, as its command, and the Q after that is a key.
TEST(HostileCaller, LoneTelnetIac) {
    DoorRun run(long_visit(CallerLine::socket));
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.wait_caller_text(kPrompt));
    run.caller_type("\xff");
    run.pause(100ms);
    run.caller_type("q");
    run.pause(300ms);
    ASSERT_FALSE(run.exit_code().has_value()) << run.report();
    run.caller_type("q");
    ASSERT_TRUE(run.exits_with(0));
}

}  // namespace
}  // namespace e2e
