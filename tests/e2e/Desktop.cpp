// SPDX-License-Identifier: GPL-3.0-or-later
#include "Desktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <sndfile.h>
#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

// Starts out null.
TDesktop* Desktop = nullptr;

namespace {
QString TargetDisplay;   // where the helpers act; empty: this process's DISPLAY

// The root window of another X server, grabbed over a connection of its own.
QImage GrabDisplay(const QString& display) {
    // xcb_connect returns a connection object even when it fails, so the disconnect at the end
    // runs on both paths.
    xcb_connection_t* c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    QImage image;
    if (!xcb_connection_has_error(c)) {
        // The first screen of that display.
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const int w = screen->width_in_pixels, h = screen->height_in_pixels;
        // A Z-pixmap of the whole root window with every plane (~0u); the reply is null if the
        // request fails.
        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, static_cast<uint16_t>(w), static_cast<uint16_t>(h), ~0u),
            nullptr);
        // A screen of depth 24 comes as 32 bits a pixel, the layout of RGB32.
        if (reply && xcb_get_image_data_length(reply) == w * h * 4)
            image = QImage(xcb_get_image_data(reply), w, h, w * 4, QImage::Format_RGB32).copy();
        // std::free accepts null, so a failed reply needs no separate branch.
        std::free(reply);
    }
    xcb_disconnect(c);
    return image;
}
}  // namespace

// Saves the current target and sets a new one; the destructor puts the old one back, so nested
// scopes unwind in order.
TOnScreen::TOnScreen(const QString& display) : previous_(TargetDisplay) { TargetDisplay = display; }
TOnScreen::~TOnScreen() { TargetDisplay = previous_; }
const QString& TOnScreen::Display() { return TargetDisplay; }

bool TDesktop::Start(QString& error) {
    if (!StartX(error)) return false;
    // Later children of this process, and Qt's own connection, use the new X server.
    qputenv("DISPLAY", display_.toUtf8());

    // A sound server of our own with one silent sink, reachable through its own socket.
    runtimeDir_ = QDir::tempPath() + QStringLiteral("/suzuboshi-e2e-%1").arg(QCoreApplication::applicationPid());
    QDir().mkpath(runtimeDir_);
    const QString socket = runtimeDir_ + QStringLiteral("/native");
    pulse_ = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both point into that folder, so the server keeps its runtime state there.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir_);
    env.insert(QStringLiteral("HOME"), runtimeDir_);
    pulse_->setProcessEnvironment(env);
    pulse_->setProcessChannelMode(QProcess::MergedChannels);
    pulse_->setStandardOutputFile(runtimeDir_ + QStringLiteral("/pulse.log"));
    // -n skips the default configuration, and --exit-idle-time=-1 keeps the server up while no
    // client is connected. The sink's name, e2e, is what StartRecording records from as
    // e2e.monitor.
    pulse_->start(QStringLiteral("pulseaudio"),
                  {QStringLiteral("--daemonize=no"), QStringLiteral("-n"), QStringLiteral("--exit-idle-time=-1"),
                   QStringLiteral("--use-pid-file=no"), QStringLiteral("--disable-shm=yes"),
                   QStringLiteral("--load=module-null-sink sink_name=e2e"),
                   QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + socket});
    // Started alone is not enough: clients can connect only once the socket file exists.
    if (!pulse_->waitForStarted(5000) || !WaitFor([&] { return QFile::exists(socket); }, 10000)) {
        error = QStringLiteral("the sound server did not start");
        return false;
    }
    // From here on, sound clients of this process and its children reach this server.
    qputenv("PULSE_SERVER", (QStringLiteral("unix:") + socket).toUtf8());
    return StartWindowManager(error);
}

bool TDesktop::StartScreen(QString& error) {
    if (!StartX(error)) return false;
    // display_.mid(1) drops the colon: display ":5" gives a folder ending in "-screen5".
    runtimeDir_ = QDir::tempPath() + QStringLiteral("/suzuboshi-e2e-%1-screen%2").arg(QCoreApplication::applicationPid()).arg(display_.mid(1));
    QDir().mkpath(runtimeDir_);
    return StartWindowManager(error);
}

