// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The key map: the 32 typed characters that steer the four seats. Letters count in both cases; the
// keypad's digits type the same characters as the main block's.
#include <cstdint>
#include <optional>

struct TKeyBinding {
    int player;          // 1..4
    std::int32_t cmd;    // cmdPlace 0, cmdUp 1, cmdDown 2, cmdLeft 3, cmdRight 4
};

std::optional<TKeyBinding> KeyMap(char16_t key);
