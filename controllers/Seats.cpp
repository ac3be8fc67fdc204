// SPDX-License-Identifier: GPL-3.0-or-later
// Seats for controllers in connection order, remembered across re-plugging.
#include "Seats.h"

int TSeatTable::Connect(std::int32_t id, const std::string& identity) {
    if (const int held = SeatOf(id)) return held;
    auto take = [&](size_t i) {
        seats_[i] = {true, false, id, identity};
        return static_cast<int>(i) + 1;
    };
    // Its own seat back, if it had one that nobody took meanwhile.
    for (size_t i = 0; i < seats_.size(); ++i)
        if (!seats_[i].present && seats_[i].remembered && seats_[i].identity == identity) return take(i);
    // Else the first seat no absent controller may come back to; failing that, the first free seat,
    // whose memory is then forgotten.
    for (size_t i = 0; i < seats_.size(); ++i)
        if (!seats_[i].present && !seats_[i].remembered) return take(i);
    for (size_t i = 0; i < seats_.size(); ++i)
        if (!seats_[i].present) return take(i);
    return 0;
}

int TSeatTable::Disconnect(std::int32_t id) {
    const int seat = SeatOf(id);
    if (seat) {
        seats_[static_cast<size_t>(seat - 1)].present = false;
        seats_[static_cast<size_t>(seat - 1)].remembered = true;
    }
    return seat;
}

int TSeatTable::SeatOf(std::int32_t id) const {
    for (size_t i = 0; i < seats_.size(); ++i)
        if (seats_[i].present && seats_[i].id == id) return static_cast<int>(i) + 1;
    return 0;
}
