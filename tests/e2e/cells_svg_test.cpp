// The SVG picture of a tiny screen, element by element.

#include "tests/e2e/cells_svg.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace e2e {
namespace {

SeenCell cell(char32_t ch, int glyph, int fg, int bg = 0, bool bold = false) {
    return SeenCell{ch, glyph, fg, bg, bold, false};
}

// The lines between the picture's black background and its end.
std::vector<std::string> elements(const std::string& svg) {
    std::vector<std::string> lines;
    std::istringstream in(svg);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines.size() < 3 ? lines : std::vector<std::string>(lines.begin() + 2, lines.end() - 1);
}

TEST(CellsSvg, TwoRowsOfThree) {
    const CellRows rows = {
        // Bold green and bright green are one colour; the blank between them parts the runs.
        {cell(U'A', 'A', 2, 0, true), cell(U' ', ' ', 7), cell(U'<', '<', 10)},
        // Red on blue, the shade glyph from its code page byte; black on black draws nothing.
        {cell(U'&', '&', 4, 1), cell(U'░', 0xB0, 4, 1), cell(U'x', 'x', 0, 0)},
    };
    const std::string svg = cells_svg(rows);
    EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"27\" height=\"36\"", 0), 0u) << svg;
    EXPECT_NE(svg.find("<rect width=\"27\" height=\"36\" fill=\"#000000\"/>\n"), std::string::npos) << svg;
    EXPECT_EQ(elements(svg), (std::vector<std::string>{
                                 "<rect x=\"0\" y=\"18\" width=\"18\" height=\"18\" fill=\"#0000AA\"/>",
                                 "<text x=\"0\" y=\"14\" fill=\"#55FF55\">A</text>",
                                 "<text x=\"18\" y=\"14\" fill=\"#55FF55\">&lt;</text>",
                                 "<text x=\"0 9\" y=\"32\" fill=\"#AA0000\">&amp;░</text>",
                             }));
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
}

}  // namespace
}  // namespace e2e
