// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the command line: one pass over the arguments, each option with its value.
#include "CommandLine.h"

#include "../net/Transport.h"

#ifndef SUZUBOSHI_VERSION
#define SUZUBOSHI_VERSION "0"
#endif

namespace {
using TTask = TCommandLine::TTask;

bool Digits(const std::string& text, std::size_t most) {
    return !text.empty() && text.size() <= most && text.find_first_not_of("0123456789") == std::string::npos;
}

// An option's port, `lowest`..65535; false with the error naming the option.
bool ReadPort(const std::string& option, const std::string& text, unsigned long lowest, std::uint16_t& port,
              std::string& error) {
    if (!Digits(text, 5) || std::stoul(text) < lowest || std::stoul(text) > 65535) {
        error = option + ": the port \"" + text + "\" is not a number from " + std::to_string(lowest) + " to 65535";
        return false;
    }
    port = static_cast<std::uint16_t>(std::stoul(text));
    return true;
}

// The option that chose each task, for the message when two are given.
const char* OptionOf(TTask task) {
    switch (task) {
        case TTask::Replay: return "--replay";
        case TTask::ReplayLast: return "--replay-last";
        case TTask::Verify: return "--verify-replay";
        case TTask::Host: return "--host";
        case TTask::Join: return "--join";
        case TTask::ListRooms: return "--list-rooms";
        default: return "";
    }
}
}  // namespace

bool ParseCommandLine(const std::vector<std::string>& args, TCommandLine& line, std::string& error) {
    line = {};
    std::string codeOption;   // --code, when given
    // An argument that follows an option is its value unless it is an option itself.
    auto value = [&](std::size_t& i) -> std::string {
        if (i + 1 < args.size() && args[i + 1].rfind("-", 0) != 0) return args[++i];
        return {};
    };
    auto choose = [&](TTask task) {
        if (line.task != TTask::Play) {
            error = std::string(OptionOf(line.task)) + " and " + OptionOf(task) + " cannot be used together";
            return false;
        }
        line.task = task;
        return true;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            line = {};
            line.task = TTask::Help;
            return true;
        }
        if (a == "--version") {
            line = {};
            line.task = TTask::Version;
            return true;
        }
        if (a == "--replay" || a == "--verify-replay") {
            if (!choose(a == "--replay" ? TTask::Replay : TTask::Verify)) return false;
            // A file named like an option is still a file here: the option needs one.
            if (i + 1 >= args.size()) {
                error = a + " needs the recording's file";
                return false;
            }
            line.file = args[++i];
            if (a == "--verify-replay") {
                // Any number of recordings, checked in their order.
                line.files = {line.file};
                while (i + 1 < args.size() && args[i + 1].rfind("-", 0) != 0) line.files.push_back(args[++i]);
            }
        } else if (a == "--replay-last") {
            if (!choose(TTask::ReplayLast)) return false;
        } else if (a == "--list-rooms") {
            if (!choose(TTask::ListRooms)) return false;
            const std::string port = value(i);
            if (!port.empty() && !ReadPort(a, port, 1, line.network.port, error)) return false;
        } else if (a == "--host") {
            if (!choose(TTask::Host)) return false;
            line.network.host = true;
            const std::string port = value(i);
            if (!port.empty() && !ReadPort(a, port, 0, line.network.port, error)) return false;
        } else if (a == "--join") {
            if (!choose(TTask::Join)) return false;
            line.network.join = true;
            line.network.address = value(i);
            if (!line.network.address.empty()) {
                std::string host;
                std::uint16_t port = 0;
                if (!ParseAddress(line.network.address, host, port, error)) {
                    error = "--join: " + error;
                    return false;
                }
            }
        } else if (a == "--code") {
            const std::string code = value(i);
            if (code.size() != 4 || !Digits(code, 4)) {
                error = "--code: the room code is four digits, as the host shows it";
                return false;
            }
            codeOption = a;
            line.network.code = std::stoi(code);
        } else if (a.size() > 1 && a[0] == '-') {
            error = "unknown option \"" + a + "\"";
            return false;
        } else {
            error = "unexpected argument \"" + a + "\"";
            return false;
        }
    }
    if (!codeOption.empty() && line.task != TTask::Host && line.task != TTask::Join) {
        error = line.task == TTask::Play ? "--code goes with --host or --join"
                                             : std::string(OptionOf(line.task)) + " and --code cannot be used together";
        return false;
    }
    return true;
}

std::string UsageText(const std::string& program) {
    return "Usage: " + program + " [OPTION]\n"
           "A four-player capture game for one keyboard. Without an option, the game starts.\n"
           "\n"
           "  -h, --help               show this help and exit\n"
           "      --version            show the program's version and exit\n"
           "      --replay FILE        watch a recorded game\n"
           "      --replay-last        watch the newest recorded game\n"
           "      --verify-replay FILE...\n"
           "                           play recordings again without windows and check them, one line\n"
           "                           each\n"
           "      --host [PORT]        open a network room (UDP port " + std::to_string(Net::DefaultPort) + " unless given)\n"
           "      --join [HOST[:PORT]] join a network room; without an address, a window lists the rooms\n"
           "                           on the local network and asks for the room's code\n"
           "      --list-rooms [PORT]  list the rooms open on the local network and exit\n"
           "      --code NNNN          the room's four-digit code, with --host or --join\n";
}

std::string VersionText() { return std::string("suzuboshi ") + SUZUBOSHI_VERSION + "\n"; }
