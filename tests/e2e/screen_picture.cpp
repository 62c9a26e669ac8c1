// Draws what the caller sees in a real visit as SVG pictures: the game
// screen at the first prompt (welcome.svg), and a hunt with animals on the
// field and a shot in the air (hunt.svg).
//
//   screen_picture DIRECTORY

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/cells_svg.hpp"
#include "tests/e2e/door_run.hpp"
#include "tests/e2e/hunter.hpp"
#include "tests/e2e/pty.hpp"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr const char* kPrompt = "Press Q to Quit, H for Help,";
constexpr const char* kSummary = "Here's a summary of your hunt:";
constexpr int kHighestShotRow = 15;  // a shot this high has been climbing a while
constexpr std::size_t kFewestAnimals = 2;
constexpr int kShotsToTry = 10;

CellRows cells_of(const TerminalScreen& caller) {
    CellRows rows(kRows, std::vector<SeenCell>(kCols));
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col)
            rows[row][col] = caller.cell(row, col);
    return rows;
}

bool same_picture(const CellRows& a, const CellRows& b) {
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col)
            if (a[row][col].ch != b[row][col].ch || a[row][col].attr() != b[row][col].attr())
                return false;
    return true;
}

// A look at the caller's screen, and whether it shows what was waited for.
struct Look {
    CellRows cells;
    bool wanted;
};

// The caller's screen once the door has stopped drawing (two looks agree).
Look settled_look(DoorRun& run, bool (*wanted)(const TerminalScreen&)) {
    const auto look = [&] {
        return run.with_screens([&](const auto& caller, const auto&) { return Look{cells_of(caller), wanted(caller)}; });
    };
    Look seen = look();
    for (int tries = 0; tries < 10; ++tries) {
        run.pause(150ms);
        Look again = look();
        if (same_picture(again.cells, seen.cells))
            break;
        seen = std::move(again);
    }
    return seen;
}

bool at_prompt(const TerminalScreen& caller) {
    return caller.shows(kPrompt);
}

bool hunting(const TerminalScreen& caller) {
    return !animals_on(caller).empty();
}

// The 1-based row of the highest shot in the open field, 0 when there is none.
int highest_shot(const TerminalScreen& caller) {
    for (int row = 6; row <= 19; ++row)
        for (int col = 11; col <= 70; ++col)
            if (const SeenCell seen = caller.cell(row - 1, col - 1); seen.ch == U'^' && seen.visible())
                return row;
    return 0;
}

bool shot_among_animals(const TerminalScreen& caller) {
    const int shot = highest_shot(caller);
    return shot != 0 && shot <= kHighestShotRow && animals_on(caller).size() >= kFewestAnimals;
}

testing::AssertionResult at_first_prompt(DoorRun& run) {
    if (auto started = run.start(); !started)
        return started;
    return run.wait_until("the first prompt, its minute charged", [](const TerminalScreen& caller,
                                                                     const TerminalScreen& sysop) {
        return at_prompt(caller) && sysop.shows("TimeLeft = 44");
    });
}

// Into a hunt: the one going on, or a new one from the menu, the summary of
// an ended one left first.
testing::AssertionResult into_a_hunt(DoorRun& run) {
    auto settled = run.wait_until("a hunt, a summary or the menu", [](const TerminalScreen& caller,
                                                                      const TerminalScreen&) {
        return hunting(caller) || caller.shows(kSummary) || at_prompt(caller);
    });
    if (!settled || run.with_screens([](const auto& caller, const auto&) { return hunting(caller); }))
        return settled;
    if (auto back = leave_summary(run); !back)
        return back;
    run.caller_type("\r");
    return run.wait_until("the animals of a hunt", [](const TerminalScreen& caller, const TerminalScreen&) {
        return hunting(caller);
    });
}

// Fires guns until a shot climbs among the animals; a shot that hits or a
// hunt that ends only means another try, and a hunt with too few animals
// left is given up.
testing::AssertionResult shot_in_the_air(DoorRun& run, CellRows* cells) {
    for (int shot = 0; shot < kShotsToTry; ++shot) {
        if (auto ready = into_a_hunt(run); !ready)
            return ready;
        run.caller_type(std::string(1, static_cast<char>('4' + shot % 5)));
        if (!run.wait_until("a shot among the animals", [](const TerminalScreen& caller, const TerminalScreen&) {
                return shot_among_animals(caller);
            }, Duration{6000})) {
            if (run.with_screens([](const auto& caller, const auto&) { return animals_on(caller).size() < kFewestAnimals; }))
                run.caller_type("F");
            continue;
        }
        if (Look seen = settled_look(run, shot_among_animals); seen.wanted) {
            *cells = std::move(seen.cells);
            return testing::AssertionSuccess();
        }
    }
    return testing::AssertionFailure() << "no shot was seen among the animals\n" << run.report();
}

bool write_picture(const std::filesystem::path& path, const CellRows& cells) {
    std::ofstream out(path, std::ios::binary);
    out << cells_svg(cells);
    out.close();
    if (!out)
        std::fprintf(stderr, "screen_picture: cannot write %s\n", path.c_str());
    return static_cast<bool>(out);
}

int fail(const testing::AssertionResult& result) {
    std::fprintf(stderr, "screen_picture: %s\n", result.message());
    return 1;
}

int draw_pictures(const std::filesystem::path& directory) {
    DoorRun run;
    if (auto ready = at_first_prompt(run); !ready)
        return fail(ready);
    const Look welcome = settled_look(run, at_prompt);
    if (!welcome.wanted) {
        std::fputs("screen_picture: the first prompt did not stay on the caller's screen\n", stderr);
        return 1;
    }
    if (!write_picture(directory / "welcome.svg", welcome.cells))
        return 1;
    CellRows hunt;
    if (auto seen = shot_in_the_air(run, &hunt); !seen)
        return fail(seen);
    return write_picture(directory / "hunt.svg", hunt) ? 0 : 1;
}

}  // namespace
}  // namespace e2e

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: screen_picture DIRECTORY\n", stderr);
        return 2;
    }
    if (!e2e::pty_available()) {
        std::fputs("screen_picture: no pseudo-terminal can be had here\n", stderr);
        return 1;
    }
    try {
        return e2e::draw_pictures(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "screen_picture: %s\n", e.what());
        return 1;
    }
}
