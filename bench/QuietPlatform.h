// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The offscreen platform cannot raise windows and says so on every raise; the benchmarks drop that
// one message and pass every other on.
#include <QString>
#include <QtGlobal>

inline void DropOffscreenRaiseWarnings() {
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (message == QLatin1String("This plugin does not support raise()")) return;
        if (previous) previous(type, context, message);
        else qt_message_output(type, context, message);
    });
}
