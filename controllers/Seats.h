// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which seat each connected controller drives: seats in the order controllers connect, and a
// controller plugged in again gets back the seat it had.
#include <array>
#include <cstdint>
#include <string>

class TSeatTable {
public:
    static constexpr int SeatCount = 4;

    // A controller connected: `id` names it while it stays connected, `identity` across re-plugging
    // (the same for two controllers of one make without serial numbers). Returns its seat 1..4, or 0
    // when four controllers already hold the four seats.
    int Connect(std::int32_t id, const std::string& identity);
    // The controller went; returns the seat it held, or 0.
    int Disconnect(std::int32_t id);
    int SeatOf(std::int32_t id) const;

private:
    struct TSeat {
        bool present = false;
        bool remembered = false;   // held by a controller that went and may come back
        std::int32_t id = 0;
        std::string identity;
    };
    std::array<TSeat, SeatCount> seats_{};
};
