// SPDX-License-Identifier: GPL-3.0-or-later
// Unit tests run the windows offscreen, with the program's font substitution and an application
// object that records reported errors instead of showing message boxes.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>

#include "platform/Application.h"
#include "platform/Fonts.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    InstallFontSubstitutes();
    QApplication::setFont(UiFont(12));
    TApplication application(app);
    application.Initialize();
    application.SetTitle(QStringLiteral("鈴星鉱"));
    // The cues are opened by bare name from the current folder, as in the game.
    std::filesystem::current_path(SUZUBOSHI_ASSETS_DIR);
    return RUN_ALL_TESTS();
}
