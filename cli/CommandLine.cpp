// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the command line: one pass over the arguments, each option with its value.
#include "CommandLine.h"

#include "../i18n/Text.h"
#include "../net/Transport.h"

#ifndef SUZUBOSHI_VERSION
// A build that defines no version falls back to this, so VersionText reads "suzuboshi 0".
#define SUZUBOSHI_VERSION "0"
#endif

namespace {
using TTask = TCommandLine::TTask;

// True only for one to `most` ASCII digits; "8080" passes with five, while "", "+80" and "8 0"
// fail.
bool Digits(const std::string& text, std::size_t most) {
    return !text.empty() && text.size() <= most && text.find_first_not_of("0123456789") == std::string::npos;
}

// An option's port, `lowest`..65535; false with the error naming the option.
bool ReadPort(const std::string& option, const std::string& text, unsigned long lowest, std::uint16_t& port,
              std::string& error) {
    // The length check runs before any stoul, so stoul never throws: five digits are at most
    // 99999. "--host 0" passes with lowest 0, but "--list-rooms 0" fails with lowest 1.
    if (!Digits(text, 5) || std::stoul(text) < lowest || std::stoul(text) > 65535) {
        error = Text("TCommandLine", "%1: ポート「%2」は %3 から 65535 までの数ではありません").Arg(option).Arg(text).Arg(std::uint64_t{lowest});
        return false;
    }
    // The range was checked above, so the narrowing keeps the value exactly.
    port = static_cast<std::uint16_t>(std::stoul(text));
    return true;
}

// The option that chose each task, for the message when two are given.
const char* OptionOf(TTask task) {
    // Play, Help and Version come from no option that can clash, so they give an empty name.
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
    // Cleared first, so a `line` reused from an earlier call keeps none of its fields.
    line = {};
    std::string codeOption;   // --code, when given
    // An argument that follows an option is its value unless it is an option itself.
    auto value = [&](std::size_t& i) -> std::string {
        // Takes the next argument only when it does not start with "-", moving `i` past it.
        // "--host -5" gives an empty value, and "-5" is then read as an unknown option.
        if (i + 1 < args.size() && args[i + 1].rfind("-", 0) != 0) return args[++i];
        return {};
    };
    auto choose = [&](TTask task) {
        // A task can be chosen once per line. Even "--host --host" fails, naming the option twice.
        if (line.task != TTask::Play) {
            error = Text("TCommandLine", "%1 と %2 は一緒に使えません").Arg(OptionOf(line.task)).Arg(OptionOf(task));
            return false;
        }
        line.task = task;
        return true;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Arguments before this one were already checked, so "--bogus --help" still fails while
        // "--host --help" answers with the help.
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
                error = Text("TCommandLine", "%1 には記録のファイルが要ります").Arg(a);
                return false;
            }
            line.file = args[++i];
            // --replay takes exactly one file, so a second one fails as an extra argument on the
            // next pass.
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
            // With no port given, the default from TNetRequest stays.
            if (!port.empty() && !ReadPort(a, port, 1, line.network.port, error)) return false;
        } else if (a == "--host") {
            if (!choose(TTask::Host)) return false;
            line.network.host = true;
            const std::string port = value(i);
            // Unlike --list-rooms, hosting accepts port 0.
            if (!port.empty() && !ReadPort(a, port, 0, line.network.port, error)) return false;
        } else if (a == "--join") {
            if (!choose(TTask::Join)) return false;
            line.network.join = true;
            line.network.address = value(i);
            // The address is only checked here; the parsed host and port are dropped, and the text
            // is kept as given.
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
            // Digits already caps the code at four digits, and the size test demands exactly four.
            // "0042" becomes 42, "42" fails, and a repeated --code keeps the last one.
            if (code.size() != 4 || !Digits(code, 4)) {
                error = Text("TCommandLine", "--code: 部屋番号は、ホストに表示される四桁の数です");
                return false;
            }
            // Only recorded here, because the --host or --join that allows it may come later on
            // the line; it is checked after the loop.
            codeOption = a;
            line.network.code = std::stoi(code);
        } else if (a.size() > 1 && a[0] == '-') {
            error = Text("TCommandLine", "「%1」というオプションはありません").Arg(a);
            return false;
        } else {
            error = Text("TCommandLine", "余分な引数「%1」").Arg(a);
            return false;
        }
    }
    // Help and Version return from inside the loop, so only lines that reached the end are checked
    // here.
    if (!codeOption.empty() && line.task != TTask::Host && line.task != TTask::Join) {
        // Without a task the message asks for --host or --join; with another task it reports the
        // clash like any two tasks.
        error = line.task == TTask::Play ? Text("TCommandLine", "--code は --host か --join と共に使います").Str()
                                         : Text("TCommandLine", "%1 と %2 は一緒に使えません").Arg(OptionOf(line.task)).Arg("--code").Str();
        return false;
    }
    return true;
}

// %2 is filled with Net::DefaultPort, so the help shows the port the game actually uses.
std::string UsageText(const std::string& program) {
    // The options line up in a column of their own; the descriptions follow in the player's language.
    return Text("TCommandLine",
                "使い方: %1 [オプション]\n"
                "ひとつのキーボードを四人で囲む、石取りゲームです。オプションがなければ、ゲームが始まります。\n"
                "\n"
                "  -h, --help               この説明を出して終わる\n"
                "      --version            プログラムの版を出して終わる\n"
                "      --replay FILE        記録したゲームを見る\n"
                "      --replay-last        いちばん新しい記録を見る\n"
                "      --verify-replay FILE...\n"
                "                           記録をウィンドウなしで遊び直して確かめ、一件につき一行を出す\n"
                "      --host [PORT]        ネットワークの部屋を開く（ポートの指定がなければ UDP の %2）\n"
                "      --join [HOST[:PORT]] ネットワークの部屋に入る。アドレスがなければ、ローカルネットワークの\n"
                "                           部屋を並べたウィンドウが開き、部屋番号を尋ねる\n"
                "      --list-rooms [PORT]  ローカルネットワークで開いている部屋を並べて終わる\n"
                "      --code NNNN          部屋の四桁の番号（--host か --join と共に）\n")
        .Arg(program)
        .Arg(unsigned{Net::DefaultPort});
}

// Ends with a newline, because it is printed with fputs.
std::string VersionText() { return std::string("suzuboshi ") + SUZUBOSHI_VERSION + "\n"; }
