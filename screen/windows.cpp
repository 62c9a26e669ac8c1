// Opening, activating and closing windows, each saving what lies beneath it.

#include <algorithm>
#include <array>

#include "screen/kit_state.hpp"

namespace screen {

std::vector<Window> window_stack;

namespace {

WinHandle last_handle = 0;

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
constexpr int kNoFrame = 5;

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
            w.saved.push_back(screen_cells[row][col]);
}

void restore_beneath(const Window& w) {
    for (int row = w.outer.top; row <= w.outer.bottom; ++row)
        for (int col = w.outer.left; col <= w.outer.right; ++col)
            screen_cells[row][col] = w.saved[saved_index(w, row, col)];
}

void draw_frame(const Rect& r, const Frame& f, TextAttr attr) {
    fill({r.top, r.left + 1, r.top, r.right - 1}, {f.horizontal, attr});
    fill({r.bottom, r.left + 1, r.bottom, r.right - 1}, {f.horizontal, attr});
    fill({r.top + 1, r.left, r.bottom - 1, r.left}, {f.vertical, attr});
    fill({r.top + 1, r.right, r.bottom - 1, r.right}, {f.vertical, attr});
    screen_cells[r.top][r.left] = {f.top_left, attr};
    screen_cells[r.top][r.right] = {f.top_right, attr};
    screen_cells[r.bottom][r.left] = {f.bottom_left, attr};
    screen_cells[r.bottom][r.right] = {f.bottom_right, attr};
}

// The overlap of two rectangles; empty (bottom < top) when they do not meet.
Rect intersection(const Rect& a, const Rect& b) {
    return Rect{std::max(a.top, b.top), std::max(a.left, b.left),
                std::min(a.bottom, b.bottom), std::min(a.right, b.right)};
}

// The lowest window from `from` up that covers the cell.
std::vector<Window>::iterator lowest_cover(std::vector<Window>::iterator from, int row, int col) {
    return std::find_if(from, window_stack.end(),
                        [&](const Window& o) { return o.outer.contains(row, col); });
}

void swap_under(Window& w, Window& above, int row, int col) {
    Cell& mine = above.saved[saved_index(above, row, col)];
    Cell& beneath = w.saved[saved_index(w, row, col)];
    const Cell shown = mine;
    mine = beneath;
    beneath = screen_cells[row][col];
    screen_cells[row][col] = shown;
}

// Bring window `index` to the top of the stack. Where a window above covers a
// cell, that window's save-under holds our cell: swap the contents round so
// that we show, and what we covered moves into the save-under above. Only the
// cells that some window above overlaps are looked at, so activating the
// window already on top, or one nothing covers, costs nothing.
void raise(std::size_t index) {
    Window& w = window_stack[index];
    const auto above_begin = window_stack.begin() + static_cast<long>(index) + 1;
    for (auto other = above_begin; other != window_stack.end(); ++other) {
        const Rect overlap = intersection(w.outer, other->outer);
        for (int row = overlap.top; row <= overlap.bottom; ++row)
            for (int col = overlap.left; col <= overlap.right; ++col)
                if (lowest_cover(above_begin, row, col) == other)
                    swap_under(w, *other, row, col);
    }
    std::rotate(window_stack.begin() + static_cast<long>(index), above_begin, window_stack.end());
}

}  // namespace

Window* active_window() {
    return window_stack.empty() ? nullptr : &window_stack.back();
}

void windows_reset() {
    window_stack.clear();
    last_handle = 0;
}

}  // namespace screen

using screen::Window;
using screen::window_stack;

WinHandle win_open(int top, int left, int bottom, int right, int border_style,
                   TextAttr border_attr, TextAttr text_attr) {
    const screen::Rect outer{top, left, bottom, right};
    const bool framed = border_style != screen::kNoFrame;
    if (border_style < 0 || border_style > screen::kNoFrame || !screen::fits(outer, framed))
        return 0;
    const int edge = framed ? 1 : 0;
    Window w{static_cast<WinHandle>(++screen::last_handle), outer,
             {top + edge, left + edge, bottom - edge, right - edge},
             text_attr, text_attr, {}, {}};
    screen::save_beneath(w);
    if (framed)
        screen::draw_frame(outer, screen::kFrames[static_cast<std::size_t>(border_style)], border_attr);
    screen::fill(w.inner, {' ', text_attr});
    window_stack.push_back(std::move(w));
    return window_stack.back().handle;
}

int win_activate(WinHandle handle) {
    auto found = std::find_if(window_stack.begin(), window_stack.end(),
                              [handle](const Window& w) { return w.handle == handle; });
    if (found == window_stack.end())
        return 1;
    screen::raise(static_cast<std::size_t>(found - window_stack.begin()));
    return 0;
}

WinHandle win_handle() {
    const Window* w = screen::active_window();
    return w ? w->handle : 0;
}

int win_close() {
    if (window_stack.empty())
        return 1;
    screen::restore_beneath(window_stack.back());
    window_stack.pop_back();
    return 0;
}

void win_close_all() {
    while (win_close() == 0) {
    }
}
