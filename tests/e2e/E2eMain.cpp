// SPDX-License-Identifier: GPL-3.0-or-later
// End-to-end tests: the real program in a virtual X server with a sound server, typed into with
// xdotool and read back from screenshots and recordings.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>

#include "Desktop.h"
#include "platform/Fonts.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    TDesktop desktop;
    Desktop = &desktop;
    // --wm=PROGRAM: the games run under that window manager instead of on the bare X server.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--wm=", 5) == 0) desktop.SetWindowManager(QString::fromLocal8Bit(argv[i] + 5));
    QString error;
    if (!desktop.Start(error)) {
        desktop.Stop();
        fprintf(stderr, "cannot start the test desktop: %s\n", qPrintable(error));
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    int result = 1;
    {
        QGuiApplication app(argc, argv);
        // Text is measured with the game's own fonts.
        InstallFontSubstitutes();
        result = RUN_ALL_TESTS();
    }
    desktop.Stop();
    return result;
}
