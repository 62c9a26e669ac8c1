// The frame writer on real pseudo-terminals: it opens the very terminal
// behind the descriptor, says once why when it cannot, and reports bytes
// lost to a failed write so that the next frame is drawn whole.

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "common/common_state.hpp"
#include "common/system_log.hpp"
#include "terminal/frame_writer.hpp"

namespace {

struct PtyPair {
    int master = -1;
    int slave = -1;
    ~PtyPair() {
        for (int fd : {master, slave})
            if (fd >= 0)
                ::close(fd);
    }
    void close_master() {
        ::close(master);
        master = -1;
    }
};

class FrameWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::openpty(&pty.master, &pty.slave, nullptr, nullptr, nullptr) != 0)
            GTEST_SKIP() << "no pseudo-terminal";
        system_log_install([this](std::string_view line) { logged.emplace_back(line); });
    }
    void TearDown() override { common_reset(); }

    std::string read_master() const {
        char bytes[256];
        const ssize_t n = ::read(pty.master, bytes, sizeof bytes);
        return n > 0 ? std::string(bytes, static_cast<std::size_t>(n)) : std::string();
    }

    PtyPair pty;
    std::vector<std::string> logged;
};

// The descriptor of our own reaches the same terminal, leaves the inherited
// one's flags alone, and nothing is logged.
TEST_F(FrameWriterTest, WritesToTheTerminalBehindTheDescriptor) {
    const int flags = ::fcntl(pty.slave, F_GETFL);
    screen::FrameWriter writer(pty.slave);
    ASSERT_TRUE(writer.open());
    EXPECT_NE(writer.fd(), pty.slave);
    EXPECT_TRUE(writer.start("frame"));
    EXPECT_TRUE(writer.finish_pending());
    EXPECT_EQ(read_master(), "frame");
    EXPECT_EQ(::fcntl(pty.slave, F_GETFL), flags);
    EXPECT_EQ(writer.failure(), "");
    EXPECT_TRUE(logged.empty());
}

struct UnusableCase {
    const char* name;
    bool terminal;  // false: a pipe, no terminal at all
    bool logged;    // a terminal that cannot be opened is told to the log
};

void PrintTo(const UnusableCase& c, std::ostream* os) {
    *os << c.name;
}

class UnusableTerminalTest : public FrameWriterTest, public ::testing::WithParamInterface<UnusableCase> {};

TEST_P(UnusableTerminalTest, SaysWhyAndDrawsNothing) {
    int pipe_ends[2] = {-1, -1};
    ASSERT_EQ(::pipe(pipe_ends), 0);
    int fd = pipe_ends[1];
    if (GetParam().terminal) {
        pty.close_master();  // a terminal whose other side has gone opens no more
        fd = pty.slave;
    }
    screen::FrameWriter writer(fd);
    EXPECT_FALSE(writer.open());
    EXPECT_NE(writer.failure(), "");
    EXPECT_FALSE(writer.start("frame"));
    ASSERT_EQ(logged.size(), GetParam().logged ? 1u : 0u);
    if (GetParam().logged) {
        EXPECT_NE(logged[0].find("console"), std::string::npos) << logged[0];
    }
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
}

INSTANTIATE_TEST_SUITE_P(Descriptors, UnusableTerminalTest,
                         ::testing::Values(UnusableCase{"HungUpTerminal", true, true},
                                           UnusableCase{"Pipe", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A write that fails (the terminal hung up) loses the rest of the frame:
// the loss is reported once, so that the next frame is not a diff against
// cells the terminal never got. A full terminal loses nothing.
TEST_F(FrameWriterTest, AFailedWriteIsReportedOnceAndAFullTerminalIsNoLoss) {
    screen::FrameWriter writer(pty.slave);
    ASSERT_TRUE(writer.open());
    const std::string big(1 << 20, 'x');
    EXPECT_TRUE(writer.start(big));
    EXPECT_FALSE(writer.finish_pending()) << "the terminal took a whole megabyte";
    EXPECT_FALSE(writer.take_loss()) << "a full terminal is no loss";
    pty.close_master();
    writer.finish_pending();
    EXPECT_TRUE(writer.take_loss());
    EXPECT_FALSE(writer.take_loss());
}

}  // namespace
