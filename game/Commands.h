// SPDX-License-Identifier: GPL-3.0-or-later
// One record of everything that changes the game between ticks: a seat's command, a button's event or a
// truce. Keys, controllers, buttons, recordings and the network all give these, and nothing else.
#pragma once
#include <cstdint>

// A seat's person commands, as keys and controllers give them (a seat command's value).
enum TCommand : std::int32_t { cmdPlace = 0, cmdUp = 1, cmdDown = 2, cmdLeft = 3, cmdRight = 4 };

// What a record asks for. The numbers are those of the recordings' files and the network's inputs:
// never renumber them.
enum class TEventKind : std::uint8_t {
    Seat = 1,         // a person's command for a seat (keys, controllers): seat 1..4, value the command code
    Start = 2,        // 争奪開始: a new deal; value the new game's seed
    Resume = 3,       // 争奪再開: the truce ends
    Results = 4,      // 結果清算: the game in play ends
    SeatChange = 5,   // a seat's choice in the options window: seat 1..4, value 0 a person, 1..3 a computer level
    Mode = 6,         // the mode: value 1 real time, 0 turn by turn
    Exit = 7,         // 争奪終了 or 終決: the program ends
    Truce = 8,        // value 1: a truce begins (a window lost the focus); 0: it ends (the focus came back)
};
inline constexpr int HighestEventKind = 8;

struct TGameCommand {
    TEventKind kind = TEventKind::Seat;
    std::int32_t seat = 0;     // 1..4 for Seat and SeatChange, otherwise 0
    std::uint64_t value = 0;

    static TGameCommand SeatCommand(int seat, std::int32_t cmd) {
        return {TEventKind::Seat, seat, static_cast<std::uint64_t>(static_cast<std::uint32_t>(cmd))};
    }
    static TGameCommand Start(std::uint64_t seed) { return {TEventKind::Start, 0, seed}; }
    static TGameCommand Resume() { return {TEventKind::Resume, 0, 0}; }
    static TGameCommand Results() { return {TEventKind::Results, 0, 0}; }
    static TGameCommand SeatChange(int seat, int item) {
        return {TEventKind::SeatChange, seat, static_cast<std::uint64_t>(item)};
    }
    static TGameCommand Mode(bool realTime) { return {TEventKind::Mode, 0, realTime ? 1u : 0u}; }
    static TGameCommand Exit() { return {TEventKind::Exit, 0, 0}; }
    static TGameCommand Truce(bool paused) { return {TEventKind::Truce, 0, paused ? 1u : 0u}; }

    // The command code of a seat command.
    std::int32_t Code() const { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

    friend bool operator==(const TGameCommand&, const TGameCommand&) = default;
};
