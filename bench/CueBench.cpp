// SPDX-License-Identifier: GPL-3.0-or-later
// Sound cues on time: the real windows and media player play into a silent sink of a sound server
// started for the run, the sink's monitor is recorded, and every cue's start is found in the
// recording. Reports the latency from PlayCue to the start, the starts heard in real openings and in a
// four-computer game, and the processor use while idle and in a truce with the sound output in use.
#include <Artwork.h>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <csignal>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QStyleFactory>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Measure.h"
#include "BenchProgram.h"
#include "forms/Help.h"
#include "forms/Option.h"
#include "forms/Result.h"
#include "main/Main.h"
#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Fonts.h"
#include "platform/MediaPlayer.h"
#include "support/Onsets.h"

namespace {
using Clock = std::chrono::steady_clock;

constexpr int Rate = 22050;           // the cues' own rate: the recording is compared with them sample for sample
constexpr int FragmentFrames = 110;   // 5 ms: how often the recording's clock is read

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A sound server of our own with one silent sink, reachable through its own socket.
class TSoundServer {
public:
    bool Start(QString& error) {
        dir_ = QDir::tempPath() + QStringLiteral("/suzuboshi-bench-cue-%1").arg(QCoreApplication::applicationPid());
        QDir().mkpath(dir_);
        socket_ = dir_ + QStringLiteral("/native");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_);
        env.insert(QStringLiteral("HOME"), dir_);
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.setStandardOutputFile(dir_ + QStringLiteral("/pulse.log"));
        // The server goes with the benchmark, also when it is killed half-way.
        process_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        process_.start(QStringLiteral("pulseaudio"),
                       {QStringLiteral("--daemonize=no"), QStringLiteral("-n"), QStringLiteral("--exit-idle-time=-1"),
                        QStringLiteral("--use-pid-file=no"), QStringLiteral("--disable-shm=yes"), QStringLiteral("--log-level=notice"),
                        QStringLiteral("--load=module-null-sink sink_name=bench"),
                        QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + socket_});
        if (!process_.waitForStarted(5000)) {
            error = QStringLiteral("pulseaudio did not start (is it installed?)");
            return false;
        }
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (!QFile::exists(socket_) && Clock::now() < end) QThread::msleep(20);
        if (!QFile::exists(socket_)) {
            error = QStringLiteral("the sound server opened no socket");
            return false;
        }
        return true;
    }
    void Stop() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(3000)) process_.kill(), process_.waitForFinished(3000);
        }
        // SUZUBOSHI_BENCH_PULSE_LOG keeps the server's log for a look afterwards.
        const QString keep = qEnvironmentVariable("SUZUBOSHI_BENCH_PULSE_LOG");
        if (!keep.isEmpty()) QFile::remove(keep), QFile::copy(dir_ + QStringLiteral("/pulse.log"), keep);
        if (!dir_.isEmpty()) QDir(dir_).removeRecursively();
    }
    QString Server() const { return QStringLiteral("unix:") + socket_; }

private:
    QString dir_, socket_;
    QProcess process_;
};

