// SPDX-License-Identifier: GPL-3.0-or-later
// The program as a command: its answers to every kind of command line, from the real binary, with no
// display at all (a terminal without a desktop session).
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>

namespace {
// Outcome of one run of the binary. When the run times out, it is returned untouched, so a hang
// shows up as exit code -1 with empty streams rather than as a crash.
struct TRun {
    int code = -1;
    bool crashed = false;
    QString out, err;
};

// Starts the built binary with the given arguments, an environment without any display variable,
// and LANGUAGE set to the case's language. It then waits up to 20 s for the process to finish.
TRun RunProgram(const QStringList& args, const char* language) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With these four variables removed, Qt is given no X11 or Wayland session and no platform
    // name, so the program must behave as it would in a bare terminal.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"}) env.remove(QString::fromLatin1(name));
    // LANGUAGE may hold a list such as "fr:en". The instantiation below passes one to check that
    // such a list also yields English answers.
    env.insert(QStringLiteral("LANGUAGE"), QString::fromLatin1(language));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(SUZUBOSHI_BINARY), args);
    TRun run;
    // If the program has not finished by then, it is killed and the default TRun is returned, so
    // the case fails on its exit code instead of hanging the suite.
    if (!process.waitForFinished(20000)) {
        process.kill();
        // This short wait lets the killed process end before the QProcess goes out of scope.
        process.waitForFinished(3000);
        return run;
    }
    // A crash exit (death by a signal such as an abort) is reported apart from the exit code, so a
    // test can tell "refused" from "died".
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    run.code = process.exitCode();
    // Both streams are decoded as UTF-8 so that the Japanese messages compare equal to the UTF-8
    // literals in the cases.
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Every line is answered in the player's language: the designed Japanese, or English.
struct TLanguageCase {
    // The value placed in LANGUAGE for the run.
    const char* language;
    const char* usage;   // how the usage begins
    // Chooses which of each case's two stderr columns applies: the English one when true, the
    // Japanese one otherwise.
    bool english;
};

// Each TEST_P below runs once for every TLanguageCase given to INSTANTIATE_TEST_SUITE_P.
class CommandLine : public ::testing::TestWithParam<TLanguageCase> {};

TEST_P(CommandLine, EveryKindOfLineIsAnsweredWithoutADisplay) {
    // One command line with everything expected of it: exit code, start of stdout, first stderr
    // line in each language, and whether the usage follows the error.
    struct TCase {
        QStringList args;
        int code;
        const char* stdoutStarts;   // what standard output begins with ("" nothing at all; "usage" the usage)
        const char* japanese;       // the first line of standard error ("" nothing at all)
        const char* english;
        // When true, everything after the first line of stderr must begin with the usage text.
        bool usageOnStderr;
    };
    // The exit codes in the table are 0 for help and version, and 2 for a line refused as
    // malformed or a file that cannot be read. Code 1 is for a well-formed line the program could
    // not carry out (no display, no room answered); for those, stderr must be exactly one line.
    const TCase cases[] = {
        {{"--help"}, 0, "usage", "", "", false},
        {{"-h"}, 0, "usage", "", "", false},
        {{"--version"}, 0, "suzuboshi 1.0\n", "", "", false},
        {{"--bogus"}, 2, "", "suzuboshi: 「--bogus」というオプションはありません", "suzuboshi: unknown option \"--bogus\"", true},
        {{"-x"}, 2, "", "suzuboshi: 「-x」というオプションはありません", "suzuboshi: unknown option \"-x\"", true},
        {{"stray"}, 2, "", "suzuboshi: 余分な引数「stray」", "suzuboshi: unexpected argument \"stray\"", true},
        {{"--replay-last", "extra"}, 2, "", "suzuboshi: 余分な引数「extra」", "suzuboshi: unexpected argument \"extra\"", true},
        {{"--host", "--replay", "x.szbreplay"}, 2, "", "suzuboshi: --host と --replay は一緒に使えません",
         "suzuboshi: --host and --replay cannot be used together", true},
        {{"--join", "h:5000", "--host"}, 2, "", "suzuboshi: --join と --host は一緒に使えません",
         "suzuboshi: --join and --host cannot be used together", true},
        {{"--replay"}, 2, "", "suzuboshi: --replay には記録のファイルが要ります", "suzuboshi: --replay needs the recording's file", true},
        {{"--code", "1234"}, 2, "", "suzuboshi: --code は --host か --join と共に使います", "suzuboshi: --code goes with --host or --join", true},
        {{"--host", "70000"}, 2, "", "suzuboshi: --host: ポート「70000」は 0 から 65535 までの数ではありません",
         "suzuboshi: --host: the port \"70000\" is not a number from 0 to 65535", true},
        {{"--join", "h:0"}, 2, "", "suzuboshi: --join: 「h:0」のポートは 1 から 65535 までの数ではありません",
         "suzuboshi: --join: the port in \"h:0\" is not a number from 1 to 65535", true},
        {{"--code", "12"}, 2, "", "suzuboshi: --code: 部屋番号は、ホストに表示される四桁の数です",
         "suzuboshi: --code: the room code is four digits, as the host shows it", true},
        {{"--verify-replay", "/nonexistent.szbreplay"}, 2, "", "/nonexistent.szbreplay: 開けません", "/nonexistent.szbreplay: cannot open", false},
        {{"--list-rooms", "0"}, 2, "", "suzuboshi: --list-rooms: ポート「0」は 1 から 65535 までの数ではありません",
         "suzuboshi: --list-rooms: the port \"0\" is not a number from 1 to 65535", true},
        {{"--list-rooms", "--join"}, 2, "", "suzuboshi: --list-rooms と --join は一緒に使えません",
         "suzuboshi: --list-rooms and --join cannot be used together", true},
        // Listing needs the network only; where no room is, one line says where it asked.
        {{"--list-rooms", "9"}, 1, "", "suzuboshi: ローカルネットワークで答えた部屋はありません（問い合わせ先: ",
         "suzuboshi: no room answered on the local network (asked ", false},
        {{}, 1, "", "suzuboshi: ゲームを映すディスプレイがありません。", "suzuboshi: no display to show the game on", false},
        {{"--host"}, 1, "", "suzuboshi: ゲームを映すディスプレイがありません。", "suzuboshi: no display to show the game on", false},
        {{"--replay-last"}, 1, "", "suzuboshi: ゲームを映すディスプレイがありません。", "suzuboshi: no display to show the game on", false},
    };
    // The usage's first words differ by language, so the marker "usage" in stdoutStarts is
    // replaced by this per-language text.
    const QString usage = QString::fromUtf8(GetParam().usage);
    for (const TCase& c : cases) {
        // Used only to label failure messages with the arguments that produced them.
        const std::string line = c.args.join(QLatin1Char(' ')).toStdString();
        const TRun run = RunProgram(c.args, GetParam().language);
        EXPECT_FALSE(run.crashed) << line << ": never an abort";
        EXPECT_EQ(run.code, c.code) << line << "\n" << run.err.toStdString();
        // Any stdoutStarts other than the marker is compared literally. For example, --version
        // must print output beginning with "suzuboshi 1.0\n".
        const QString out = QString::fromUtf8(c.stdoutStarts) == QStringLiteral("usage") ? usage : QString::fromUtf8(c.stdoutStarts);
        // An empty expectation means stdout must be empty, not merely that it starts with ""
        // (which every string does).
        if (!out.isEmpty())
            EXPECT_TRUE(run.out.startsWith(out)) << line << ": " << run.out.toStdString();
        else
            EXPECT_TRUE(run.out.isEmpty()) << line << ": " << run.out.toStdString();
        // Only a prefix is checked. This lets the --list-rooms message end with whatever address
        // it asked, and lets a refusal go on with the usage.
        const QString err = QString::fromUtf8(GetParam().english ? c.english : c.japanese);
        if (!err.isEmpty())
            EXPECT_TRUE(run.err.startsWith(err)) << line << ": " << run.err.toStdString();
        else
            EXPECT_TRUE(run.err.isEmpty()) << line << ": " << run.err.toStdString();
        // A refused line names its fault on one line, then the usage.
        if (c.usageOnStderr) EXPECT_TRUE(run.err.section(QLatin1Char('\n'), 1).startsWith(usage)) << line << ": " << run.err.toStdString();
        // A person without a display is told so in one sentence.
        if (c.code == 1) EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << line << ": " << run.err.toStdString();
    }
}

