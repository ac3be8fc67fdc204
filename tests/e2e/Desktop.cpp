// SPDX-License-Identifier: GPL-3.0-or-later
#include "Desktop.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <sndfile.h>

TDesktop* Desktop = nullptr;

namespace {
bool DisplayFree(int n) {
    return !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) &&
           !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n));
}
}  // namespace

bool TDesktop::Start(QString& error) {
    int n = 91;
    while (n < 140 && !DisplayFree(n)) ++n;
    display_ = QStringLiteral(":%1").arg(n);
    x_ = std::make_unique<QProcess>();
    x_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    x_->start(QStringLiteral("Xvfb"), {display_, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("2560x1600x24"),
                                       QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!x_->waitForStarted(5000)) {
        error = QStringLiteral("Xvfb did not start");
        return false;
    }
    if (!WaitFor([&] { return QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)); }, 10000)) {
        error = QStringLiteral("Xvfb did not open its display");
        return false;
    }
    qputenv("DISPLAY", display_.toUtf8());

    // A sound server of our own with one silent sink, reachable through its own socket.
    runtimeDir_ = QDir::tempPath() + QStringLiteral("/suzuboshi-e2e-%1").arg(QCoreApplication::applicationPid());
    QDir().mkpath(runtimeDir_);
    const QString socket = runtimeDir_ + QStringLiteral("/native");
    pulse_ = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir_);
    env.insert(QStringLiteral("HOME"), runtimeDir_);
    pulse_->setProcessEnvironment(env);
    pulse_->setProcessChannelMode(QProcess::MergedChannels);
    pulse_->setStandardOutputFile(runtimeDir_ + QStringLiteral("/pulse.log"));
    pulse_->start(QStringLiteral("pulseaudio"),
                  {QStringLiteral("--daemonize=no"), QStringLiteral("-n"), QStringLiteral("--exit-idle-time=-1"),
                   QStringLiteral("--use-pid-file=no"), QStringLiteral("--disable-shm=yes"),
                   QStringLiteral("--load=module-null-sink sink_name=e2e"),
                   QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + socket});
    if (!pulse_->waitForStarted(5000) || !WaitFor([&] { return QFile::exists(socket); }, 10000)) {
        error = QStringLiteral("the sound server did not start");
        return false;
    }
    qputenv("PULSE_SERVER", (QStringLiteral("unix:") + socket).toUtf8());
    return true;
}

void TDesktop::Stop() {
    StopRecording();
    for (auto* p : {pulse_.get(), x_.get()})
        if (p && p->state() != QProcess::NotRunning) {
            p->terminate();
            if (!p->waitForFinished(3000)) p->kill(), p->waitForFinished(3000);
        }
    if (!runtimeDir_.isEmpty()) QDir(runtimeDir_).removeRecursively();
}

QString TDesktop::Run(const QString& program, const QStringList& args, int timeoutMs) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QImage TDesktop::Screenshot() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

std::vector<QString> TDesktop::FindWindows(const QString& title) {
    const QString pattern = QStringLiteral("^") + QRegularExpression::escape(title) + QStringLiteral("$");
    const QString out = Run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                       QStringLiteral("--name"), pattern});
    std::vector<QString> ids;
    for (const QString& id : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) ids.push_back(id);
    return ids;
}

QRect TDesktop::Geometry(const QString& window) {
    const QString out = Run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    int x = 0, y = 0, w = 0, h = 0;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        const auto kv = line.split(QLatin1Char('='));
        if (kv.size() != 2) continue;
        if (kv[0] == QLatin1String("X")) x = kv[1].toInt();
        if (kv[0] == QLatin1String("Y")) y = kv[1].toInt();
        if (kv[0] == QLatin1String("WIDTH")) w = kv[1].toInt();
        if (kv[0] == QLatin1String("HEIGHT")) h = kv[1].toInt();
    }
    return QRect(x, y, w, h);
}

QString TDesktop::Title(const QString& window) {
    return Run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window});
}

void TDesktop::Click(int x, int y) {
    Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(x), QString::number(y),
                                    QStringLiteral("click"), QStringLiteral("1")});
}

void TDesktop::Type(const QString& text) {
    Run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
}

void TDesktop::Key(const QString& keysym) { Run(QStringLiteral("xdotool"), {QStringLiteral("key"), keysym}); }

bool TDesktop::WaitFor(const std::function<bool()>& condition, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        QThread::msleep(20);
    }
    return condition();
}

void TDesktop::Sleep(int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }

void TDesktop::StartRecording(const QString& file) {
    StopRecording();
    recorder_ = std::make_unique<QProcess>();
    // Small fragments: the recording holds what was played up to the moment it stops.
    recorder_->start(QStringLiteral("parecord"), {QStringLiteral("--latency-msec=20"), QStringLiteral("--device=e2e.monitor"), QStringLiteral("--file-format=wav"),
                                                  QStringLiteral("--format=s16le"), QStringLiteral("--rate=22050"),
                                                  QStringLiteral("--channels=1"), file});
    recorder_->waitForStarted(5000);
    Sleep(300);
}

void TDesktop::StopRecording() {
    if (!recorder_) return;
    Sleep(300);
    recorder_->terminate();
    if (!recorder_->waitForFinished(3000)) recorder_->kill(), recorder_->waitForFinished(3000);
    recorder_.reset();
}

double TDesktop::Peak(const QString& file) {
    SF_INFO info{};
    SNDFILE* f = sf_open(QFile::encodeName(file).constData(), SFM_READ, &info);
    if (!f) return -1;
    std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
    const sf_count_t read = sf_readf_float(f, samples.data(), info.frames);
    sf_close(f);
    double peak = 0;
    for (sf_count_t i = 0; i < read * info.channels; ++i)
        peak = std::max(peak, std::abs(static_cast<double>(samples[static_cast<size_t>(i)])));
    return peak;
}

TGame::TGame(const QString& folder, const QStringList& environment) : process_(std::make_unique<QProcess>()) {
    process_->setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& setting : environment) env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    process_->setProcessEnvironment(env);
    process_->setProcessChannelMode(QProcess::MergedChannels);
    process_->start(QStringLiteral(SUZUBOSHI_BINARY), {});
}

TGame::~TGame() {
    if (process_->state() != QProcess::NotRunning) {
        process_->terminate();
        if (!process_->waitForFinished(3000)) process_->kill(), process_->waitForFinished(3000);
    }
}

bool TGame::Running() const { return process_->state() == QProcess::Running; }

QString TGame::Output() const { return QString::fromUtf8(process_->readAll()); }

bool TGame::Started(QString& error) {
    if (!process_->waitForStarted(5000)) {
        error = QStringLiteral("the game did not start");
        return false;
    }
    const bool up = TDesktop::WaitFor(
        [&] {
            const auto options = TDesktop::FindWindows(QStringLiteral("鈴星鉱おぷしょん"));
            const auto mains = TDesktop::FindWindows(QStringLiteral("鈴星鉱(休戦中)"));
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
    MainRect = TDesktop::Geometry(MainWindow);
    OptionRect = TDesktop::Geometry(OptionWindow);
    TDesktop::Sleep(300);   // first paint
    return true;
}