bool TDesktop::StartX(QString& error) {
    // The X server picks a free display itself and tells its number; it never resets when its last
    // client leaves, so a game started between two others always finds it.
    x_ = std::make_unique<QProcess>();
    x_->setProcessChannelMode(QProcess::SeparateChannels);
    x_->setStandardErrorFile(QProcess::nullDevice());
    // -displayfd 1 makes Xvfb write its display number to standard output, which is read below;
    // standard error goes to the null device.
    x_->start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                       QStringLiteral("0"), QStringLiteral("2560x1600x24"), QStringLiteral("-nolisten"),
                                       QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!x_->waitForStarted(5000)) {
        error = QStringLiteral("Xvfb did not start");
        return false;
    }
    QByteArray number;
    // Each round waits up to 20 ms for output and adds it; the number is complete once a newline
    // arrives.
    const bool told = WaitFor(
        [&] {
            x_->waitForReadyRead(20);
            number += x_->readAllStandardOutput();
            return number.contains('\n');
        },
        10000);
    if (!told) {
        error = QStringLiteral("Xvfb did not open a display");
        return false;
    }
    // An output of "5\n" gives ":5".
    display_ = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    return true;
}

bool TDesktop::StartWindowManager(QString& error) {
    // With no window manager configured, the desktop runs without one and still succeeds.
    if (wm_.isEmpty()) return true;
    windowManager_ = std::make_unique<QProcess>();
    windowManager_->setProcessChannelMode(QProcess::MergedChannels);
    windowManager_->setStandardOutputFile(runtimeDir_ + QStringLiteral("/wm.log"));
    QStringList args;
    if (wm_ == QLatin1String("openbox")) args = {QStringLiteral("--sm-disable")};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    windowManager_->setProcessEnvironment(env);
    windowManager_->start(wm_, args);
    // Makes Run, and so xprop, act on the new display until the end of this function.
    TOnScreen screen(display_);
    // A window manager announces itself on the root window once it manages the screen.
    const bool up = windowManager_->waitForStarted(5000) && WaitFor(
        [] {
            return Run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .contains(QLatin1String("window id"));
        },
        10000);
    if (!up) error = wm_ + QStringLiteral(" did not start");
    return up;
}

void TDesktop::Stop() {
    // Recording stops first, while the sound server is still up.
    StopRecording();
    // Terminated in this order, so the X server, which the window manager uses, goes last.
    for (auto* p : {windowManager_.get(), pulse_.get(), x_.get()})
        if (p && p->state() != QProcess::NotRunning) {
            p->terminate();
            // After 3 s without an exit, kill, then wait again.
            if (!p->waitForFinished(3000)) p->kill(), p->waitForFinished(3000);
        }
    if (!runtimeDir_.isEmpty()) QDir(runtimeDir_).removeRecursively();
}

QString TDesktop::Run(const QString& program, const QStringList& args, int timeoutMs) {
    QProcess p;
    // DISPLAY is overridden only when a target is set; otherwise the child inherits this
    // process's.
    if (!TargetDisplay.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), TargetDisplay);
        p.setProcessEnvironment(env);
    }
    p.start(program, args);
    // A program that hangs is killed; its output so far is still returned.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
    }
    // Only standard output is read; standard error is not merged in.
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QImage TDesktop::Screenshot() {
    if (!TargetDisplay.isEmpty()) return GrabDisplay(TargetDisplay);
    // Window 0 is the whole screen. It is converted so both paths hand back RGB32 for pixel
    // comparisons.
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

std::vector<QString> TDesktop::FindWindows(const QString& title) {
    // Anchored and escaped, so the name must match whole and literally: "a (b)" matches only that
    // exact title.
    const QString pattern = QStringLiteral("^") + QRegularExpression::escape(title) + QStringLiteral("$");
    const QString out = Run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                       QStringLiteral("--name"), pattern});
    std::vector<QString> ids;
    // One id per line; empty output gives an empty vector.
    for (const QString& id : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) ids.push_back(id);
    return ids;
}

QRect TDesktop::Geometry(const QString& window) {
    // xwininfo tells where the window's inside stands on the screen, also when a window manager has
    // put it into a frame (xdotool counts the frame's offset twice there).
    const QString out = Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    // Keys missing from the output leave their value at 0.
    int x = 0, y = 0, w = 0, h = 0;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        // The key is what precedes the first colon and the value what follows it: "  Width: 640"
        // gives Width and 640.
        const QString key = line.section(QLatin1Char(':'), 0, 0).trimmed();
        const int value = line.section(QLatin1Char(':'), 1).trimmed().toInt();
        if (key == QLatin1String("Absolute upper-left X")) x = value;
        if (key == QLatin1String("Absolute upper-left Y")) y = value;
        if (key == QLatin1String("Width")) w = value;
        if (key == QLatin1String("Height")) h = value;
    }
    return QRect(x, y, w, h);
}

