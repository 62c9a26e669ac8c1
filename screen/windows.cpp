// Opening, activating and closing windows, each saving what lies beneath it.

#include <algorithm>
#include <array>

#include "screen/kit_state.hpp"

namespace screen {
namespace {

// Frame glyphs of styles 0-4: corners top left, top right, bottom left,
// bottom right, then the horizontal and the vertical line.
struct Frame {
    std::uint8_t top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};
constexpr std::array<Frame, 5> kFrames{{
    {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3},  // single
    {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA},  // double
    {0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3},  // double across, single down
    {0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xBA},  // single across, double down
    {0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB},  // solid block
}};

bool fits(const Rect& r, bool framed) {
    const int least = framed ? 3 : 1;
    return r.top >= 0 && r.left >= 0 && r.bottom < kRows && r.right < kCols &&
           r.height() >= least && r.width() >= least;
}

std::size_t saved_index(const Window& w, int row, int col) {
    return static_cast<std::size_t>((row - w.outer.top) * w.outer.width() + (col - w.outer.left));
}

void save_beneath(Window& w) {
    for (int row = w.outer.top; row <= w.outer.bottom; ++row)
        for (int col = w.outer.left; col <= w.outer.right; ++col)
            w.saved.push_back(kit.cells[row][col]);
}

void restore_beneath(const Window& w) {
    for (int row = w.outer.top; row <= w.outer.bottom; ++row)
        for (int col = w.outer.left; col <= w.outer.right; ++col)
            kit.cells[row][col] = w.saved[saved_index(w, row, col)];
}

void draw_frame(const Rect& r, const Frame& f, TextAttr attr) {
    fill({r.top, r.left + 1, r.top, r.right - 1}, {f.horizontal, attr});
    fill({r.bottom, r.left + 1, r.bottom, r.right - 1}, {f.horizontal, attr});
    fill({r.top + 1, r.left, r.bottom - 1, r.left}, {f.vertical, attr});
    fill({r.top + 1, r.right, r.bottom - 1, r.right}, {f.vertical, attr});
    kit.cells[r.top][r.left] = {f.top_left, attr};
    kit.cells[r.top][r.right] = {f.top_right, attr};
    kit.cells[r.bottom][r.left] = {f.bottom_left, attr};
    kit.cells[r.bottom][r.right] = {f.bottom_right, attr};
}

// The overlap of two rectangles; empty (bottom < top) when they do not meet.
Rect intersection(const Rect& a, const Rect& b) {
    return Rect{std::max(a.top, b.top), std::max(a.left, b.left),
                std::min(a.bottom, b.bottom), std::min(a.right, b.right)};
}

// The lowest window from `from` up that covers the cell.
std::vector<Window>::iterator lowest_cover(std::vector<Window>::iterator from, int row, int col) {
    return std::find_if(from, kit.windows.end(),
                        [&](const Window& o) { return o.outer.contains(row, col); });
}

void swap_under(Window& w, Window& above, int row, int col) {
    Cell& mine = above.saved[saved_index(above, row, col)];
    Cell& beneath = w.saved[saved_index(w, row, col)];
    const Cell shown = mine;
    mine = beneath;
    beneath = kit.cells[row][col];
    kit.cells[row][col] = shown;
}

// Bring window `index` to the top of the stack. Where a window above covers a
// cell, that window's save-under holds our cell: swap the contents round so
// that we show, and what we covered moves into the save-under above. Only the
// cells that some window above overlaps are looked at, so activating the
// window already on top, or one nothing covers, costs nothing.
void raise(std::size_t index) {
    Window& w = kit.windows[index];
    const auto above_begin = kit.windows.begin() + static_cast<long>(index) + 1;
    for (auto other = above_begin; other != kit.windows.end(); ++other) {
        const Rect overlap = intersection(w.outer, other->outer);
        for (int row = overlap.top; row <= overlap.bottom; ++row)
            for (int col = overlap.left; col <= overlap.right; ++col)
                if (lowest_cover(above_begin, row, col) == other)
                    swap_under(w, *other, row, col);
    }
    std::rotate(kit.windows.begin() + static_cast<long>(index), above_begin, kit.windows.end());
}

}  // namespace

Window* active_window() {
    return kit.windows.empty() ? nullptr : &kit.windows.back();
}

}  // namespace screen

using screen::Window;
using screen::kit;

WinHandle win_open(int top, int left, int bottom, int right, int border_style,
                   TextAttr border_attr, TextAttr text_attr) {
    const screen::Rect outer{top, left, bottom, right};
    const bool framed = border_style != kNoFrame;
    if (border_style < 0 || border_style > kNoFrame || !screen::fits(outer, framed))
        return 0;
    const int edge = framed ? 1 : 0;
    Window w{static_cast<WinHandle>(++screen::kit.last_handle), outer,
             {top + edge, left + edge, bottom - edge, right - edge},
             text_attr, text_attr, {}, {}};
    screen::save_beneath(w);
    if (framed)
        screen::draw_frame(outer, screen::kFrames[static_cast<std::size_t>(border_style)], border_attr);
    screen::fill(w.inner, {' ', text_attr});
    kit.windows.push_back(std::move(w));
    return kit.windows.back().handle;
}

int win_activate(WinHandle handle) {
    auto found = std::find_if(kit.windows.begin(), kit.windows.end(),
                              [handle](const Window& w) { return w.handle == handle; });
    if (found == kit.windows.end())
        return 1;
    screen::raise(static_cast<std::size_t>(found - kit.windows.begin()));
    return 0;
}

WinHandle win_handle() {
    const Window* w = screen::active_window();
    return w ? w->handle : 0;
}

int win_close() {
    if (kit.windows.empty())
        return 1;
    screen::restore_beneath(kit.windows.back());
    kit.windows.pop_back();
    return 0;
}

void win_close_all() {
    while (win_close() == 0) {
    }
}
