// Frames from hand-written capabilities: the model and a terminal's strings
// in, the bytes for that terminal out, no terminfo involved.

#include "screen/frame_render.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace screen;

// Every string names itself, so that the bytes show which one was sent.
TerminalCaps tagged_caps(Palette palette) {
    TerminalCaps caps;
    caps.exit_attributes = "<0>";
    caps.blink = "<B>";
    caps.bold = "<b>";
    caps.clear = "<C>";
    caps.palette = palette;
    for (std::size_t i = 0; i < caps.foreground.size(); ++i)
        caps.foreground[i] = "<f" + std::to_string(i) + ">";
    for (std::size_t i = 0; i < caps.background.size(); ++i)
        caps.background[i] = "<g" + std::to_string(i) + ">";
    caps.cursor_to = [](std::string& out, int row, int col) {
        out += "<@" + std::to_string(row) + "," + std::to_string(col) + ">";
    };
    caps.last_cell_scrolls = true;
    for (std::size_t byte = 0; byte < caps.glyphs.size(); ++byte)
        caps.glyphs[byte] = std::string(1, static_cast<char>(byte));
    return caps;
}

// A 3x4 terminal shows model row 0 on its first row and the two status rows
// below it, four columns of each.
constexpr TerminalSize kTiny{3, 4};

class FrameRender : public ::testing::Test {
protected:
    Grid grid() const { return grid_for(cells, {0, 0}, kTiny, false); }
    Cell cells[kRows][kCols];
};

TEST_F(FrameRender, FirstFrameClearsAndDrawsEveryCellButTheScrollingLast) {
    cells[0][0] = {'A', 0x1E};  // bright yellow on blue
    cells[23][0] = {'s', 7};
    const FrameRenderer renderer(tagged_caps(Palette::eight));
    EXPECT_EQ(renderer.frame(grid(), nullptr),
              "<0><C><@0,0><0><b><f3><g4>A<0><f7><g0>   <@1,0>s   <@2,0>   <@0,0>");
}

TEST_F(FrameRender, NextFrameSendsOnlyWhatChanged) {
    const FrameRenderer renderer(tagged_caps(Palette::eight));
    const Grid shown = grid();
    EXPECT_EQ(renderer.frame(grid(), &shown), "");
    cells[24][1] = {'Z', 7};
    EXPECT_EQ(renderer.frame(grid(), &shown), "<@2,1><0><f7><g0>Z<@0,0>");
    const Grid other_size = grid_for(cells, {0, 0}, {4, 4}, false);
    EXPECT_EQ(renderer.frame(grid(), &other_size).substr(0, 6), "<0><C>");
}

TEST_F(FrameRender, EachTerminalGetsItsOwnColours) {
    struct Case {
        Palette palette;
        const char* attr_bytes;  // for bright yellow on blue, blinking
    };
    constexpr Case cases[] = {
        {Palette::none, "<0><B><b>"},
        {Palette::eight, "<0><B><b><f3><g4>"},
        {Palette::sixteen, "<0><B><f11><g4>"},
    };
    const Grid shown = grid();
    cells[24][1] = {'Z', 0x9E};
    for (const Case& c : cases) {
        const FrameRenderer renderer(tagged_caps(c.palette));
        EXPECT_EQ(renderer.frame(grid(), &shown), std::string("<@2,1>") + c.attr_bytes + "Z<@0,0>")
            << static_cast<int>(c.palette);
    }
}

TEST_F(FrameRender, LeavingPutsTheCursorBelowTheLastText) {
    const FrameRenderer renderer(tagged_caps(Palette::eight));
    EXPECT_EQ(renderer.leave(grid()), "<0><@0,0>");
    cells[24][0] = {'x', 7};
    EXPECT_EQ(renderer.leave(grid()), "<0><@2,0>\r\n");
    EXPECT_EQ(renderer.leave_unknown(), "<0>\r\n");
}

}  // namespace