QString TDesktop::Title(const QString& window) {
    return Run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window});
}

void TDesktop::Click(int x, int y) {
    // One xdotool run both moves the pointer to the absolute screen point and clicks button 1.
    Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(x), QString::number(y),
                                    QStringLiteral("click"), QStringLiteral("1")});
}

void TDesktop::Type(const QString& text) {
    // 30 ms passes between keys.
    Run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
}

void TDesktop::Key(const QString& keysym) { Run(QStringLiteral("xdotool"), {QStringLiteral("key"), keysym}); }

// Uses this process's own X connection through Qt, not TargetDisplay, and does nothing when Qt is
// not on X11. It sends the window the WM_DELETE_WINDOW message a close button would.
void TDesktop::RequestClose(const QString& window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return;
    xcb_connection_t* c = x11->connection();
    // Interns the name, creating the atom if needed; a failed request yields XCB_ATOM_NONE.
    auto atom = [c](const char* name) {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : XCB_ATOM_NONE;
        std::free(reply);
        return a;
    };
    // Zero-initialised, so every field not set below is 0.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    // The id string is read in base ten.
    message.window = window.toUInt();
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // With propagate 0 and an empty event mask, the event goes to the client that created the
    // window.
    xcb_send_event(c, 0, message.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    // Flushed at once, so the message is sent before the call returns.
    xcb_flush(c);
}

void TDesktop::Minimize(const QString& window) { Run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), window}); }

bool TDesktop::Viewable(const QString& window) {
    // xwininfo reports "IsViewable" as the map state only for a window that is mapped and shown.
    return Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}).contains(QLatin1String("IsViewable"));
}

QString TDesktop::MotifHints(const QString& window) {
    const QString out = Run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_MOTIF_WM_HINTS")});
    // The text after the first '='; empty when the output has none.
    return out.section(QLatin1Char('='), 1).trimmed();
}

bool TDesktop::WaitFor(const std::function<bool()>& condition, int timeoutMs) {
    // Checks every 20 ms until the deadline. One last check after it means a condition that turned
    // true during the final sleep still counts, and a timeout of 0 checks exactly once.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        QThread::msleep(20);
    }
    return condition();
}

void TDesktop::Sleep(int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }

void TDesktop::StartRecording(const QString& file) {
    // A recording already running is stopped and replaced.
    StopRecording();
    recorder_ = std::make_unique<QProcess>();
    // Small fragments: the recording holds what was played up to the moment it stops.
    recorder_->start(QStringLiteral("parecord"), {QStringLiteral("--latency-msec=20"), QStringLiteral("--device=e2e.monitor"), QStringLiteral("--file-format=wav"),
                                                  QStringLiteral("--format=s16le"), QStringLiteral("--rate=22050"),
                                                  QStringLiteral("--channels=1"), file});
    recorder_->waitForStarted(5000);
    // The recorder is live once the sink's monitor stream flows into the file, silence included: on a
    // busy machine connecting can take longer than a whole opening.
    WaitFor([&] { return QFileInfo(file).size() > 4096; }, 5000);
    Sleep(100);
}

void TDesktop::StopRecording() {
    if (!recorder_) return;
    // Lets the last sound played reach the file before parecord is told to stop.
    Sleep(300);
    recorder_->terminate();
    if (!recorder_->waitForFinished(3000)) recorder_->kill(), recorder_->waitForFinished(3000);
    recorder_.reset();
}

double TDesktop::Peak(const QString& file) {
    SF_INFO info{};
    SNDFILE* f = sf_open(QFile::encodeName(file).constData(), SFM_READ, &info);
    // -1 when the file cannot be opened, so callers can tell that apart from silence, which gives
    // 0.
    if (!f) return -1;
    std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
    // libsndfile scales integer samples to floats within -1…1 by default, so the peak is a
    // fraction of full scale.
    const sf_count_t read = sf_readf_float(f, samples.data(), info.frames);
    sf_close(f);
    double peak = 0;
    // Only the frames actually read are counted.
    for (sf_count_t i = 0; i < read * info.channels; ++i)
        peak = std::max(peak, std::abs(static_cast<double>(samples[static_cast<size_t>(i)])));
    return peak;
}

