// SPDX-License-Identifier: GPL-3.0-or-later
// suzuboshi: a four-player capture game for one keyboard.
#include <QApplication>
#include <QIcon>
#include <QStyleFactory>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>

#include "cli/CommandLine.h"
#include "cli/Tasks.h"
#include "forms/Help.h"
#include "forms/NetJoin.h"
#include "forms/NetStatus.h"
#include "forms/Option.h"
#include "forms/Result.h"
#include "program/ControllerLink.h"
#include "program/GameWindows.h"
#include "main/Main.h"
#include "i18n/Text.h"
#include "i18n/Translations.h"
#include "program/NetworkLink.h"
#include "program/Playback.h"
#include "program/Recording.h"
#include "net/Discovery.h"
#include "net/SeatKeys.h"
#include "platform/Application.h"
#include "platform/Fonts.h"
#include "platform/Signals.h"

namespace {
// Network play that cannot begin: said on standard error and in a message box; the program ends.
int NetFailure(const std::string& what) {
    std::fprintf(stderr, "suzuboshi: %s\n", what.c_str());
    Application->HandleException(QString::fromStdString(what));
    return 3;
}

// Opens the room or joins one, before any game window: a refused machine never shows a game.
std::unique_ptr<TNetEndpoint> OpenNetwork(TNetRequest& request, std::string& error) {
    if (request.host) {
        if (request.code < 0) request.code = static_cast<int>(std::random_device{}() % 10000);
        auto endpoint = TNetEndpoint::Host("", request.port, static_cast<std::uint16_t>(request.code), ProgramVersion(), error);
        if (endpoint) {
            char code[8];
            std::snprintf(code, sizeof code, "%04d", request.code);
            std::printf("suzuboshi: %s\n",
                        Text("main", "ポート %1 で部屋を開きました。部屋番号は %2 です").Arg(unsigned{endpoint->Port()}).Arg(code).c_str());
            std::fflush(stdout);
        }
        return endpoint;
    }
    if (request.address.empty() || request.code < 0) {
        if (!AskJoin(request.address, request.code)) {
            error.clear();
            return nullptr;
        }
    }
    std::string host;
    std::uint16_t port = 0;
    if (!ParseAddress(request.address, host, port, error)) return nullptr;
    const std::string where = Text("main", "%1 のポート %2").Arg(host).Arg(unsigned{port});
    std::printf("suzuboshi: %s\n", Text("main", "%1 に接続しています").Arg(where).c_str());
    std::fflush(stdout);
    auto endpoint = TNetEndpoint::Join(host, port, static_cast<std::uint16_t>(request.code), ProgramVersion(), error);
    if (!endpoint) return nullptr;
    // A machine that had a seat in this room and was dropped takes its own seat back with its key.
    const TSeatKeys keys(TSeatKeys::DefaultFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")));
    endpoint->PresentSeatKey(keys.Find(endpoint->Room()));
    // The host answers within a few seconds, or the connection gives up; meanwhile a window says where
    // the machine is connecting, and can cancel.
    TNetConnecting connecting(where);
    for (int waited = 0; endpoint->Seat() == 0; waited += 10) {
        const std::string failure = endpoint->Failure();
        if (endpoint->NoAnswer() || (failure.empty() && waited > 8000)) {
            error = Text("main", "%1 から答えがありません。そちらのゲームが --host で始められたこと、アドレスとポートが"
                                 "そこに表示されたものであること、マシンのあいだのファイアウォールが UDP のポート %2 を"
                                 "塞いでいないことを確かめてください。")
                        .Arg(where)
                        .Arg(unsigned{port});
            return nullptr;
        }
        if (!failure.empty()) {
            error = failure + " (" + where + ")";
            return nullptr;
        }
        if (connecting.Cancelled()) {
            error.clear();
            return nullptr;
        }
        endpoint->Poll(10, 0);
    }
    std::string keyError;
    if (!keys.Keep(endpoint->Room(), endpoint->SeatKey(), keyError))
        std::fprintf(stderr, "suzuboshi: %s\n",
                     Text("main", "%1。このマシンが部屋から外されると、起動し直した後で席を取り戻せません").Arg(keyError).c_str());
    return endpoint;
}

// The whole run after the command line was read: the windows, the loop, and what ends it.
int Run(int argc, char** argv, TCommandLine& line) {
    using TTask = TCommandLine::TTask;
    {
        const QByteArray qpa = qgetenv("QT_QPA_PLATFORM"), wayland = qgetenv("WAYLAND_DISPLAY"),
                         display = qgetenv("DISPLAY"), session = qgetenv("XDG_SESSION_TYPE");
        const std::string problem = DisplayProblem(qpa, wayland, display, session);
        if (!problem.empty()) {
            std::fprintf(stderr, "suzuboshi: %s\n", problem.c_str());
            return 1;
        }
        const QByteArray platform = PreferredPlatform(qpa, wayland, display, session);
        if (!platform.isEmpty()) qputenv("QT_QPA_PLATFORM", platform);
    }
    QApplication app(argc, argv);
    InstallFontSubstitutes();
    // The windows speak the player's language: the designed Japanese, or English.
    InstallTranslations(LanguageOfEnvironment());
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setFont(UiFont(12));
    QApplication::setApplicationName(QStringLiteral("suzuboshi"));
    QIcon icon;
    for (const char* size : {"-16", "-22", "-24", "", "-48", "-64", "-128", "-256"})
        icon.addFile(QStringLiteral(":/icon%1.png").arg(QLatin1String(size)));
    QApplication::setWindowIcon(icon);

    TApplication application(app);
    Application->Initialize();
    Application->SetTitle(QCoreApplication::translate("main", "鈴星鉱"));
    // A signal ends the program as its exit buttons do: what is running is kept as the windows go.
    EndOnSignals([] { Application->Terminate(); });
    const TReplayStore store(TReplayStore::DefaultFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")));
    if (line.task == TTask::Replay || line.task == TTask::ReplayLast) {
        std::string replayFile = line.file;
        if (line.task == TTask::ReplayLast) {
            const auto files = store.List();
            if (files.empty()) {
                Application->HandleException(QCoreApplication::translate("main", "%1 に記録がありません").arg(QString::fromStdString(store.Folder().string())));
                return 2;
            }
            replayFile = files.back().string();
        }
        const TReadResult read = ReadReplayFile(replayFile);
        if (!read.ok) {
            Application->HandleException(QString::fromStdString(replayFile + ": " + read.error));
            return 2;
        }
        // Nobody chooses anything in a playback: the options window never shows.
        GameWindows::CreateForProgram(GameWindows::TOptions::Hidden);
        TReplayPlayback playback(*FormMain, read.replay);
        playback.OnDiverged = [](const std::string& message) { Application->QueueException(QString::fromStdString(message)); };
        playback.Start();
        return Application->Run();
    }
    std::unique_ptr<TNetEndpoint> endpoint;
    if (line.network.host || line.network.join) {
        std::string error;
        endpoint = OpenNetwork(line.network, error);
        if (!endpoint) return error.empty() ? 0 : NetFailure(error);
    }
    GameWindows::CreateForProgram();
    std::unique_ptr<TNetworkLink> link;
    if (endpoint) link = std::make_unique<TNetworkLink>(*FormMain, std::move(endpoint), line.network.address, line.network.code);
    // Every game recorded (a network game as every machine confirmed it); a recording that cannot be
    // written is told once, and the game goes on.
    TGameRecording recording(link ? link->Confirmed() : FormMain->Match, FormMain, store);
    recording.OnFailure = [](const std::string& message) {
        Application->QueueException(QString::fromStdString(message));
    };
    std::unique_ptr<TNetStatus> status;
    if (link) {
        link->OnEnded = [](const std::string& message) { Application->QueueException(QString::fromStdString(message)); };
        // A returning machine records the game it plays, not the host's history.
        link->OnCatchUp = [&recording](bool catchingUp) { recording.KeepFinishedGames(!catchingUp); };
        TNetworkLink* l = link.get();
        status = std::make_unique<TNetStatus>([l] { return l->StatusLines(); });
        for (const std::string& note : l->Notes()) status->AddNote(note);
        TNetStatus* s = status.get();
        link->OnNote = [s](const std::string& note) { s->AddNote(note); };
        status->ShowBeside(*FormMain);
    }
    // Game controllers, where the machine lets us read them; without them the game is the same.
    const auto controllers = TControllerLink::ForProgram(*FormMain);
    return Application->Run();
}
}  // namespace

// The game's windows. The suzuboshi command starts this program for a game, a playback or a network
// game; run by itself it answers the other command lines as the command does.
int main(int argc, char** argv) {
    // What it says before any window, it says in the player's language too.
    LoadTranslations(LanguageOfEnvironment());
    TCommandLine line;
    if (const auto answered = AnswerWithoutWindows(argc, argv, line)) return *answered;
    const int code = Run(argc, argv, line);
    // Everything is written and every window gone: a signal that ended the run ends the process too.
    RaiseCaughtSignal();
    return code;
}
