// SPDX-License-Identifier: GPL-3.0-or-later
// suzuboshi: a four-player capture game for one keyboard.
#include <QApplication>
#include <QIcon>
#include <QStyleFactory>

#include "forms/Help.h"
#include "forms/Option.h"
#include "forms/Result.h"
#include "main/ControllerLink.h"
#include "main/Main.h"
#include "platform/Application.h"
#include "platform/Fonts.h"

int main(int argc, char** argv) {
    const QByteArray platform = PreferredPlatform(qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"),
                                                  qgetenv("DISPLAY"), qgetenv("XDG_SESSION_TYPE"));
    if (!platform.isEmpty()) qputenv("QT_QPA_PLATFORM", platform);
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
    Application->CreateForm(FormMain);
    Application->CreateForm(FormOption);
    Application->CreateForm(FormResult);
    Application->CreateForm(FormHelp);
    // Game controllers, where the machine lets us read them; without them the game is the same.
    const auto controllers = TControllerLink::ForProgram(*FormMain);
    return Application->Run();
}