TGame::TGame(const QString& folder, const QStringList& environment, const QStringList& arguments, const QStringList& through)
    : process_(std::make_unique<QProcess>()) {
    process_->setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The games read and typed here speak the designed Japanese, whatever language this desktop
    // speaks; a test of another language says so in its own environment.
    env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("ja"));
    // Each entry splits at its first '=': "A=b=c" sets A to "b=c". A LANGUAGE given here overrides
    // the Japanese default.
    for (const QString& setting : environment) env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    // Chooses which window titles Started looks for.
    english_ = env.value(QStringLiteral("LANGUAGE")) == QStringLiteral("en");
    process_->setProcessEnvironment(env);
    process_->setProcessChannelMode(QProcess::MergedChannels);
    if (through.isEmpty()) {
        process_->start(QStringLiteral(SUZUBOSHI_BINARY), arguments);
        return;
    }
    // `through` wraps the binary: {"tool", "-x"} runs "tool -x <binary> <arguments>".
    process_->start(through.front(), through.mid(1) + QStringList{QStringLiteral(SUZUBOSHI_BINARY)} + arguments);
}

TGame::~TGame() {
    // Terminated first, then killed after 3 s without an exit.
    if (process_->state() != QProcess::NotRunning) {
        process_->terminate();
        if (!process_->waitForFinished(3000)) process_->kill(), process_->waitForFinished(3000);
    }
}

bool TGame::Running() const {
    // The test runs no event loop: the process's end is noticed only when asked for.
    process_->waitForFinished(0);
    return process_->state() == QProcess::Running;
}

QString TGame::Output() const {
    // Output piles up in output_, so each call returns everything seen so far.
    process_->waitForReadyRead(0);
    output_ += QString::fromUtf8(process_->readAll());
    return output_;
}

// Returns the last attempt's match, which has no match if the timeout passed first.
QRegularExpressionMatch TGame::WaitForOutput(const QRegularExpression& pattern, int timeoutMs) {
    QRegularExpressionMatch match;
    TDesktop::WaitFor(
        [&] {
            match = pattern.match(Output());
            return match.hasMatch();
        },
        timeoutMs);
    return match;
}

int TGame::WaitForExit(int timeoutMs) {
    // -1 when the game is still running after the timeout, -2 after a crash, otherwise its exit
    // code; Output collects the tail first.
    if (!process_->waitForFinished(timeoutMs) && process_->state() != QProcess::NotRunning) return -1;
    Output();
    return process_->exitStatus() == QProcess::NormalExit ? process_->exitCode() : -2;
}

void TGame::Signal(int signal) {
    // Sends a raw signal to the game's pid, only while it runs.
    if (process_->state() != QProcess::NotRunning) ::kill(static_cast<pid_t>(process_->processId()), signal);
}

// True once the game has exited, whether normally or by crashing.
bool TGame::Ended(int timeoutMs) { return WaitForExit(timeoutMs) != -1; }

void TGame::Kill() {
    process_->kill();
    process_->waitForFinished(3000);
}

bool TGame::Started(QString& error) {
    if (!process_->waitForStarted(5000)) {
        error = QStringLiteral("the game did not start");
        return false;
    }
    // Both windows must exist: the options window and the main window under its truce title; the
    // first match of each is taken.
    const bool up = TDesktop::WaitFor(
        [&] {
            const auto options = TDesktop::FindWindows(english_ ? QStringLiteral("Suzuboshi options") : QStringLiteral("鈴星鉱おぷしょん"));
            const auto mains = TDesktop::FindWindows(english_ ? QStringLiteral("Suzuboshi (truce)") : QStringLiteral("鈴星鉱(休戦中)"));
            if (options.empty() || mains.empty()) return false;
            OptionWindow = options.front();
            MainWindow = mains.front();
            return true;
        },
        15000);
    if (!up) {
        error = QStringLiteral("the windows did not come up: ") + Output();
        return false;
    }
    // A window manager frames and places the windows after they appear: wait until they stand still.
    QRect lastMain, lastOptions;
    TDesktop::WaitFor(
        [&] {
            MainRect = TDesktop::Geometry(MainWindow);
            OptionRect = TDesktop::Geometry(OptionWindow);
            // Still means both rectangles equal the previous reading; the first round compares
            // against empty rectangles, so at least two readings are needed.
            const bool still = MainRect == lastMain && OptionRect == lastOptions;
            lastMain = MainRect;
            lastOptions = OptionRect;
            TDesktop::Sleep(100);
            return still;
        },
        5000);
    TDesktop::Sleep(300);   // first paint
    return true;
}
