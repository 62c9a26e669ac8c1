#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>

#include "line/line_openers.hpp"
#include "line/line_speeds.hpp"

namespace line {
namespace {

// A serial port: the kernel drops the line when DCD falls (CLOCAL off), and
// the carrier bit is DCD itself.
class SerialLine final : public FdLine {
public:
    explicit SerialLine(int fd) : FdLine(fd, fd, true) {
        termios settings{};
        if (::tcgetattr(fd, &settings) != 0)
            return;
        settings.c_cflag &= ~static_cast<tcflag_t>(CLOCAL);
        ::tcsetattr(fd, TCSANOW, &settings);
    }

    std::uint16_t set_line(std::uint8_t settings_byte) override {
        termios settings{};
        for (const LineSpeed& row : kLineSpeeds)
            if (row.code == (settings_byte & 0xE0) && ::tcgetattr(out_fd(), &settings) == 0) {
                ::cfsetispeed(&settings, row.speed);
                ::cfsetospeed(&settings, row.speed);
                ::tcsetattr(out_fd(), TCSADRAIN, &settings);
            }
        return status();
    }

protected:
    bool carrier_present() override {
        int lines = 0;
        return ::ioctl(out_fd(), TIOCMGET, &lines) == 0 && (lines & TIOCM_CAR);
    }
};

}  // namespace

// Never waits for a carrier to open; only terminals are lines.
std::unique_ptr<FdLine> open_device_line(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    if (!::isatty(fd)) {
        ::close(fd);
        return nullptr;
    }
    int lines = 0;
    if (::ioctl(fd, TIOCMGET, &lines) == 0)
        return std::make_unique<SerialLine>(fd);
    return std::make_unique<FdLine>(fd, fd, true);
}

}  // namespace line
