// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Recordings and the match: the settings a game is dealt with, its final figures, and a recording read
// from its file and played again on a match of its own to check it. No window, no Qt.
#include <array>
#include <cstdint>
#include <string>

#include "match/Match.h"
#include "replay/Replay.h"

// The settings and carried-over planner state a game is dealt with.
TReplayHeader MatchHeader(const TMatch& match, std::uint64_t seed);
// Money, stones, ranks (only after results) and points of the four seats now.
std::array<TFinalSeat, 4> FinalSeatsOf(const TMatch& match, bool ranked);

// The outcome of playing a recording again: the exit code (0 it matches, 1 it differs, 2 the file is
// bad) and the one line to print.
struct TVerifyOutcome {
    int code = 2;
    std::string line;
};
// Plays the recording on a match with the tick called directly.
TVerifyOutcome VerifyReplay(const TReplay& replay);
// Reads and plays a file; a file that cannot be read or is malformed gives code 2 and a line naming it.
TVerifyOutcome VerifyReplayFile(const std::string& path);
// Reads a recording file (bounded in size); error names the fault, without the file.
TReadResult ReadReplayFile(const std::string& path);
