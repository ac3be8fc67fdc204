// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A desktop for end-to-end tests: a virtual X server, a sound server with a silent sink whose monitor
// can be recorded, the real game in a real window, typing with xdotool and screenshots.
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QRect>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class TDesktop {
public:
    // Starts the X server, the sound server and, when one is named, a window manager, and sets DISPLAY
    // and PULSE_SERVER for everything started after it.
    bool Start(QString& error);
    // A second machine's screen: another X server, under the same window manager when one is named. The
    // process's DISPLAY and sound server stay the first desktop's; TOnScreen points the helpers here.
    bool StartScreen(QString& error);
    // The window manager to run ("openbox"), or none: a bare X server.
    void SetWindowManager(const QString& program) { wm_ = program; }
    const QString& WindowManager() const { return wm_; }
    void Stop();
    const QString& Display() const { return display_; }

    static QString Run(const QString& program, const QStringList& args, int timeoutMs = 10000);
    static QImage Screenshot();

    // Windows by exact title; only mapped ones.
    static std::vector<QString> FindWindows(const QString& title);
    static QRect Geometry(const QString& window);
    static QString Title(const QString& window);
    static void Click(int x, int y);
    static void Type(const QString& text);   // typed characters, one at a time
    static void Key(const QString& keysym);
    // Asks a window to close, as a title bar's close box or Alt+F4 does (WM_DELETE_WINDOW).
    static void RequestClose(const QString& window);
    static void Minimize(const QString& window);
    // Whether the window is mapped: false once minimised or hidden.
    static bool Viewable(const QString& window);
    // The Motif hints a window declares, as xprop prints them ("0x3, 0x2c, 0x3a, 0x0, 0x0").
    static QString MotifHints(const QString& window);

    // Waits until the condition holds, polling every 20 ms; false after the time-out.
    static bool WaitFor(const std::function<bool()>& condition, int timeoutMs);
    static void Sleep(int ms);

    // Records the sound sink into a WAV file until StopRecording. The silent sink runs only while
    // something plays, so the recording holds the sounds but not the wall-clock gaps between them.
    void StartRecording(const QString& file);
    void StopRecording();
    // Peak absolute sample of a recording, 0..1.
    static double Peak(const QString& file);

private:
    bool StartX(QString& error);
    bool StartWindowManager(QString& error);
    QString display_;
    QString wm_;
    std::unique_ptr<QProcess> windowManager_;
    QString runtimeDir_;
    std::unique_ptr<QProcess> x_;
    std::unique_ptr<QProcess> pulse_;
    std::unique_ptr<QProcess> recorder_;
};

extern TDesktop* Desktop;

// While one lives, the static helpers of TDesktop (but RequestClose) act on the given X display instead
// of this process's own: a second machine's screen, keyboard and mouse.
class TOnScreen {
public:
    explicit TOnScreen(const QString& display);
    ~TOnScreen();
    TOnScreen(const TOnScreen&) = delete;
    TOnScreen& operator=(const TOnScreen&) = delete;
    // The display the helpers act on; empty: this process's own.
    static const QString& Display();

private:
    QString previous_;
};

// The game, started from a folder of our choice.
class TGame {
public:
    // `environment` holds NAME=VALUE settings added for the game (DISPLAY=... puts it on another
    // screen), `arguments` its command line; `through` a command that runs it in its place (on
    // another machine's network: ip netns exec NAME).
    explicit TGame(const QString& folder, const QStringList& environment = {}, const QStringList& arguments = {},
                   const QStringList& through = {});
    ~TGame();
    // Waits for the main and options windows on the screen the helpers act on, by their titles in
    // the game's language.
    bool Started(QString& error);
    // Whether the game was started in English (LANGUAGE=en in its environment).
    bool English() const { return english_; }
    QString MainWindow, OptionWindow;
    QRect MainRect, OptionRect;
    // All the game has written so far, standard output and error together.
    QString Output() const;
    // Waits until the output matches; the match, or an empty one after the time-out.
    QRegularExpressionMatch WaitForOutput(const QRegularExpression& pattern, int timeoutMs);
    bool Running() const;
    // The exit code once the game has ended by itself within the time; -1 while it runs, -2 after a crash.
    int WaitForExit(int timeoutMs);
    // Ends the game at once, as a power cut would: no goodbye reaches anyone.
    void Kill();
    // Sends the game a signal (SIGINT, SIGTERM...), as a terminal or a shutdown does.
    void Signal(int signal);
    // Whether the game has ended within the time, by itself or by a signal.
    bool Ended(int timeoutMs);

private:
    std::unique_ptr<QProcess> process_;
    mutable QString output_;
    bool english_ = false;
};
