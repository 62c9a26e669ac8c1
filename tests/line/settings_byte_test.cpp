/*
 * Passes a table of baud rates through the port layer and compares the settings byte that reaches
 * the driver with the one port_settings_byte works out. The recording driver stores it in a
 * variable of the test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "line/line_driver.hpp"
#include "line/port.hpp"

namespace {

// Keeps the settings byte that the port layer hands the driver.
class SettingsRecorder final : public line::LineDriver {
public:
    explicit SettingsRecorder(std::uint8_t& seen) : seen_(seen) {}
    std::uint16_t set_line(std::uint8_t settings) override {
        seen_ = settings;
        return kStatusCarrier;
    }
    std::uint16_t send(std::uint8_t) override { return 0; }
    int receive() override { return 0; }
    std::uint16_t status() override { return kStatusCarrier; }
    void purge_output() override {}
    void drain_output() override {}
    void flush_output() override {}
    int wait_fd() const override { return -1; }

private:
    std::uint8_t& seen_;
};

struct RateCase {
    std::int32_t baud;
    std::uint8_t settings;
};

// The top three bits carry the speed code and the low five stay 00011: 9600 has code 7, giving
// 0xE3. Rates without a code get 0, so 0x03.
constexpr RateCase kRates[] = {
    {300, 0x43}, {600, 0x63}, {1200, 0x83}, {2400, 0xA3}, {4800, 0xC3},
    {9600, 0xE3}, {19200, 0x03}, {110, 0x03}, {0, 0x03}, {-1, 0x03},
    {38400, 0x03}, {57600, 0x03},
};

TEST(SettingsByte, EveryRateReachesTheDriverAsEightNoneOneAtItsSpeedCode) {
    std::uint8_t seen = 0xFF;
    line::line_install(std::make_unique<SettingsRecorder>(seen));
    for (const RateCase& rate : kRates) {
        // No row expects 0xFF, so a driver that was not called shows up.
        seen = 0xFF;
        port_set_baud(rate.baud);
        EXPECT_EQ(seen, rate.settings) << "baud " << rate.baud;
        EXPECT_EQ(port_settings_byte(rate.baud), rate.settings) << "baud " << rate.baud;
    }
    line::line_shutdown();
}

}  // namespace
