#include <cstdint>

#include "line/line_openers.hpp"
#include "common/cp437.hpp"

namespace line {
namespace {

// A caller on a UTF-8 terminal: the door's code page 437 goes out as UTF-8
// and what the caller types comes in as code page 437. Control bytes pass
// untouched both ways, so escape sequences and Enter keep working; a
// character the code page lacks, or a broken sequence, is dropped.
class Utf8Filter final : public LineFilter {
public:
    void encode(std::string_view bytes, std::string& below) override {
        for (const char c : bytes) {
            const auto b = static_cast<std::uint8_t>(c);
            if (b < 0x80)
                below.push_back(c);
            else
                utf8_append(below, cp437_to_unicode(b));
        }
    }

    void decode(std::string_view bytes, std::string& above, std::string&) override {
        for (const char c : bytes) {
            const auto b = static_cast<std::uint8_t>(c);
            if (b < 0x80) {
                pending_ = 0;
                above.push_back(c);
            } else if (b >= 0xC0) {
                start_sequence(b);
            } else if (pending_ > 0) {
                code_ = (code_ << 6) | (b & 0x3F);
                if (--pending_ == 0)
                    finish_sequence(above);
            }
        }
    }

private:
    void start_sequence(std::uint8_t lead) {
        pending_ = lead >= 0xF8 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
        length_ = pending_ + 1;
        code_ = lead & (0x3F >> pending_);
    }

    // Overlong forms are refused: they would smuggle control bytes in.
    void finish_sequence(std::string& above) const {
        constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code_ < kShortest[length_])
            return;
        const int b = unicode_to_cp437(code_);
        if (b >= 0)
            above.push_back(static_cast<char>(b));
    }

    int pending_ = 0;
    int length_ = 0;
    char32_t code_ = 0;
};

}  // namespace

std::unique_ptr<LineFilter> make_utf8_filter() {
    return std::make_unique<Utf8Filter>();
}

}  // namespace line
