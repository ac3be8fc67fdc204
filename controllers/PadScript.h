// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lines that drive virtual controllers in the end-to-end tests, one command a line:
//   attach               a new virtual controller; they are numbered 1, 2, ... in attach order
//   detach N             unplugs controller N
//   press N CONTROL      CONTROL: up, down, left, right (the D-pad), south, east (face buttons)
//   release N CONTROL
//   stick N X Y          the left stick, each axis -32768..32767
// Anything else is no command.
#include <optional>
#include <string_view>

#include "PadInput.h"

struct TPadScriptLine {
    enum TKind { Attach, Detach, Press, Release, Stick } kind;
    int pad = 0;   // 1..16
    TPadControl control = TPadControl::South;
    int x = 0, y = 0;
};

std::optional<TPadScriptLine> ParsePadScript(std::string_view line);