// The help lists every option, one line each.
TEST_P(CommandLine, TheHelpListsEveryOption) {
    // Only stdout is read here; the cases above already require --help to exit 0 with the usage on
    // stdout.
    const TRun run = RunProgram({QStringLiteral("--help")}, GetParam().language);
    // Each option must be found on exactly one line. Short forms are covered by the ", " test: a
    // line such as "-h, --help" counts for --help. "--replay FILE" does not match the
    // "--replay-last" line, so the two are counted apart.
    for (const char* option : {"--help", "--version", "--replay FILE", "--replay-last", "--verify-replay FILE", "--host [PORT]",
                               "--join [HOST[:PORT]]", "--code NNNN", "--list-rooms [PORT]"}) {
        int lines = 0;
        for (const QString& l : run.out.split(QLatin1Char('\n')))
            lines += l.trimmed().startsWith(QString::fromLatin1(option)) || l.contains(QStringLiteral(", ") + QString::fromLatin1(option));
        EXPECT_EQ(lines, 1) << option;
    }
    // Each description begins in one column, whatever its language: after its option, or alone on a
    // line that goes on from the one above.
    const QRegularExpression optionLine(QStringLiteral("^(\\s+-\\S.*?\\s{2,})\\S")), goesOn(QStringLiteral("^(\\s{8,})\\S"));
    QList<qsizetype> columns;
    for (const QString& l : run.out.split(QLatin1Char('\n'))) {
        // optionLine is tried first because an option line indented eight or more spaces would
        // also match goesOn and be measured only to its option. Lines matching neither pattern,
        // such as the usage line or blank lines, add no column.
        const QRegularExpressionMatch m = optionLine.match(l).hasMatch() ? optionLine.match(l) : goesOn.match(l);
        if (m.hasMatch()) columns << m.capturedLength(1);
    }
    // At least nine measured lines, one per option counted above, so that a help whose lines
    // escaped both patterns cannot pass on an empty list.
    ASSERT_GE(columns.size(), 9);
    // Every measured column must equal the first, so a single misaligned description fails.
    for (qsizetype column : columns) EXPECT_EQ(column, columns[0]) << run.out.toStdString();
}

// There are three runs: Japanese, English, and the list "fr:en", whose answers must also be
// English. The index in the generated name keeps the two English runs ("English1", "English2")
// distinct.
INSTANTIATE_TEST_SUITE_P(Languages, CommandLine,
                         ::testing::Values(TLanguageCase{"ja", "使い方: suzuboshi", false},
                                           TLanguageCase{"en", "Usage: suzuboshi", true},
                                           TLanguageCase{"fr:en", "Usage: suzuboshi", true}),
                         [](const auto& info) { return std::string(info.param.english ? "English" : "Japanese") + std::to_string(info.index); });
}  // namespace
