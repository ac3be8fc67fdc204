// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tasks a run does without any window: listing the rooms of the local network and checking
// recordings. Each prints its lines and returns the exit code. No Qt.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CommandLine.h"

// Reads the command line into `line` and does what needs no window: a line at fault (exit 2), the help,
// the version, the room list and the check of recordings. The exit code when it did; nothing when the
// run is the game's (a game, a playback, a network game).
std::optional<int> AnswerWithoutWindows(int argc, char** argv, TCommandLine& line);
// --list-rooms: asks the local network three times in a second and a half, then prints one line a room.
int ListRooms(std::uint16_t port);
// --verify-replay FILE...: each recording played again on a match of its own, one line of outcome each.
int VerifyFiles(const std::vector<std::string>& files);
