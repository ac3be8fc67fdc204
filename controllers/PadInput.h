// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One controller's buttons and stick turned into the game's moves: a press of the D-pad, the left
// stick or a face button gives one action, and a held direction repeats. Times are milliseconds of
// any steady clock, given by the caller.
#include <cstdint>
#include <optional>
#include <vector>

enum class TPadAction { Place, Up, Down, Left, Right };

// The controls that act. The stick counts as one control that points one way at a time.
enum class TPadControl { DpadUp, DpadDown, DpadLeft, DpadRight, South, East, Stick };

// The left stick, read with a dead zone and hysteresis: it points somewhere once its larger axis
// passes On, and lets go once that axis falls below Off, so that a resting or drifting stick, or one
// held at the edge of the dead zone, moves nothing. A diagonal counts as its larger axis; the other
// axis takes over only when it leads by Margin.
class TStickFilter {
public:
    static constexpr int On = 16384;      // half way out (axes run -32768..32767)
    static constexpr int Off = 9830;      // under 30 %
    static constexpr int Margin = 4096;   // an eighth of the range

    // A new reading; returns the direction it points at, or nothing when centred. y grows downwards.
    std::optional<TPadAction> Read(int x, int y);
    std::optional<TPadAction> Direction() const { return direction_; }

private:
    std::optional<TPadAction> direction_;
};

class TPadInput {
public:
    static constexpr std::int64_t FirstRepeatMs = 250;
    static constexpr std::int64_t RepeatMs = 80;

    // A button went down or up; returns the action to take now.
    std::optional<TPadAction> Button(TPadControl control, bool down, std::int64_t now);
    // A reading of the left stick's axis (0 horizontal, 1 vertical). The axes of one movement come one
    // after the other; Stick reads them together once they are all in.
    void Axis(int axis, int value);
    // The stick read as it stands; returns the action to take now.
    std::optional<TPadAction> Stick(std::int64_t now);
    // The repeats due by `now`: at most one per call, since a late caller should not get a burst.
    std::optional<TPadAction> Repeat(std::int64_t now);
    // When the next repeat is due, if a direction is held.
    std::optional<std::int64_t> NextRepeat() const;

private:
    std::optional<TPadAction> Press(TPadControl control, TPadAction action, std::int64_t now);
    void Release(TPadControl control);

    struct THeld {
        TPadControl control;
        TPadAction action;
        std::int64_t next;
    };
    std::optional<THeld> held_;   // the direction pressed last, while it is held
    TStickFilter stick_;
    int x_ = 0, y_ = 0;
};
