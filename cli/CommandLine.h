// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's command line: what a run is asked to do, read before any window or display is needed.
#include <cstdint>
#include <string>
#include <vector>

#include "../net/Protocol.h"

// What the command line asks of the network.
struct TNetRequest {
    bool host = false;
    bool join = false;
    std::string address;                       // join: HOST[:PORT]; empty lists the local network's rooms in the join window
    std::uint16_t port = Net::DefaultPort;     // host: the port to listen on; list rooms: the port asked
    int code = -1;                             // the room code 0..9999; -1: drawn (host) or asked (join)
};

struct TCommandLine {
    enum class TTask { Play, Help, Version, Replay, ReplayLast, Verify, Host, Join, ListRooms };
    TTask task = TTask::Play;
    std::string file;                  // --replay
    std::vector<std::string> files;    // --verify-replay: one or more
    TNetRequest network;    // --host, --join, --code
};

// Reads the arguments after the program's name. False with a one-line error naming the argument at
// fault (an unknown option, a stray argument, a missing or malformed value, two options that cannot
// go together). --help and --version answer as soon as they are read.
bool ParseCommandLine(const std::vector<std::string>& args, TCommandLine& line, std::string& error);

// The usage: every option on a line of its own.
std::string UsageText(const std::string& program);
std::string VersionText();