// Records the sink's monitor on a thread of its own. Every read of a fragment notes the clock and the
// frames read so far; the earliest arrival relative to the frame count fixes when each recorded frame
// left the sink.
class TRecorder {
public:
    // Starts recording, or goes on after Stop: frames and reads continue from where they were.
    bool Start(const std::string& server, std::string& error) {
        stop_ = false;
        pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, Rate, 1};
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<uint32_t>(-1);
        attr.fragsize = FragmentFrames * 2;
        int code = 0;
        stream_ = pa_simple_new(server.c_str(), "suzuboshi bench_cue", PA_STREAM_RECORD, "bench.monitor", "monitor",
                                &sampleFormat, nullptr, &attr, &code);
        if (!stream_) {
            error = pa_strerror(code);
            return false;
        }
        thread_ = std::thread([this] {
            std::vector<int16_t> buffer(FragmentFrames);
            while (!stop_) {
                int code = 0;
                if (pa_simple_read(stream_, buffer.data(), buffer.size() * 2, &code) < 0) break;
                const auto now = Clock::now();
                std::lock_guard<std::mutex> lock(mutex_);
                samples_.insert(samples_.end(), buffer.begin(), buffer.end());
                reads_.push_back({now, static_cast<long>(samples_.size())});
            }
        });
        return true;
    }
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (stream_) pa_simple_free(stream_);
        stream_ = nullptr;
    }
    // The recording as -1..1 samples, and the time of its frame 0 (see bench/README.md).
    std::vector<float> Samples() const {
        std::vector<float> out(samples_.size());
        for (size_t i = 0; i < samples_.size(); ++i) out[i] = static_cast<float>(samples_[i]) / 32768.0f;
        return out;
    }
    // When the fragment holding a frame reached us: the server had taken that frame from the playing
    // stream by then. The null sink takes sound ahead of its clock in bursts of up to a few ms, so
    // the frame count alone would place a frame up to a burst too early.
    Clock::time_point ArrivalOf(long frame) const {
        const auto it = std::upper_bound(reads_.begin(), reads_.end(), frame,
                                         [](long f, const std::pair<Clock::time_point, long>& read) { return f < read.second; });
        return it == reads_.end() ? Clock::time_point::max() : it->first;
    }
    double Seconds() const { return static_cast<double>(samples_.size()) / Rate; }
    double WallSeconds() const {
        return reads_.size() < 2 ? 0 : Ms(reads_.back().first - reads_.front().first) / 1000.0;
    }
    static Clock::duration FrameDuration(long frames) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(static_cast<double>(frames) / Rate));
    }

private:
    pa_simple* stream_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<int16_t> samples_;
    std::vector<std::pair<Clock::time_point, long>> reads_;
};

// Every open and play the game asks of its media player, with its time.
struct TCall {
    Clock::time_point at;
    bool open;
    std::string file;
};

// Starts the rules say are heard: an open stands at the beginning and the next play starts it; a play
// while the sound plays does nothing; a play after the end starts it again. An open cuts what plays,
// so starts within 10 ms of each other (two eliminations in one placement) are one start.
struct TStart {
    Clock::time_point at;
    std::string file;
};
std::vector<TStart> DesignedStarts(const std::vector<TCall>& calls, const std::map<std::string, double>& seconds) {
    std::vector<TStart> starts;
    std::string open;
    bool fresh = false;
    Clock::time_point started{};
    for (const TCall& c : calls) {
        if (c.open) {
            open = c.file;
            fresh = true;
            continue;
        }
        if (open.empty()) continue;
        const double length = seconds.count(open) ? seconds.at(open) : 0;
        if (fresh || Ms(c.at - started) >= length * 1000) {
            if (!starts.empty() && Ms(c.at - starts.back().at) < 10) starts.pop_back();
            starts.push_back({c.at, open});
            started = c.at;
            fresh = false;
        }
    }
    return starts;
}

// Steps run one after the other on the event loop, each after its delay and, if it has a condition,
// once that holds (looked at every 50 ms).
struct TStep {
    TStep(int delay, std::function<void()> act, std::function<bool()> condition = {})
        : delayMs(delay), action(std::move(act)), until(std::move(condition)) {}
    int delayMs;
    std::function<void()> action;
    std::function<bool()> until;
};
void RunSteps(std::shared_ptr<std::vector<TStep>> steps, size_t index = 0, bool waited = false) {
    if (index >= steps->size()) return;
    QTimer::singleShot(waited ? 50 : (*steps)[index].delayMs, Qt::PreciseTimer, [steps, index] {
        const TStep& step = (*steps)[index];
        if (step.until && !step.until()) return RunSteps(steps, index, true);
        step.action();
        RunSteps(steps, index + 1);
    });
}

