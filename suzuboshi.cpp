// SPDX-License-Identifier: GPL-3.0-or-later
// suzuboshi: a four-player capture game for one keyboard.
#include <QApplication>
#include <QIcon>
#include <QStyleFactory>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "forms/Help.h"
#include "forms/Option.h"
#include "forms/Result.h"
#include "main/ControllerLink.h"
#include "main/Main.h"
#include "main/Playback.h"
#include "main/Recording.h"
#include "platform/Application.h"
#include "platform/Fonts.h"

int main(int argc, char** argv) {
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
    Application->CreateForm(FormMain);
    Application->CreateForm(FormOption);
    Application->CreateForm(FormResult);
    Application->CreateForm(FormHelp);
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
