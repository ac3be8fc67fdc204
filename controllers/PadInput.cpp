// SPDX-License-Identifier: GPL-3.0-or-later
// A controller's presses, stick readings and repeats turned into moves.
#include "PadInput.h"

#include <cstdlib>

namespace {
// Only the D-pad and the two face buttons map to moves, South and East both placing; the stick
// gives nothing here, since its direction comes from TStickFilter, so Button ignores it.
std::optional<TPadAction> ActionOf(TPadControl control) {
    switch (control) {
        case TPadControl::DpadUp: return TPadAction::Up;
        case TPadControl::DpadDown: return TPadAction::Down;
        case TPadControl::DpadLeft: return TPadAction::Left;
        case TPadControl::DpadRight: return TPadAction::Right;
        case TPadControl::South:
        case TPadControl::East: return TPadAction::Place;
        case TPadControl::Stick: break;
    }
    return std::nullopt;
}

bool Horizontal(TPadAction a) { return a == TPadAction::Left || a == TPadAction::Right; }
}  // namespace

std::optional<TPadAction> TStickFilter::Read(int x, int y) {
    const int ax = std::abs(x), ay = std::abs(y);
    const auto horizontal = x < 0 ? TPadAction::Left : TPadAction::Right;
    const auto vertical = y < 0 ? TPadAction::Up : TPadAction::Down;
    // With no direction yet, either axis must reach On, and the larger one wins, ties going
    // horizontal: (20000, -18000) points Right.
    if (!direction_) {
        if (ax >= On || ay >= On) direction_ = ax >= ay ? horizontal : vertical;
        return direction_;
    }
    const bool alongX = Horizontal(*direction_);
    const int along = alongX ? ax : ay, across = alongX ? ay : ax;
    // Switching axis takes a lead of Margin: held Right at x=20000, y=23000 stays Right (23000 <
    // 24096), while y=25000 turns Down.
    if (across >= On && across >= along + Margin)
        direction_ = alongX ? vertical : horizontal;
    else if (along < Off)
        direction_.reset();
    else
        // Still along the same axis, possibly flung to the other side in one reading.
        direction_ = alongX ? horizontal : vertical;
    return direction_;
}

// A new direction replaces any held one, restarting the first-repeat delay.
std::optional<TPadAction> TPadInput::Press(TPadControl control, TPadAction action, std::int64_t now) {
    // A placement leaves a held direction repeating: the stick and the buttons are held by different
    // fingers.
    if (action != TPadAction::Place) held_ = THeld{control, action, now + FirstRepeatMs};
    return action;
}

// Releasing a control that was already superseded leaves the newer held direction repeating.
void TPadInput::Release(TPadControl control) {
    if (held_ && held_->control == control) held_.reset();
}

std::optional<TPadAction> TPadInput::Button(TPadControl control, bool down, std::int64_t now) {
    const auto action = ActionOf(control);
    if (!action) return std::nullopt;
    if (!down) {
        Release(control);
        return std::nullopt;
    }
    return Press(control, *action, now);
}

// Other axis numbers are ignored; nothing is read until Stick.
void TPadInput::Axis(int axis, int value) {
    if (axis == 0) x_ = value;
    if (axis == 1) y_ = value;
}

std::optional<TPadAction> TPadInput::Stick(std::int64_t now) {
    const auto before = stick_.Direction();
    const auto after = stick_.Read(x_, y_);
    // Only a change yields an action; moving straight from one direction to another releases and
    // presses anew.
    if (after == before) return std::nullopt;
    Release(TPadControl::Stick);
    if (!after) return std::nullopt;
    return Press(TPadControl::Stick, *after, now);
}

std::optional<TPadAction> TPadInput::Repeat(std::int64_t now) {
    // Pressed at 0: repeats at 250, then 330. A caller arriving at 500 gets one repeat and the
    // next is due at 580, not 410.
    if (!held_ || now < held_->next) return std::nullopt;
    held_->next += RepeatMs;
    if (held_->next <= now) held_->next = now + RepeatMs;
    return held_->action;
}

std::optional<std::int64_t> TPadInput::NextRepeat() const {
    if (!held_) return std::nullopt;
    return held_->next;
}
