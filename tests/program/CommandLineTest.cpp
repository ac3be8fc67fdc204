// SPDX-License-Identifier: GPL-3.0-or-later
// The program as a command: its answers to every kind of command line, from the real binary, with no
// display at all (a terminal without a desktop session).
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace {
struct TRun {
    int code = -1;
    bool crashed = false;
    QString out, err;
};

TRun RunProgram(const QStringList& args) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"}) env.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(SUZUBOSHI_BINARY), args);
    TRun run;
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished(3000);
        return run;
    }
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    run.code = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

TEST(CommandLine, EveryKindOfLineIsAnsweredWithoutADisplay) {
    struct TCase {
        QStringList args;
        int code;
        const char* stdoutStarts;   // what standard output begins with ("" nothing at all)
        const char* stderrStarts;   // the first line of standard error ("" nothing at all)
        bool usageOnStderr;
    };
    const TCase cases[] = {
        {{"--help"}, 0, "Usage: suzuboshi", "", false},
        {{"-h"}, 0, "Usage: suzuboshi", "", false},
        {{"--version"}, 0, "suzuboshi 1.0\n", "", false},
        {{"--bogus"}, 2, "", "suzuboshi: unknown option \"--bogus\"", true},
        {{"-x"}, 2, "", "suzuboshi: unknown option \"-x\"", true},
        {{"stray"}, 2, "", "suzuboshi: unexpected argument \"stray\"", true},
        {{"--replay-last", "extra"}, 2, "", "suzuboshi: unexpected argument \"extra\"", true},
        {{"--host", "--replay", "x.szbreplay"}, 2, "", "suzuboshi: --host and --replay cannot be used together", true},
        {{"--join", "h:5000", "--host"}, 2, "", "suzuboshi: --join and --host cannot be used together", true},
        {{"--replay"}, 2, "", "suzuboshi: --replay needs the recording's file", true},
        {{"--code", "1234"}, 2, "", "suzuboshi: --code goes with --host or --join", true},
        {{"--host", "70000"}, 2, "", "suzuboshi: --host: the port \"70000\" is not a number from 0 to 65535", true},
        {{"--verify-replay", "/nonexistent.szbreplay"}, 2, "", "/nonexistent.szbreplay: cannot open", false},
        {{"--list-rooms", "0"}, 2, "", "suzuboshi: --list-rooms: the port \"0\" is not a number from 1 to 65535", true},
        {{"--list-rooms", "--join"}, 2, "", "suzuboshi: --list-rooms and --join cannot be used together", true},
        // Listing needs the network only; where no room is, one line says where it asked.
        {{"--list-rooms", "9"}, 1, "", "suzuboshi: no room answered on the local network (asked ", false},
        {{}, 1, "", "suzuboshi: no display to show the game on", false},
        {{"--host"}, 1, "", "suzuboshi: no display to show the game on", false},
        {{"--replay-last"}, 1, "", "suzuboshi: no display to show the game on", false},
    };
    for (const TCase& c : cases) {
        const std::string line = c.args.join(QLatin1Char(' ')).toStdString();
        const TRun run = RunProgram(c.args);
        EXPECT_FALSE(run.crashed) << line << ": never an abort";
        EXPECT_EQ(run.code, c.code) << line << "\n" << run.err.toStdString();
        if (*c.stdoutStarts)
            EXPECT_TRUE(run.out.startsWith(QString::fromUtf8(c.stdoutStarts))) << line << ": " << run.out.toStdString();
        else
            EXPECT_TRUE(run.out.isEmpty()) << line << ": " << run.out.toStdString();
        if (*c.stderrStarts)
            EXPECT_TRUE(run.err.startsWith(QString::fromUtf8(c.stderrStarts))) << line << ": " << run.err.toStdString();
        else
            EXPECT_TRUE(run.err.isEmpty()) << line << ": " << run.err.toStdString();
        // A refused line names its fault on one line, then the usage.
        if (c.usageOnStderr) EXPECT_TRUE(run.err.section(QLatin1Char('\n'), 1).startsWith(QStringLiteral("Usage: suzuboshi"))) << line;
        // A person without a display is told so in one sentence.
        if (c.code == 1) EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << line << ": " << run.err.toStdString();
    }
}

// The help lists every option, one line each.
TEST(CommandLine, TheHelpListsEveryOption) {
    const TRun run = RunProgram({QStringLiteral("--help")});
    for (const char* option : {"--help", "--version", "--replay FILE", "--replay-last", "--verify-replay FILE", "--host [PORT]",
                               "--join [HOST[:PORT]]", "--code NNNN", "--list-rooms [PORT]"}) {
        int lines = 0;
        for (const QString& l : run.out.split(QLatin1Char('\n')))
            lines += l.trimmed().startsWith(QString::fromLatin1(option)) || l.contains(QStringLiteral(", ") + QString::fromLatin1(option));
        EXPECT_EQ(lines, 1) << option;
    }
}
}  // namespace
