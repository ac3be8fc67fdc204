// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The key map: the 32 typed characters that steer the four seats. Letters count in both cases; the
// keypad's digits type the same characters as the main block's.
#include <cstdint>
#include <optional>

#include "Commands.h"
#include "Facts.h"

// The designed keys, [seat 1..4][command: place, up, down, left, right]: each seat's cluster on one
// keyboard. Everything that reads or shows the keys takes them from here.
inline constexpr char16_t KeyLayout[PlayerCount + 1][5] = {
    {},
    {u's', u'w', u'x', u'a', u'd'},
    {u'h', u'y', u'n', u'g', u'j'},
    {u';', u'p', u'/', u'l', u':'},
    {u'5', u'8', u'2', u'4', u'6'},
};

struct TKeyBinding {
    int player;          // 1..4
    std::int32_t cmd;    // cmdPlace 0, cmdUp 1, cmdDown 2, cmdLeft 3, cmdRight 4
};

std::optional<TKeyBinding> KeyMap(char16_t key);
