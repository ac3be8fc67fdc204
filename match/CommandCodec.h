// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The commands' bounds and their bytes, one way for everything that carries them (recordings, the
// network's inputs and histories): the kind's number, then its fields.
//   seat command: seat (1, 1..4), code (1, 0..4)      start: seed (8)
//   seat change:  seat (1, 1..4), choice (1, 0..3)    mode: 1 real time, 0 turn by turn (1)
//   truce:        1 begins, 0 ends (1)                resume, results, exit: nothing
#include <cstdint>
#include <string>

#include "../game/Commands.h"
#include "../game/Facts.h"
#include "Bytes.h"

// The first thing wrong with a command, for a message (`at` follows the field's name: " at tick 5"),
// or nothing when the command is one the game knows with every field in its bounds.
std::string CommandFault(const TGameCommand& command, const std::string& at = {});
inline bool CommandValid(const TGameCommand& command) { return CommandFault(command).empty(); }

// The kinds a reader takes: bit k for kind k. Any other kind read is unknown there.
using TKindSet = std::uint32_t;
constexpr TKindSet KindBit(TEventKind kind) { return TKindSet{1} << static_cast<int>(kind); }
inline constexpr TKindSet EveryKind = ((TKindSet{1} << (HighestEventKind + 1)) - 1) & ~TKindSet{1};

void EncodeCommand(TByteWriter& out, const TGameCommand& command);
// One command read and checked; on anything wrong the reader fails, naming it.
TGameCommand DecodeCommand(TByteReader& in, const std::string& at, TKindSet kinds = EveryKind);
