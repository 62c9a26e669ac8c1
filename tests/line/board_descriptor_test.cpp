// The board's descriptors keep their file status flags while the door
// plays on them: a killed door then leaves nothing to put back.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "line/fd_line.hpp"
#include "tests/line/line_helpers.hpp"

using namespace line_test;

namespace {

enum class Kind { socket, pty, pipe_pair };

struct Borrowed {
    const char* name;
    Kind kind;
};

class BoardDescriptor : public testing::TestWithParam<Borrowed> {
protected:
    void TearDown() override {
        for (int fd : {far_, in_, out_})
            if (fd >= 0)
                ::close(fd);
    }

    // in_ and out_ are the door's (one descriptor but for the pipes), far_
    // the caller's side to read what the door wrote.
    void make(Kind kind) {
        int pair[2];
        if (kind == Kind::socket) {
            ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
            far_ = pair[0], in_ = pair[1];
        } else if (kind == Kind::pty) {
            ASSERT_EQ(::openpty(&pair[0], &pair[1], nullptr, nullptr, nullptr), 0);
            far_ = pair[0], in_ = pair[1];
        } else {
            int back[2];
            ASSERT_EQ(::pipe2(pair, O_CLOEXEC), 0);
            ASSERT_EQ(::pipe2(back, O_CLOEXEC), 0);
            in_ = pair[0], out_ = back[1], far_ = back[0];
            ::close(pair[1]);
        }
    }

    int out() const { return out_ >= 0 ? out_ : in_; }

    int far_ = -1, in_ = -1, out_ = -1;
};

TEST_P(BoardDescriptor, KeepsItsFileStatusFlagsWhileTheDoorPlays) {
    make(GetParam().kind);
    const int in_flags = ::fcntl(in_, F_GETFL);
    const int out_flags = ::fcntl(out(), F_GETFL);
    ASSERT_EQ(in_flags & O_NONBLOCK, 0);
    {
        line::FdLine line(in_, out(), false);
        line.send_run("hello");
        line.flush_output();
        line.status();
        EXPECT_EQ(::fcntl(in_, F_GETFL), in_flags) << "while the line is open";
        EXPECT_EQ(::fcntl(out(), F_GETFL), out_flags) << "while the line is open";
        EXPECT_EQ(read_bytes(far_, 5), "hello");
    }
    EXPECT_EQ(::fcntl(in_, F_GETFL), in_flags);
    EXPECT_EQ(::fcntl(out(), F_GETFL), out_flags);
}

INSTANTIATE_TEST_SUITE_P(Lines, BoardDescriptor,
                         testing::Values(Borrowed{"Socket", Kind::socket}, Borrowed{"Pty", Kind::pty},
                                         Borrowed{"Pipes", Kind::pipe_pair}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
