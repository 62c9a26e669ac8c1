#pragma once
// The PC key codes the system names: the key's scan code in the high byte,
// the character it types in the low byte (0 for keys that type none).

#include "screen/screen.hpp"

namespace pc_key {

constexpr KeyCode enter = 0x1C0D;
constexpr KeyCode ctrl_enter = 0x1C0A;  // Enter with Ctrl: a line feed
constexpr KeyCode backspace = 0x0E08;
constexpr KeyCode shift_tab = 0x0F00;
constexpr KeyCode alt_c = 0x2E00;

constexpr KeyCode up = 0x4800;
constexpr KeyCode down = 0x5000;
constexpr KeyCode left = 0x4B00;
constexpr KeyCode right = 0x4D00;
constexpr KeyCode home = 0x4700;
constexpr KeyCode end = 0x4F00;
constexpr KeyCode page_up = 0x4900;
constexpr KeyCode page_down = 0x5100;
constexpr KeyCode insert = 0x5200;
constexpr KeyCode del = 0x5300;

constexpr KeyCode f1 = 0x3B00;
constexpr KeyCode f2 = 0x3C00;
constexpr KeyCode f3 = 0x3D00;
constexpr KeyCode f4 = 0x3E00;
constexpr KeyCode f5 = 0x3F00;
constexpr KeyCode f6 = 0x4000;
constexpr KeyCode f7 = 0x4100;
constexpr KeyCode f8 = 0x4200;
constexpr KeyCode f9 = 0x4300;
constexpr KeyCode f10 = 0x4400;

// The letters that stop and pause a screen file, typed on the local keyboard.
constexpr KeyCode upper_s = 0x1F53;
constexpr KeyCode lower_s = 0x1F73;
constexpr KeyCode upper_p = 0x1950;
constexpr KeyCode lower_p = 0x1970;

}  // namespace pc_key
