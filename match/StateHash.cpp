// SPDX-License-Identifier: GPL-3.0-or-later
// FNV-1a over the game's fields, each as little-endian bytes of a fixed width.
#include "StateHash.h"

namespace {
struct THasher {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    void Bytes(std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i) {
            h ^= (v >> (8 * i)) & 0xff;
            h *= 0x100000001b3ULL;
        }
    }
    void I32(std::int32_t v) { Bytes(static_cast<std::uint32_t>(v), 4); }
    void I64(std::int64_t v) { Bytes(static_cast<std::uint64_t>(v), 8); }
    void B(bool v) { Bytes(v ? 1 : 0, 1); }
};
}  // namespace

std::uint64_t StateHash(const TSuzuboshi& s, const TCom& c, int phase, std::int32_t counter) {
    THasher h;
    h.I32(phase);
    // The start phase sets the counter before reading it: what the game before left there counts for
    // nothing.
    h.I32(phase == 1 ? 0 : counter);
    for (int x = 0; x < BoardSize; ++x)
        for (int y = 0; y < BoardSize; ++y) h.Bytes(static_cast<std::uint8_t>(s.Board[x][y]), 1);
    h.B(s.Started);
    h.B(s.RealTime);
    h.I32(s.Turn);
    for (int p = 1; p <= PlayerCount; ++p) {
        const TPlayer& player = s.Player(p);
        h.B(player.IsCom);
        h.I32(player.TotalPoints);
        h.I64(player.Money);
        h.I32(player.Stones);
        h.I32(player.Cursor.x);
        h.I32(player.Cursor.y);
        h.B(c.HasTarget[p]);
        h.I32(c.Target[p].x);
        h.I32(c.Target[p].y);
        h.I32(c.ThinkBase[p]);
        h.I32(c.StepInterval[p]);
        h.I32(c.ThinkWait[p]);
        h.I32(c.StepWait[p]);
    }
    const TFlashBall& flips = s.FlipList();
    h.B(flips.Flashed);
    h.I32(flips.Count);
    for (int i = 0; i < flips.Count && i < FlipListCapacity; ++i) {
        h.I32(flips.Points[i].x);
        h.I32(flips.Points[i].y);
    }
    return h.h;
}