// The sink's latency as the server reports it: "Latency: N usec, configured M usec".
double SinkLatencyMs() {
    QProcess p;
    p.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sinks")});
    if (!p.waitForFinished(3000)) return NAN;
    const auto m = QRegularExpression(QStringLiteral("Latency: (\\d+) usec, configured (\\d+) usec"))
                       .match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(2).toDouble() / 1000.0 : NAN;
}

struct TWindow {
    Clock::time_point from, to;
};
}  // namespace

int main(int argc, char** argv) {
    bool quick = false, verbose = false;
    int cueCount = 60, openings = 5, gameSeconds = 40, cpuSeconds = 10;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) quick = true;
        else if (std::strcmp(argv[i], "--verbose") == 0) verbose = true;
        else if (std::strncmp(argv[i], "--cues=", 7) == 0) cueCount = std::atoi(argv[i] + 7);
        else if (std::strncmp(argv[i], "--game-seconds=", 15) == 0) gameSeconds = std::atoi(argv[i] + 15);
        else if (std::strncmp(argv[i], "--openings=", 11) == 0) openings = std::atoi(argv[i] + 11);
        else {
            std::fprintf(stderr, "usage: bench_cue [--quick] [--verbose] [--cues=N] [--openings=N] [--game-seconds=S]\n");
            return 2;
        }
    }
    if (quick) cueCount = 8, openings = 1, gameSeconds = 6, cpuSeconds = 1;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);

    QCoreApplication::setApplicationName(QStringLiteral("suzuboshi"));
    TSoundServer server;
    {
        QString error;
        // QProcess needs no application object; the server must answer before Qt's sound layer looks.
        if (!server.Start(error)) {
            std::fprintf(stderr, "bench_cue: %s\n", qPrintable(error));
            server.Stop();
            return 2;
        }
    }
    setenv("PULSE_SERVER", server.Server().toUtf8().constData(), 1);
    TRecorder recorder;
    {
        std::string error;
        if (!recorder.Start(server.Server().toStdString(), error)) {
            std::fprintf(stderr, "bench_cue: cannot record the sink: %s\n", error.c_str());
            server.Stop();
            return 2;
        }
    }

    std::vector<std::string> errors;
    TBenchProgram program(argc, argv, errors, TMediaPlayer::TOutput::Device);

    std::vector<TCall> calls;
    FormMain->MediaPlayer->OnTrace = [&calls](const char* operation, const QString& file) {
        calls.push_back({Clock::now(), std::strcmp(operation, "open") == 0, file.toStdString()});
    };

    std::mt19937 random(20240915);
    std::vector<Clock::time_point> cues;   // PlayCue calls timed for latency
    std::vector<TWindow> openingWindows;
    TWindow game{}, cueWindow{};
    bool gameEnded = false;
    std::vector<double> sinkLatency;
    struct TCpu {
        const char* name;
        double wall, cpu;
    };
    std::vector<TCpu> cpu;
    double cpuStart = 0;
    Clock::time_point wallStart;
    // The recorder is the benchmark's, not the program's: it is stopped while processor time is
    // measured, and started again afterwards (its reads keep their times, so nothing is lost but the
    // silence in between).
    auto programCpu = [&] { return ProcessorSeconds(); };
    const std::string serverName = server.Server().toStdString();
    auto resumeRecording = [&] {
        std::string error;
        if (!recorder.Start(serverName, error)) errors.push_back("cannot record again: " + error);
    };    auto beginCpu = [&] {
        cpuStart = programCpu();
        wallStart = Clock::now();
    };
    auto endCpu = [&](const char* name) { cpu.push_back({name, Ms(Clock::now() - wallStart) / 1000, programCpu() - cpuStart}); };

    auto steps = std::make_shared<std::vector<TStep>>();
    steps->push_back({0, [] {
                          if (FormOption->isVisible()) FormOption->Hide();
                          FormMain->FormActivate();
                      }});
    // Single cues at random moments, far enough apart that each start belongs to its call: some find
    // the output still running from the cue before, some after it was stopped as quiet.
    steps->push_back({1500, [&] {
                          FormMain->State->SetPaused(false);
                          FormMain->OpenCue(QStringLiteral("set.wav"));
                          cueWindow.from = Clock::now();
                      }});
    std::uniform_int_distribution<int> gap(450, 1600);
    for (int i = 0; i < cueCount; ++i) {
        steps->push_back({gap(random), [&] {
                              cues.push_back(Clock::now());
                              FormMain->PlayCue();
                          }});
        if (i % 10 == 5) steps->push_back({40, [&] { sinkLatency.push_back(SinkLatencyMs()); }});
    }
    steps->push_back({700, [&] { cueWindow.to = Clock::now(); }});
    // Idle: no game, the output has had its quiet second.
    steps->push_back({0, [&] { recorder.Stop(); }});
    steps->push_back({1500, [&] { beginCpu(); }});
    steps->push_back({cpuSeconds * 1000, [&] {
                          endCpu("idle phase, after cues");
                          resumeRecording();
                      }});
    steps->push_back({500, [] {}});
    // Real openings: the deal, then sixteen ticks that each play the opened set.wav.
    for (int i = 0; i < openings; ++i) {
        steps->push_back({300, [&] {
                              openingWindows.push_back({Clock::now(), {}});
                              FormMain->StartGame();
                              FormMain->State->SetPaused(false);
                          }});
        steps->push_back({17 * 40 + 500, [&] { openingWindows.back().to = Clock::now(); }});
        steps->push_back({1200, [] {}});
    }
    // Four computer seats at the highest level, in real time.
    steps->push_back({0, [&] {
                          for (int seat = 1; seat <= 4; ++seat) FormOption->SeatGroup(seat)->Button(3)->click();
                          FormOption->RadioGroup_GameProgress->Button(0)->click();
                          if (FormOption->isVisible()) FormOption->Hide();
                          game.from = Clock::now();
                          FormMain->StartGame();
                          FormMain->State->SetPaused(false);
                      }});
    // It is paused after its time, or once its fanfare has played: the results window would stop the
    // clock.
    steps->push_back({100,
                      [&] {
                          gameEnded = FormMain->Phase == TPhase::Results;
                          FormMain->State->SetPaused(true);
                          game.to = Clock::now() + std::chrono::milliseconds(600);
                      },
                      [&] {
                          return FormMain->Phase == TPhase::Results ||
                                 Clock::now() - game.from >= std::chrono::seconds(gameSeconds);
                      }});
    // Truce: the game paused in play, after the output's quiet second.
    steps->push_back({0, [&] { recorder.Stop(); }});
    steps->push_back({2000, [&] { beginCpu(); }});
    steps->push_back({cpuSeconds * 1000, [&] {
                          endCpu("truce (paused in play), after cues");
                          Application->Terminate();
                      }});
    RunSteps(steps);
    Application->Run();
    QThread::msleep(300);
    recorder.Stop();
    server.Stop();

    // The recording, and the starts of each cue in it.
    const std::vector<float> recording = recorder.Samples();
    auto timeOf = [&](long frame) { return recorder.ArrivalOf(frame); };
    std::map<std::string, double> seconds;
    std::vector<std::pair<Clock::time_point, std::string>> heard;
    std::vector<double> clipped;   // ms missing from the start of each heard cue
    for (const char* name : {"set.wav", "lost.wav", "cong.wav"}) {
        TSamples sound;
        if (!LoadSamples(name, sound) || sound.rate != Rate) {
            std::fprintf(stderr, "bench_cue: %s is not a %d Hz sound\n", name, Rate);
            return 2;
        }
        seconds[name] = static_cast<double>(sound.mono.size()) / Rate;
        // The start found lines the sound's head up with the recording. The first sample actually
        // heard is looked for from there: a server that drops the first milliseconds of a cue shows
        // here as a clipped start, and the latency counts to what was heard.
        const auto audible = [](float v) { return std::abs(v) >= 50.0f / 32768; };
        const long lead = std::find_if(sound.mono.begin(), sound.mono.end(), audible) - sound.mono.begin();
        for (long frame : FindStarts(recording, sound.mono, Rate / 100, 0.9, Rate / 100)) {
            long first = frame;
            while (first < frame + Rate / 50 && first + 1 < static_cast<long>(recording.size()) &&
                   !audible(recording[static_cast<size_t>(first)]))
                ++first;
            clipped.push_back(1000.0 * static_cast<double>(std::max(0L, first - frame - lead)) / Rate);
            heard.push_back({timeOf(first), name});
        }
    }
    std::sort(heard.begin(), heard.end());
    // Two sounds whose heads look alike can both match one start: it is one start.
    heard.erase(std::unique(heard.begin(), heard.end(),
                            [](const auto& a, const auto& b) { return b.first - a.first < std::chrono::milliseconds(5); }),
                heard.end());
    auto heardIn = [&](Clock::time_point from, Clock::time_point to, const char* file = nullptr) {
        std::vector<Clock::time_point> found;
        for (const auto& [at, name] : heard)
            if (at >= from && at < to && (!file || name == file)) found.push_back(at);
        return found;
    };

    std::printf("bench_cue: cues through TFormMain's OpenCue/PlayCue into a silent sink, recorded (%s)\n\n",
                quick ? "quick pass" : "full run");
    std::printf("recording: %.2f s of sound in %.2f s of wall clock, read in fragments of %.0f ms\n", recorder.Seconds(),
                recorder.WallSeconds(), 1000.0 * FragmentFrames / Rate);

    if (verbose) {
        // Every call and every start heard, in ms from the first call.
        const Clock::time_point origin = calls.empty() ? Clock::now() : calls.front().at;
        for (const TCall& c : calls) std::printf("%10.1f %s %s\n", Ms(c.at - origin), c.open ? "open" : "play", c.file.c_str());
        for (const auto& [at, name] : heard) std::printf("%10.1f heard %s\n", Ms(at - origin), name.c_str());
    }

    std::printf("%-44s median %.2f ms, p95 %.2f ms, max %.2f ms (%zu starts)\n", "start of a cue missing in the recording",
                Median(clipped), Percentile(clipped, 95), clipped.empty() ? NAN : *std::max_element(clipped.begin(), clipped.end()),
                clipped.size());

    // Latency of single cues.
    std::vector<double> latency;
    int unheard = 0;
    for (size_t i = 0; i < cues.size(); ++i) {
        const auto until = i + 1 < cues.size() ? cues[i + 1] - std::chrono::milliseconds(5) : cueWindow.to;
        const auto found = heardIn(cues[i] - std::chrono::milliseconds(5), until, "set.wav");
        if (found.empty()) ++unheard;
        else latency.push_back(Ms(found.front() - cues[i]));
        if (verbose && !found.empty())
            std::printf("cue %2zu: %6.0f ms after the one before, heard after %5.1f ms\n", i,
                        i ? Ms(cues[i] - cues[i - 1]) : 0.0, Ms(found.front() - cues[i]));
    }
    std::vector<double> latencySink = sinkLatency;
    latencySink.erase(std::remove_if(latencySink.begin(), latencySink.end(), [](double v) { return std::isnan(v); }),
                      latencySink.end());
    const double median = Median(latency), p95 = Percentile(latency, 95);
    std::printf("\n%-44s %5s %8s %8s %8s %8s\n", "PlayCue to the start in the recording (ms)", "n", "median", "p95",
                "min", "max");
    std::printf("%-44s %5zu %8.1f %8.1f %8.1f %8.1f   target p95 <= 30: %s\n", "", latency.size(), median, p95,
                latency.empty() ? NAN : *std::min_element(latency.begin(), latency.end()),
                latency.empty() ? NAN : *std::max_element(latency.begin(), latency.end()),
                p95 <= 30 ? "met" : "MISSED");
    std::printf("%-44s %d of %zu cues\n", "not heard", unheard, cues.size());
    std::printf("%-44s %.1f ms (median of %zu readings)\n", "the server's own sink latency, on top",
                Median(latencySink), latencySink.size());

    // Openings.
    std::vector<double> openingStarts;
    int designedPerOpening = 0;
    std::printf("\n%-44s", "starts heard in each opening (designed)");
    for (const TWindow& w : openingWindows) {
        std::vector<TCall> inside;
        for (const TCall& c : calls)
            if (c.at >= w.from && c.at < w.to) inside.push_back(c);
        const int designed = static_cast<int>(DesignedStarts(inside, seconds).size());
        designedPerOpening = std::max(designedPerOpening, designed);
        const auto found = heardIn(w.from, w.to + std::chrono::milliseconds(400), "set.wav");
        openingStarts.push_back(static_cast<double>(found.size()));
        std::printf(" %zu (%d)", found.size(), designed);
    }
    const double openingMedian = Median(openingStarts);
    std::printf("\n%-44s %.0f   target 8: %s\n", "median starts in an opening", openingMedian,
                openingMedian >= 8 ? "met" : "MISSED");

    // The four-computer game.
    std::vector<TCall> gameCalls;
    for (const TCall& c : calls)
        if (c.at >= game.from && c.at < game.to) gameCalls.push_back(c);
    const auto designed = DesignedStarts(gameCalls, seconds);
    const auto found = heardIn(game.from, game.to + std::chrono::milliseconds(400));
    const int merged = std::max(0, static_cast<int>(designed.size()) - static_cast<int>(found.size()));
    // How close the heard starts lie to a common grid: the old output took its sound in blocks.
    std::vector<double> gaps;
    for (size_t i = 1; i < found.size(); ++i) gaps.push_back(Ms(found[i] - found[i - 1]));
    std::printf("\n%-44s %.1f s, %zu cue calls%s\n", "four-computer game, real time", Ms(game.to - game.from) / 1000 - 0.6,
                gameCalls.size(), gameEnded ? ", to its end" : "");
    std::printf("%-44s %zu designed, %zu heard, %d merged   target 0 merged: %s\n", "starts", designed.size(),
                found.size(), merged, merged == 0 ? "met" : "MISSED");
    if (!gaps.empty())
        std::printf("%-44s min %.0f ms, median %.0f ms\n", "gaps between heard starts",
                    *std::min_element(gaps.begin(), gaps.end()), Median(gaps));

    std::printf("\n%-44s %7s %7s %7s  %s\n", "processor use with sound output", "wall s", "cpu s", "cpu %", "target");
    bool cpuMet = true;
    for (const TCpu& c : cpu) {
        const double percent = 100 * c.cpu / c.wall;
        cpuMet = cpuMet && percent <= 0.5;
        std::printf("%-44s %7.2f %7.3f %6.2f%%  <= 0.5%%: %s\n", c.name, c.wall, c.cpu, percent,
                    percent <= 0.5 ? "met" : "MISSED");
    }
    for (const auto& e : errors) std::printf("reported error: %s\n", e.c_str());

    // Set-up checks decide the quick pass; the targets decide a full run.
    const bool valid = errors.empty() && !latency.empty() && !openingStarts.empty() && openingStarts.front() > 0 &&
                       recorder.Seconds() > 0.5 * recorder.WallSeconds();
    if (!valid) {
        std::printf("\nINVALID: errors were reported, the recording is short or no cue was heard\n");
        return 2;
    }
    if (quick) return 0;
    const bool met = p95 <= 30 && openingMedian >= 8 && merged == 0 && cpuMet;
    return met ? 0 : 1;
}
