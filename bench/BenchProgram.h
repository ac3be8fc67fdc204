// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's windows started as the program starts them, for the benchmarks that drive them: the
// program's style, font, icon and title; errors kept in a list rather than shown in boxes that would
// stop the clock; the sound going to the given output; the working folder at the assets.
#include <Artwork.h>

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QStyleFactory>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "QuietPlatform.h"
#include "forms/Help.h"
#include "forms/Option.h"
#include "forms/Result.h"
#include "program/GameWindows.h"
#include "main/Main.h"
#include "platform/Application.h"
#include "platform/Fonts.h"
#include "platform/MediaPlayer.h"

class TBenchProgram {
public:
    TBenchProgram(int& argc, char** argv, std::vector<std::string>& errors, TMediaPlayer::TOutput output) : app_(argc, argv) {
        DropOffscreenRaiseWarnings();
        InstallFontSubstitutes();
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setFont(UiFont(12));
        QApplication::setApplicationName(QStringLiteral("suzuboshi"));
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(Artwork::Icon())));
        application_ = std::make_unique<TApplication>(app_);
        Application->Initialize();
        Application->SetTitle(QStringLiteral("鈴星鉱"));
        Application->OnException = [&errors](const QString& message) { errors.push_back(message.toStdString()); };
        TMediaPlayer::Output = output;
        std::filesystem::current_path(SUZUBOSHI_ASSETS_DIR);
        GameWindows::CreateForProgram();
    }

private:
    QApplication app_;
    std::unique_ptr<TApplication> application_;   // gone before the Qt application
};
