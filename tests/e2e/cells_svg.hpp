#pragma once
// Cells as a person sees them, drawn as an SVG picture: a fixed box per
// cell, the PC's sixteen colours on black, and every glyph placed at its
// own column so that shade and box characters line up in any font.

#include <string>
#include <vector>

#include "tests/e2e/terminal_screen.hpp"

namespace e2e {

constexpr int kCellWidth = 9;  // pixels
constexpr int kCellHeight = 18;

// Row by row; every row holds the same number of cells.
using CellRows = std::vector<std::vector<SeenCell>>;

std::string cells_svg(const CellRows& rows);

}  // namespace e2e
