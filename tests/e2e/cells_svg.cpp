#include "tests/e2e/cells_svg.hpp"

#include <cstdint>

#include "common/cp437.hpp"

namespace e2e {
namespace {

// The standard VGA palette, by PC colour number.
constexpr const char* kPalette[16] = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
};

constexpr const char* kFonts = "DejaVu Sans Mono, Menlo, Consolas, Liberation Mono, monospace";
constexpr int kFontSize = 15;
constexpr int kBaseline = 14;  // from the top of the cell

// Consecutive cells of one colour in a row.
struct Run {
    int first;
    int count;
    int colour;
};

// The runs of a row by the colour that colour_of gives each cell; -1 means
// the cell draws nothing and ends a run.
template <typename ColourOf>
std::vector<Run> runs_of(const std::vector<SeenCell>& row, ColourOf colour_of) {
    std::vector<Run> runs;
    for (int col = 0; col < static_cast<int>(row.size()); ++col) {
        const int colour = colour_of(row[col]);
        if (colour < 0)
            continue;
        if (!runs.empty() && runs.back().colour == colour && runs.back().first + runs.back().count == col)
            ++runs.back().count;
        else
            runs.push_back({col, 1, colour});
    }
    return runs;
}

// The picture's own background is black, so only other colours get a box.
int background_of(const SeenCell& cell) {
    const int bg = (cell.attr() >> 4) & 7;
    return bg == 0 ? -1 : bg;
}

int glyph_colour_of(const SeenCell& cell) {
    return cell.visible() ? cell.attr() & 15 : -1;
}

char32_t glyph_of(const SeenCell& cell) {
    return cell.glyph >= 0 ? cp437_to_unicode(static_cast<std::uint8_t>(cell.glyph)) : cell.ch;
}

void append_escaped(std::string& out, char32_t ch) {
    switch (ch) {
    case U'&': out += "&amp;"; break;
    case U'<': out += "&lt;"; break;
    case U'>': out += "&gt;"; break;
    default: utf8_append(out, ch);
    }
}

void append_backgrounds(std::string& out, const std::vector<SeenCell>& row, int y) {
    for (const Run& run : runs_of(row, background_of))
        out += "<rect x=\"" + std::to_string(run.first * kCellWidth) + "\" y=\"" + std::to_string(y) +
               "\" width=\"" + std::to_string(run.count * kCellWidth) + "\" height=\"" +
               std::to_string(kCellHeight) + "\" fill=\"" + kPalette[run.colour] + "\"/>\n";
}

// One x for each glyph of the run: the font's own advance never decides a column.
std::string glyph_positions(const Run& run) {
    std::string xs;
    for (int col = run.first; col < run.first + run.count; ++col)
        xs += (xs.empty() ? "" : " ") + std::to_string(col * kCellWidth);
    return xs;
}

void append_glyphs(std::string& out, const std::vector<SeenCell>& row, int y) {
    for (const Run& run : runs_of(row, glyph_colour_of)) {
        out += "<text x=\"" + glyph_positions(run) + "\" y=\"" + std::to_string(y + kBaseline) + "\" fill=\"" +
               kPalette[run.colour] + "\">";
        for (int col = run.first; col < run.first + run.count; ++col)
            append_escaped(out, glyph_of(row[col]));
        out += "</text>\n";
    }
}

std::string svg_start(int width, int height) {
    const std::string w = std::to_string(width);
    const std::string h = std::to_string(height);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w +
           " " + h + "\" font-family=\"" + kFonts + "\" font-size=\"" + std::to_string(kFontSize) + "\">\n" +
           "<rect width=\"" + w + "\" height=\"" + h + "\" fill=\"" + kPalette[0] + "\"/>\n";
}

}  // namespace

std::string cells_svg(const CellRows& rows) {
    const int cols = rows.empty() ? 0 : static_cast<int>(rows.front().size());
    std::string out = svg_start(cols * kCellWidth, static_cast<int>(rows.size()) * kCellHeight);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        append_backgrounds(out, rows[r], r * kCellHeight);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        append_glyphs(out, rows[r], r * kCellHeight);
    return out + "</svg>\n";
}

}  // namespace e2e
