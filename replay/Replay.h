// SPDX-License-Identifier: GPL-3.0-or-later
// A recorded game: its settings, its commands by tick, its checkpoints and its end (file format: FORMAT.md).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/Commands.h"

namespace Replay {
inline constexpr char Magic[8] = {'S', 'Z', 'B', 'R', 'E', 'P', 'L', 'Y'};
inline constexpr std::uint16_t FormatVersion = 1;
inline constexpr std::uint32_t CheckpointEvery = 100;
// Bounds of what a file may hold; anything beyond is refused.
inline constexpr std::size_t MaxFileBytes = 64u << 20;
inline constexpr std::uint32_t MaxTick = 1u << 30;
inline constexpr std::size_t MaxVersionText = 32;
inline constexpr std::int32_t MaxPoints = 1'000'000'000;
inline constexpr std::int32_t MaxStepWait = 1000;
}  // namespace Replay

// A seat as the game was dealt: who plays it, its level and what carries over from the game before.
struct TSeatSetup {
    bool isCom = false;
    std::uint8_t level = 1;         // 1..3; a person's seat keeps the level last chosen
    std::int32_t totalPoints = 0;   // ranking points at the start
    std::int32_t stepWait = 0;      // the planner's step countdown, carried over from the game before
    bool hasTarget = false;         // the planner's target before the deal, which it keeps while legal
    std::uint8_t targetX = 0, targetY = 0;
    friend bool operator==(const TSeatSetup&, const TSeatSetup&) = default;
};

struct TReplayHeader {
    std::string programVersion;
    std::uint64_t seed = 0;
    bool realTime = true;
    std::array<TSeatSetup, 4> seats{};   // seats 1..4
    friend bool operator==(const TReplayHeader&, const TReplayHeader&) = default;
};

// A command applied after `tick` ticks of the game had run; commands of one tick keep their order.
// Held in eight bytes, as the file holds it (a seat and a value of a byte each: a recording holds no
// deal, whose value is a seed), so that a long recording read back costs little more than its file.
struct TTimedCommand {
    std::uint32_t tick = 0;
    TEventKind kind = TEventKind::Seat;
    std::uint8_t seat = 0;
    std::uint8_t value = 0;

    TTimedCommand() = default;
    TTimedCommand(std::uint32_t atTick, const TGameCommand& command)
        : tick(atTick), kind(command.kind), seat(static_cast<std::uint8_t>(command.seat)),
          value(static_cast<std::uint8_t>(command.value > 255 ? 255 : command.value)) {}
    TGameCommand Command() const { return {kind, seat, value}; }
    friend bool operator==(const TTimedCommand&, const TTimedCommand&) = default;
};
static_assert(sizeof(TTimedCommand) == 8);

// The state hash after `tick` ticks, before the commands of that tick.
struct TCheckpoint {
    std::uint32_t tick = 0;
    std::uint64_t hash = 0;
    friend bool operator==(const TCheckpoint&, const TCheckpoint&) = default;
};

enum class TEndReason : std::uint8_t { Results = 1, NewStart = 2, Exit = 3 };

struct TFinalSeat {
    std::int64_t money = 0;
    std::int32_t stones = 0;
    std::uint8_t rank = 0;          // 1..4 after results, 0 for a game without them
    std::int32_t totalPoints = 0;   // ranking points at the end
    friend bool operator==(const TFinalSeat&, const TFinalSeat&) = default;
};

struct TReplayEnd {
    std::uint32_t tick = 0;
    TEndReason reason = TEndReason::Results;
    std::uint64_t hash = 0;
    std::array<TFinalSeat, 4> seats{};
    friend bool operator==(const TReplayEnd&, const TReplayEnd&) = default;
};

struct TReplay {
    TReplayHeader header;
    std::vector<TTimedCommand> commands;
    std::vector<TCheckpoint> checkpoints;
    TReplayEnd end;
    friend bool operator==(const TReplay&, const TReplay&) = default;
};

// The file's bytes.
std::vector<std::uint8_t> EncodeReplay(const TReplay& replay);

// A file's bytes read back, or what is wrong with them.
struct TReadResult {
    bool ok = false;
    TReplay replay;
    std::string error;   // when not ok: what is wrong, without the file's name
};
TReadResult DecodeReplay(const std::uint8_t* data, std::size_t size);

// CRC-32 (the common polynomial 0xEDB88320), as the file's last four bytes hold it.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size);
