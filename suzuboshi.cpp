// SPDX-License-Identifier: GPL-3.0-or-later
// suzuboshi: a four-player capture game for one keyboard.
#include <QApplication>
#include <QIcon>
#include <QStyleFactory>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>

#include "forms/Help.h"
#include "forms/NetJoin.h"
#include "forms/NetStatus.h"
#include "forms/Option.h"
#include "forms/Result.h"
#include "main/ControllerLink.h"
#include "main/Main.h"
#include "main/NetworkLink.h"
#include "main/Playback.h"
#include "main/Recording.h"
#include "platform/Application.h"
#include "platform/Fonts.h"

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
            std::printf("suzuboshi: room open on port %u, room code %04d\n", endpoint->Port(), request.code);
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
    auto endpoint = TNetEndpoint::Join(host, port, static_cast<std::uint16_t>(request.code), ProgramVersion(), error);
    if (!endpoint) return nullptr;
    // The host answers within a few seconds, or the connection gives up.
    for (int waited = 0; endpoint->Seat() == 0; waited += 10) {
        if (!endpoint->Failure().empty() || waited > 8000) {
            error = endpoint->Failure().empty() ? "no answer from the host" : endpoint->Failure();
            return nullptr;
        }
        endpoint->Poll(10, 0);
    }
    return endpoint;
}
}  // namespace

int main(int argc, char** argv) {
    // --host [PORT], --join [HOST[:PORT]], --code NNNN: a network game.
    TNetRequest network;
    if (argc >= 2 && (std::strcmp(argv[1], "--host") == 0 || std::strcmp(argv[1], "--join") == 0 ||
                      std::strcmp(argv[1], "--code") == 0)) {
        std::string error;
        if (!ParseNetRequest(std::vector<std::string>(argv + 1, argv + argc), network, error)) {
            std::fprintf(stderr, "suzuboshi: %s\nusage: %s --host [PORT] [--code NNNN] | --join [HOST[:PORT]] [--code NNNN]\n",
                         error.c_str(), argv[0]);
            return 2;
        }
    }
    // --verify-replay FILE: the recording played again without windows, one line of outcome.
    const char* verifyFile = nullptr;
    TReadResult verifyRead;
    // --replay FILE, or --replay-last for the newest recording: played in the game's windows.
    std::string replayFile;
    const bool replay = argc >= 2 && (std::strcmp(argv[1], "--replay") == 0 || std::strcmp(argv[1], "--replay-last") == 0);
    if (replay) {
        const bool last = std::strcmp(argv[1], "--replay-last") == 0;
        if (argc != (last ? 2 : 3)) {
            std::fprintf(stderr, "usage: %s --replay FILE | --replay-last\n", argv[0]);
            return 2;
        }
        if (!last) replayFile = argv[2];
    }
    if (argc >= 2 && std::strcmp(argv[1], "--verify-replay") == 0) {
        if (argc != 3) {
            std::fprintf(stderr, "usage: %s --verify-replay FILE\n", argv[0]);
            return 2;
        }
        verifyFile = argv[2];
        // A bad file is refused before any window system is asked for.
        verifyRead = ReadReplayFile(verifyFile);
        if (!verifyRead.ok) {
            std::fprintf(stderr, "%s: %s\n", verifyFile, verifyRead.error.c_str());
            return 2;
        }
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // The one line of outcome is all it prints: the toolkit's notes about offscreen windows go.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type == QtCriticalMsg || type == QtFatalMsg)
                std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        });
    } else {
        const QByteArray platform = PreferredPlatform(qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"),
                                                      qgetenv("DISPLAY"), qgetenv("XDG_SESSION_TYPE"));
        if (!platform.isEmpty()) qputenv("QT_QPA_PLATFORM", platform);
    }
    QApplication app(argc, argv);
    InstallFontSubstitutes();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setFont(UiFont(12));
    QApplication::setApplicationName(QStringLiteral("suzuboshi"));
    QIcon icon;
    for (const char* size : {"-16", "-22", "-24", "", "-48", "-64", "-128", "-256"})
        icon.addFile(QStringLiteral(":/icon%1.png").arg(QLatin1String(size)));
    QApplication::setWindowIcon(icon);

    TApplication application(app);
    Application->Initialize();
    Application->SetTitle(QStringLiteral("鈴星鉱"));
    if (replay) {
        TReplayStore store(TReplayStore::DefaultFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")));
        if (replayFile.empty()) {
            const auto files = store.List();
            if (files.empty()) {
                Application->HandleException(QStringLiteral("No recordings in %1").arg(QString::fromStdString(store.Folder().string())));
                return 2;
            }
            replayFile = files.back().string();
        }
        const TReadResult read = ReadReplayFile(replayFile);
        if (!read.ok) {
            Application->HandleException(QString::fromStdString(replayFile + ": " + read.error));
            return 2;
        }
        Application->CreateForm(FormMain);
        Application->CreateForm(FormOption);
        Application->CreateForm(FormResult);
        Application->CreateForm(FormHelp);
        FormOption->Hide();
        TReplayPlayback playback(*FormMain, read.replay);
        playback.OnDiverged = [](const std::string& message) { Application->QueueException(QString::fromStdString(message)); };
        playback.Start();
        return Application->Run();
    }
    if (verifyFile) {
        Application->OnException = [](const QString& message) {
            std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        };
        const TVerifyOutcome outcome = VerifyReplay(verifyRead.replay);
        if (outcome.code == 0)
            std::printf("%s\n", outcome.line.c_str());
        else
            std::printf("%s: %s\n", verifyFile, outcome.line.c_str());
        return outcome.code;
    }
    std::unique_ptr<TNetEndpoint> endpoint;
    if (network.host || network.join) {
        std::string error;
        endpoint = OpenNetwork(network, error);
        if (!endpoint) return error.empty() ? 0 : NetFailure(error);
    }
    Application->CreateForm(FormMain);
    Application->CreateForm(FormOption);
    Application->CreateForm(FormResult);
    Application->CreateForm(FormHelp);
    std::unique_ptr<TNetworkLink> link;
    std::unique_ptr<TNetStatus> status;
    if (endpoint) {
        link = std::make_unique<TNetworkLink>(*FormMain, std::move(endpoint), network.address, network.code);
        link->OnEnded = [](const std::string& message) { Application->QueueException(QString::fromStdString(message)); };
        TNetworkLink* l = link.get();
        status = std::make_unique<TNetStatus>([l] { return l->StatusLines(); }, [l] { return l->Notes(); });
        status->ShowBeside(*FormMain);
    }
    // Game controllers, where the machine lets us read them; without them the game is the same.
    const auto controllers = TControllerLink::ForProgram(*FormMain);
    // Every game recorded; a recording that cannot be written is told once, and the game goes on.
    TGameRecording recording(*FormMain, TReplayStore(TReplayStore::DefaultFolder(std::getenv("XDG_DATA_HOME"),
                                                                                  std::getenv("HOME"))));
    recording.OnFailure = [](const std::string& message) {
        Application->QueueException(QString::fromStdString(message));
    };
    return Application->Run();
}
