// SPDX-License-Identifier: GPL-3.0-or-later
// suzuboshi, the command: what needs no window it does itself, without loading the windows (the help,
// the version, the room list, checking recordings); a game, a playback or a network game it hands to the
// game's windowed program beside it, which takes its place (the same process, the same arguments).
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "Tasks.h"
#include "i18n/Text.h"
#include "i18n/Translations.h"

int main(int argc, char** argv) {
    // What it says, it says in the player's language.
    LoadTranslations(LanguageOfEnvironment());
    TCommandLine line;
    if (const auto answered = AnswerWithoutWindows(argc, argv, line)) return *answered;
    // The windowed program lies beside this one, wherever both were installed or built.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path game = self.parent_path() / "suzuboshi-game";
    if (error || self.empty()) {
        std::fprintf(stderr, "suzuboshi: %s\n",
                     Text("Launcher", "このプログラムの場所がわかりません: %1").Arg(error.message()).c_str());
        return 1;
    }
    ::execv(game.c_str(), argv);
    const std::string why = std::strerror(errno);
    std::fprintf(stderr, "suzuboshi: %s\n",
                 Text("Launcher", "ゲームのウィンドウを起動できません（%1）: %2").Arg(game.string()).Arg(why).c_str());
    return 1;
}
